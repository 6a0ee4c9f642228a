// The engine's shared text: a handle to one reference-counted heap body that carries
// the length, a cached hash and the bytes (CP932 text; lengths count bytes). Copies
// share the body, which is never changed once made, so handles are cheap to pass,
// capture and use as hash-map keys. The empty text has no body at all.
#pragma once

#include <atomic>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>

namespace velmora {

template <class Ch>
class basic_string_t;

template <>
class basic_string_t<char> {
 public:
  // The heap block behind a handle; the characters and a zero byte follow it directly.
  struct body_t {
    explicit body_t(std::int32_t n) : count(1), length(n), hash(0) {}
    std::atomic<std::int32_t> count;
    std::int32_t length;
    std::atomic<std::uint32_t> hash;  // 0 until first computed, never 0 afterwards
    char* chars() { return reinterpret_cast<char*>(this + 1); }
    const char* chars() const { return reinterpret_cast<const char*>(this + 1); }
  };

  // A body holding `length` bytes of `text` (-1 measures it); null for an empty text.
  // Throws std::bad_alloc when the memory runs out.
  static body_t* create_body(const char* text, std::int32_t length);

  basic_string_t() noexcept = default;
  basic_string_t(const char* text);  // NOLINT: converts like a C string
  basic_string_t(const char* begin, const char* end);
  basic_string_t(const basic_string_t& other) noexcept;
  basic_string_t(basic_string_t&& other) noexcept : body_(other.body_) { other.body_ = nullptr; }
  ~basic_string_t();

  basic_string_t& operator=(const basic_string_t& other) noexcept;
  basic_string_t& operator=(basic_string_t&& other) noexcept;
  basic_string_t& operator=(const char* text);

  // printf-style; a failed or empty result gives the empty string.
  static basic_string_t format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
  static basic_string_t vformat(const char* fmt, va_list args);

  const char* c_str() const { return body_ ? body_->chars() : ""; }
  std::int32_t length() const { return body_ ? body_->length : 0; }
  std::size_t size() const { return static_cast<std::size_t>(length()); }
  bool empty() const { return body_ == nullptr; }
  const body_t* body() const { return body_; }

  // Computes the sampled hash, stores it in the body and returns it.
  std::uint32_t hash() const;
  // The stored hash, computed only on first use (what hash maps call).
  std::uint32_t cached_hash() const {
    if (!body_) return 0x811C9DC5u;
    std::uint32_t h = body_->hash.load(std::memory_order_relaxed);
    return h ? h : hash();
  }

  // Lower-cases ASCII letters of a private copy; double-byte characters stay as they are.
  basic_string_t& make_lower();

  // Multibyte-aware ordering of the two texts (the empty string orders as "").
  int compare(const basic_string_t& other) const;
  friend bool operator==(const basic_string_t& a, const basic_string_t& b) {
    return a.body_ == b.body_ || a.compare(b) == 0;
  }
  friend bool operator<(const basic_string_t& a, const basic_string_t& b) { return a.compare(b) < 0; }

  struct hasher {
    std::size_t operator()(const basic_string_t& s) const { return s.cached_hash(); }
  };

 private:
  static body_t* allocate_body(std::int32_t length);
  void release() noexcept;
  body_t* body_ = nullptr;
};

using string_t = basic_string_t<char>;

// Writes the bytes unformatted; nothing for the empty string.
std::ostream& operator<<(std::ostream& os, const basic_string_t<char>& s);

}  // namespace velmora

template <>
struct std::hash<velmora::basic_string_t<char>> : velmora::basic_string_t<char>::hasher {};
