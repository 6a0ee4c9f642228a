/*
 * Turns bytes into base64 and text into percent-encoded form, and back for the latter. The
 * encoders append to a string through PutBase64 and PutHex, which write one digit or one byte at a
 * time. No state is kept between calls.
 */
#include "frontend/online/text_codec.h"

#include <cstring>

#include "platform/cp932.h"
#include "platform/hex_digits.h"

namespace {

constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

void PutBase64(std::string& out, unsigned value, bool escape) {
  // The mask keeps the low six bits, so callers can pass a shifted group without clearing the bits
  // above.
  const char c = kDigits[value & 63];
  if (escape && c == '+') out += "%2b";
  else if (escape && c == '/') out += "%2f";
  else out += c;
}

void PutHex(std::string& out, unsigned char byte) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += '%';
  out += kHex[byte >> 4];
  out += kHex[byte & 15];
}

}  // namespace

std::string Base64Encode(const void* data, std::size_t length, bool escape) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  std::string out;
  out.reserve((length + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= length; i += 3) {
    // Three bytes make four digits: "Man" is 0x4D616E, which splits into 19, 22, 5 and 46, giving
    // "TWFu".
    const unsigned v = bytes[i] << 16 | bytes[i + 1] << 8 | bytes[i + 2];
    PutBase64(out, v >> 18, escape);
    PutBase64(out, v >> 12, escape);
    PutBase64(out, v >> 6, escape);
    PutBase64(out, v, escape);
  }
  // One or two bytes are left over, and the missing ones count as zero: "M" gives 19 and 16, so
  // "TQ==", and "Ma" gives "TWE=".
  if (const std::size_t rest = length - i) {
    const unsigned v = bytes[i] << 16 | (rest == 2 ? bytes[i + 1] << 8 : 0);
    PutBase64(out, v >> 18, escape);
    PutBase64(out, v >> 12, escape);
    if (rest == 2) PutBase64(out, v >> 6, escape);
    out += rest == 2 ? "=" : "==";
  }
  return out;
}

std::string UrlEncode(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 3);
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    const char* next = Cp932CharNext(p, end);
    // The second byte of a pair can look like an ASCII character, so the pair is taken whole: 0x95
    // 0x5C becomes "%95%5C".
    if (next - p == 2) {
      PutHex(out, static_cast<unsigned char>(p[0]));
      PutHex(out, static_cast<unsigned char>(p[1]));
    } else {
      const auto byte = static_cast<unsigned char>(*p);
      if (byte < '!' || byte >= 0x80 || std::strchr(";/?:@&=+,$#%<>\"", *p)) PutHex(out, byte);
      else out += *p;
    }
    p = next;
  }
  return out;
}

std::string UriEncode(std::string_view utf8, const char* keep) {
  std::string out;
  out.reserve(utf8.size() * 3);
  for (char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
                       std::strchr("-._~", c) || (c && std::strchr(keep, c));
    // strchr also finds the terminating zero, so plain is true for a zero byte; the test of c
    // sends it to PutHex as "%00".
    if (plain && c) out += c;
    else PutHex(out, byte);
  }
  return out;
}

std::string UrlDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int high = i + 2 < text.size() ? platform::HexDigitValue(text[i + 1]) : -1;
    const int low = i + 2 < text.size() ? platform::HexDigitValue(text[i + 2]) : -1;
    if (text[i] == '%' && high >= 0 && low >= 0) {
      out += static_cast<char>(high << 4 | low);
      // Skips the two digits, and decoded output is not read again: "%2541" gives "%41", not "A".
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}
