// Reference-counted string bodies: creation, sharing, the sampled hash, lower-casing
// and the multibyte comparison used for keys.
#include "core/value/basic_string.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/cp932.h"

namespace velmora {
namespace {

// Compares two zero-terminated CP932 texts character by character, a double-byte
// character counting as its 16-bit value, as the platform's multibyte compare does.
int CompareMultibyte(const unsigned char* a, const unsigned char* b) {
  // Working on unsigned values keeps bytes from 0x80 up above ASCII. The single byte 0xB1 orders
  // before the pair 0x82 0xA0, which counts as 0x82A0, although a plain byte compare would put it
  // after.
  for (;;) {
    unsigned ca = *a++;
    // The test of the following byte keeps a lead byte at the very end from swallowing the
    // terminator, which would send the scan past the text.
    if (IsCp932LeadByte(static_cast<unsigned char>(ca)) && *a) ca = (ca << 8) | *a++;
    unsigned cb = *b++;
    if (IsCp932LeadByte(static_cast<unsigned char>(cb)) && *b) cb = (cb << 8) | *b++;
    if (ca != cb) return ca < cb ? -1 : 1;
    if (ca == 0) return 0;
  }
}

}  // namespace

basic_string_t<char>::body_t* basic_string_t<char>::create_body(const char* text, std::int32_t length) {
  if (!text) return nullptr;
  // A negative length asks for measuring. The limit is tested before the cast because body_t
  // stores a signed 32-bit length.
  if (length < 0) {
    std::size_t measured = std::strlen(text);
    if (measured > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
      throw std::length_error("string too long");
    length = static_cast<std::int32_t>(measured);
  }
  // Empty text must not get a body, since empty() and hash() look only at whether the pointer is
  // null.
  if (length == 0) return nullptr;
  body_t* body = allocate_body(length);
  std::memcpy(body->chars(), text, static_cast<std::size_t>(length));
  body->chars()[length] = '\0';
  return body;
}

basic_string_t<char>::body_t* basic_string_t<char>::allocate_body(std::int32_t length) {
  // One block holds the header, the bytes and one extra byte for the terminator, so a single
  // free() releases it all. The count starts at 1, and that reference belongs to the caller.
  void* block = std::malloc(sizeof(body_t) + static_cast<std::size_t>(length) + 1);
  if (!block) throw std::bad_alloc();
  return new (block) body_t(length);
}

basic_string_t<char>::basic_string_t(const char* text) : body_(create_body(text, -1)) {}

basic_string_t<char>::basic_string_t(const char* begin, const char* end) {
  if (!begin || end <= begin) return;
  std::ptrdiff_t n = end - begin;
  if (n > std::numeric_limits<std::int32_t>::max()) throw std::length_error("string too long");
  body_ = create_body(begin, static_cast<std::int32_t>(n));
}

basic_string_t<char>::basic_string_t(const basic_string_t& other) noexcept : body_(other.body_) {
  if (body_) body_->count.fetch_add(1, std::memory_order_relaxed);
}

basic_string_t<char>::~basic_string_t() { release(); }

void basic_string_t<char>::release() noexcept {
  // Only the thread that takes the count from 1 to 0 frees the block. The acquire-release order
  // makes the other owners' earlier accesses finish before that.
  if (body_ && body_->count.fetch_sub(1, std::memory_order_acq_rel) == 1) std::free(body_);
  body_ = nullptr;
}

basic_string_t<char>& basic_string_t<char>::operator=(const basic_string_t& other) noexcept {
  if (other.body_) other.body_->count.fetch_add(1, std::memory_order_relaxed);
  release();
  body_ = other.body_;
  return *this;
}

basic_string_t<char>& basic_string_t<char>::operator=(basic_string_t&& other) noexcept {
  if (this != &other) {
    release();
    body_ = other.body_;
    other.body_ = nullptr;
  }
  return *this;
}

basic_string_t<char>& basic_string_t<char>::operator=(const char* text) {
  // The new body is built before the old one is released, so text may point into this string's own
  // bytes, and a throw leaves the old value in place.
  body_t* fresh = create_body(text, -1);
  release();
  body_ = fresh;
  return *this;
}

basic_string_t<char> basic_string_t<char>::format(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  basic_string_t result = vformat(fmt, args);
  va_end(args);
  return result;
}

basic_string_t<char> basic_string_t<char>::vformat(const char* fmt, va_list args) {
  basic_string_t result;
  if (!fmt) return result;
  // The measuring pass uses up its argument list, so it works on a copy and leaves args for the
  // writing pass.
  va_list measure;
  va_copy(measure, args);
  int n = std::vsnprintf(nullptr, 0, fmt, measure);
  va_end(measure);
  if (n <= 0) return result;
  body_t* body = allocate_body(n);
  if (std::vsnprintf(body->chars(), static_cast<std::size_t>(n) + 1, fmt, args) != n) {
    std::free(body);
    return result;
  }
  result.body_ = body;
  return result;
}

std::uint32_t basic_string_t<char>::hash() const {
  std::uint32_t h = 0x811C9DC5u;
  if (!body_) return h;
  const std::int32_t length = body_->length;
  // The step limits the work to ten samples: length 9 reads each byte, length 25 gives step 3 and
  // reads the nine bytes at 0, 3, ... 24.
  const std::int32_t step = length / 10 + 1;
  const char* p = body_->chars();
  for (std::int32_t i = 0; i < length; i += step) {
    h *= 0x01000193u;
    // The byte is sign-extended, so 0x82 enters as 0xFFFFFF82 and also flips the upper 24 bits.
    h ^= static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(p[i])));
  }
  // Zero marks a hash not yet computed, so a computed zero is moved to 1. Threads racing here
  // store the same number, which is why relaxed order is enough.
  if (h == 0) h = 1;
  body_->hash.store(h, std::memory_order_relaxed);
  return h;
}

basic_string_t<char>& basic_string_t<char>::make_lower() {
  if (!body_) return *this;
  // ASCII letters only: the trail byte of a double-byte character may look like one.
  const std::string lower = Cp932ToLower(std::string_view(body_->chars(), size()));
  // The copy is made before release() because it still reads body_->length. Other handles keep the
  // old body and its text.
  body_t* copy = create_body(lower.data(), body_->length);
  release();
  body_ = copy;
  return *this;
}

int basic_string_t<char>::compare(const basic_string_t& other) const {
  return CompareMultibyte(reinterpret_cast<const unsigned char*>(c_str()),
                          reinterpret_cast<const unsigned char*>(other.c_str()));
}

std::ostream& operator<<(std::ostream& os, const basic_string_t<char>& s) {
  // Writing by length rather than up to the terminator also outputs bytes that follow an embedded
  // zero.
  if (!s.empty()) os.write(s.c_str(), s.length());
  return os;
}

}  // namespace velmora
