// Reads the packed member values of one data object front to back. Every read is checked
// against the end of the data: a short object makes the reader fail (and stay failed)
// rather than read past it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace d3dx {

class XDataReader {
 public:
  XDataReader(const std::uint8_t* data, std::size_t size) : p_(data), end_(data + size) {}
  explicit XDataReader(const std::vector<std::uint8_t>& bytes) : XDataReader(bytes.data(), bytes.size()) {}

  bool U32(std::uint32_t* out) { return Raw(out, 4); }
  bool F32(float* out) { return Raw(out, 4); }
  bool Floats(float* out, std::size_t n) { return Raw(out, 4 * n); }
  // A zero-terminated string; fails when the terminator is missing.
  bool Str(std::string* out) {
    if (!ok_ || p_ == end_) return ok_ = false;
    const void* zero = std::memchr(p_, 0, end_ - p_);
    if (!zero) return ok_ = false;
    out->assign(reinterpret_cast<const char*>(p_), static_cast<const std::uint8_t*>(zero) - p_);
    p_ = static_cast<const std::uint8_t*>(zero) + 1;
    return true;
  }
  // True when n more items of `each` bytes are there (so a count can be trusted).
  bool Has(std::uint64_t n, std::size_t each) const { return ok_ && n <= (end_ - p_) / each; }
  std::size_t Left() const { return ok_ ? end_ - p_ : 0; }
  const std::uint8_t* Here() const { return p_; }
  bool ok() const { return ok_; }

 private:
  bool Raw(void* out, std::size_t n) {
    if (!ok_ || n > static_cast<std::size_t>(end_ - p_)) return ok_ = false;
    if (n == 0) return true;
    std::memcpy(out, p_, n);
    p_ += n;
    return true;
  }

  const std::uint8_t* p_;
  const std::uint8_t* end_;
  bool ok_ = true;
};

}  // namespace d3dx
