// Zero-filled memory for the surfaces' memory copies, taken from calloc. Blocks up to 32 MiB
// come from the heap, which the engine keeps on huge pages (platform/process_heap.h), and
// calloc clears them there: a large surface touches its whole size even when a picture fills
// only its top rows. Mapping each large surface on its own would leave the unwritten pages
// alone, but costs a fault for every written 4 KiB page and a mapping per surface, and made
// start-up slower, not faster.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>

namespace platform::gpu {

class ZeroedBytes {
 public:
  ZeroedBytes() = default;
  // Drops the old bytes and holds `size` zero bytes.
  void Assign(std::size_t size) {
    bytes_.reset();
    size_ = 0;
    if (size == 0) return;
    bytes_.reset(static_cast<std::uint8_t*>(std::calloc(size, 1)));
    if (!bytes_) throw std::bad_alloc();
    size_ = size;
  }
  void Free() {
    bytes_.reset();
    size_ = 0;
  }
  std::uint8_t* data() { return bytes_.get(); }
  const std::uint8_t* data() const { return bytes_.get(); }
  std::size_t size() const { return size_; }

 private:
  struct FreeBytes {
    void operator()(std::uint8_t* p) const { std::free(p); }
  };
  std::unique_ptr<std::uint8_t, FreeBytes> bytes_;
  std::size_t size_ = 0;
};

}  // namespace platform::gpu
