// Zero-filled memory for the surfaces' memory copies. Small blocks come from calloc. A large
// one (1 MiB and more) gets a private mapping of its own on small pages: fresh mappings read
// as zero without being cleared, so a surface that a picture fills only in its top rows holds
// those rows' pages alone (a strip picture in a 1024 x 1024 texture, a 512 x 288 picture in
// its 512 x 512 one), and its memory goes back to the system when the surface lets go of it.
// In the heap, calloc would clear the whole block: the heap is kept on huge pages
// (platform/process_heap.h) and calloc cannot tell memory never used there from reused, so a
// large surface would touch its whole size. The mapping is kept off 2 MiB pages (also where
// the system gives them without being asked): one of those is resident whole once a byte of
// it is written, and the decoded pictures waiting for their upload at a scene change held up
// to twice what their rows need.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::gpu {

class ZeroedBytes {
 public:
  // Blocks of this size and more get a mapping of their own.
  static constexpr std::size_t kMappedFrom = std::size_t{1} << 20;

  ZeroedBytes() = default;
  ZeroedBytes(const ZeroedBytes&) = delete;
  ZeroedBytes& operator=(const ZeroedBytes&) = delete;
  ZeroedBytes(ZeroedBytes&& other) noexcept { Take(other); }
  ZeroedBytes& operator=(ZeroedBytes&& other) noexcept {
    if (this != &other) {
      Free();
      Take(other);
    }
    return *this;
  }
  ~ZeroedBytes() { Free(); }

  // Drops the old bytes and holds `size` zero bytes; throws std::bad_alloc when there is no
  // memory for them (the old bytes are gone then too).
  void Assign(std::size_t size);
  void Free();
  std::uint8_t* data() { return data_; }
  const std::uint8_t* data() const { return data_; }
  std::size_t size() const { return size_; }

 private:
  void Take(ZeroedBytes& other) {
    data_ = other.data_;
    size_ = other.size_;
    mapping_ = other.mapping_;
    mapping_size_ = other.mapping_size_;
    other.data_ = nullptr;
    other.size_ = 0;
    other.mapping_ = nullptr;
    other.mapping_size_ = 0;
  }

  std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  void* mapping_ = nullptr;  // the whole mapping of a large block (data_ lies inside it)
  std::size_t mapping_size_ = 0;
};

}  // namespace platform::gpu
