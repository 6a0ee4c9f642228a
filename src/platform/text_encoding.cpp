/*
 * Converts text between CP932, UTF-8 and UTF-16 by running iconv over raw bytes. Each public
 * function names a direction to Convert, which picks that direction's converter for the calling
 * thread, and Run loops until the input is used up, replacing what iconv rejects. UTF-16 travels
 * through iconv as little-endian bytes, so ToU16 and FromU16 translate at the edges. Pure ASCII
 * skips iconv between CP932 and UTF-8, where its bytes are the same.
 */
#include "platform/text_encoding.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>

#include "platform/cp932.h"

namespace platform {

namespace {

enum class Enc { Cp932, Utf8, Utf16 };

const char* IconvName(Enc e) {
  switch (e) {
    case Enc::Cp932: return "CP932";
    case Enc::Utf8: return "UTF-8";
    // Naming the byte order keeps iconv from writing a byte order mark and matches the
    // low-byte-first order of ToU16 and FromU16.
    case Enc::Utf16: return "UTF-16LE";
  }
  return "";
}

// One converter per direction and thread: iconv_t carries shift state and is not shared.
class Converter {
 public:
  Converter(Enc from, Enc to) : from_(from), to_(to) {
    cd_ = ::iconv_open(IconvName(to), IconvName(from));
  }
  ~Converter() {
    if (cd_ != reinterpret_cast<iconv_t>(-1)) ::iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts raw bytes; bytes that fail are skipped by one source character and replaced.
  std::string Run(const char* data, std::size_t size) {
    std::string out;
    // If iconv could not open this direction, the result is empty, whatever the input.
    if (cd_ == reinterpret_cast<iconv_t>(-1) || size == 0) return out;
    ::iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    // Room for the usual worst case, a one-byte katakana that becomes three UTF-8 bytes; E2BIG
    // below handles the rest.
    out.resize(size * 4 + 16);
    char* in = const_cast<char*>(data);
    std::size_t inLeft = size;
    std::size_t used = 0;
    while (inLeft > 0) {
      // Worked out afresh on each pass, since a resize may have moved the buffer.
      char* outPtr = out.data() + used;
      std::size_t outLeft = out.size() - used;
      std::size_t rc = ::iconv(cd_, &in, &inLeft, &outPtr, &outLeft);
      // Counted before the error check because iconv may have converted a good stretch before it
      // stopped.
      used = out.size() - outLeft;
      if (rc != static_cast<std::size_t>(-1)) break;
      if (errno == E2BIG) {
        out.resize(out.size() * 2);
        continue;
      }
      // EILSEQ or EINVAL (truncated input): drop one source character, write a stand-in.
      std::size_t skip = SourceCharSize(in, inLeft);
      in += skip;
      inLeft -= skip;
      AppendReplacement(out, used);
      ::iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    }
    out.resize(used);
    return out;
  }

 private:
  // Returns at least 1 while input is left, so Run always moves forward.
  std::size_t SourceCharSize(const char* p, std::size_t left) const {
    switch (from_) {
      case Enc::Cp932:
        // Both bytes go together: in 0x83 0x5C, dropping only the lead would leave the trail byte
        // to be read as a backslash.
        return (IsCp932LeadByte(static_cast<unsigned char>(*p)) && left >= 2) ? 2 : 1;
      case Enc::Utf16:
        // A lone last byte is dropped by itself.
        return left >= 2 ? 2 : left;
      case Enc::Utf8:
        return 1;
    }
    return 1;
  }

  void AppendReplacement(std::string& out, std::size_t& used) const {
    static const char kUtf8[] = "\xEF\xBF\xBD";
    static const char kUtf16[] = "\xFD\xFF";
    const char* rep = to_ == Enc::Cp932 ? "?" : to_ == Enc::Utf8 ? kUtf8 : kUtf16;
    std::size_t n = to_ == Enc::Cp932 ? 1 : to_ == Enc::Utf8 ? 3 : 2;
    if (out.size() < used + n) out.resize((used + n) * 2);
    std::memcpy(out.data() + used, rep, n);
    used += n;
  }

  Enc from_;
  Enc to_;
  iconv_t cd_;
};

// The two encodings must differ, as each source tests for one target and takes the other as given.
// A thread's first call opens all six converters, and they close when the thread ends.
std::string Convert(Enc from, Enc to, const void* data, std::size_t size) {
  thread_local Converter cp932ToUtf8(Enc::Cp932, Enc::Utf8);
  thread_local Converter utf8ToCp932(Enc::Utf8, Enc::Cp932);
  thread_local Converter cp932ToUtf16(Enc::Cp932, Enc::Utf16);
  thread_local Converter utf16ToCp932(Enc::Utf16, Enc::Cp932);
  thread_local Converter utf8ToUtf16(Enc::Utf8, Enc::Utf16);
  thread_local Converter utf16ToUtf8(Enc::Utf16, Enc::Utf8);
  Converter* c = nullptr;
  if (from == Enc::Cp932) c = to == Enc::Utf8 ? &cp932ToUtf8 : &cp932ToUtf16;
  if (from == Enc::Utf8) c = to == Enc::Cp932 ? &utf8ToCp932 : &utf8ToUtf16;
  if (from == Enc::Utf16) c = to == Enc::Cp932 ? &utf16ToCp932 : &utf16ToUtf8;
  return c->Run(static_cast<const char*>(data), size);
}

bool IsAscii(std::string_view text) {
  // Reading through unsigned char matters: as a signed char, a high byte would be negative and
  // pass the test.
  for (unsigned char c : text)
    if (c >= 0x80) return false;
  return true;
}

std::u16string ToU16(const std::string& bytes) {
  // An odd last byte is ignored. The casts below stop a byte such as 0xFD from spreading its sign
  // over the upper half.
  std::u16string out(bytes.size() / 2, u'\0');
  for (std::size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                   (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
  return out;
}

std::string FromU16(std::u16string_view text) {
  std::string bytes(text.size() * 2, '\0');
  for (std::size_t i = 0; i < text.size(); ++i) {
    bytes[2 * i] = static_cast<char>(text[i] & 0xFF);
    bytes[2 * i + 1] = static_cast<char>(text[i] >> 8);
  }
  return bytes;
}

}  // namespace

std::string Cp932ToUtf8(std::string_view text) {
  if (IsAscii(text)) return std::string(text);
  return Convert(Enc::Cp932, Enc::Utf8, text.data(), text.size());
}

std::string Utf8ToCp932(std::string_view text) {
  if (IsAscii(text)) return std::string(text);
  return Convert(Enc::Utf8, Enc::Cp932, text.data(), text.size());
}

// No ASCII shortcut here, because even ASCII changes width in UTF-16.
std::u16string Cp932ToUtf16(std::string_view text) {
  return ToU16(Convert(Enc::Cp932, Enc::Utf16, text.data(), text.size()));
}

std::string Utf16ToCp932(std::u16string_view text) {
  std::string bytes = FromU16(text);
  return Convert(Enc::Utf16, Enc::Cp932, bytes.data(), bytes.size());
}

std::u16string Utf8ToUtf16(std::string_view text) {
  return ToU16(Convert(Enc::Utf8, Enc::Utf16, text.data(), text.size()));
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string bytes = FromU16(text);
  return Convert(Enc::Utf16, Enc::Utf8, bytes.data(), bytes.size());
}

}  // namespace platform
