// Zero-filled memory for the surfaces' memory copies, taken from calloc: pages the system
// hands out fresh are zero without being written, so a large surface of which only a part is
// ever written (a short picture at the top of a power-of-two texture) costs only the pages
// really written, where a filled vector would touch every page of it.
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
