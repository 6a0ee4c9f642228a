// Owners of local-memory blocks: whole files and tables are LocalAlloc blocks (with four zero
// bytes behind the data) that their receiver frees with LocalFree; these hold one and free it.
#pragma once

#include <utility>

#include "platform/local_memory.h"
#include "platform/win_types.h"

class LocalMemoryHolder {
 public:
  LocalMemoryHolder() = default;
  explicit LocalMemoryHolder(void* block) : block_(block) {}
  ~LocalMemoryHolder() { LocalFree(block_); }
  LocalMemoryHolder(LocalMemoryHolder&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
  LocalMemoryHolder& operator=(LocalMemoryHolder&& other) noexcept {
    if (this != &other) reset(std::exchange(other.block_, nullptr));
    return *this;
  }
  LocalMemoryHolder(const LocalMemoryHolder&) = delete;
  LocalMemoryHolder& operator=(const LocalMemoryHolder&) = delete;

  void* get() const { return block_; }
  void* release() { return std::exchange(block_, nullptr); }
  void reset(void* block = nullptr) { LocalFree(std::exchange(block_, block)); }
  explicit operator bool() const { return block_ != nullptr; }

 private:
  void* block_ = nullptr;
};

// A whole file in memory with its size; empty when the load failed.
class FileBuffer {
 public:
  FileBuffer() = default;
  FileBuffer(void* data, DWORD size) : data_(data), size_(data ? size : 0) {}
  FileBuffer(FileBuffer&& other) noexcept
      : data_(std::move(other.data_)), size_(std::exchange(other.size_, 0)) {}
  FileBuffer& operator=(FileBuffer&& other) noexcept {
    if (this != &other) {
      data_ = std::move(other.data_);
      size_ = std::exchange(other.size_, 0);
    }
    return *this;
  }

  const unsigned char* data() const { return static_cast<const unsigned char*>(data_.get()); }
  unsigned char* data() { return static_cast<unsigned char*>(data_.get()); }
  DWORD size() const { return size_; }
  bool empty() const { return !data_; }
  explicit operator bool() const { return static_cast<bool>(data_); }
  // Hands the block over; the caller frees it with LocalFree.
  void* release() {
    size_ = 0;
    return data_.release();
  }

 private:
  LocalMemoryHolder data_;
  DWORD size_ = 0;
};
