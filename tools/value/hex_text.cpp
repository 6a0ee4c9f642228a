/*
 * Turns bytes into hex text and back; whatever FormatHex writes, ParseHex reads as the same bytes.
 */
#include "hex_text.h"

#include "tool_common.h"

namespace value_tool {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::vector<std::uint8_t> ParseHex(const std::string& text, const std::string& where) {
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    const int hi = HexDigit(text[i]);
    // A last digit without a partner counts as invalid, so "0a 1" throws, and so does "0 a", since
    // a space may not split a pair.
    const int lo = i + 1 < text.size() ? HexDigit(text[i + 1]) : -1;
    if (hi < 0 || lo < 0) throw tool_error(where + ": not a hex byte string: " + text);
    bytes.push_back(static_cast<std::uint8_t>(hi << 4 | lo));
    i += 2;
  }
  return bytes;
}

std::string FormatHex(const std::uint8_t* data, std::size_t size) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(size * 3);
  for (std::size_t i = 0; i < size; ++i) {
    // Separates bytes without a leading or trailing space.
    if (i) out += ' ';
    out += digits[data[i] >> 4];
    out += digits[data[i] & 15];
  }
  return out;
}

}  // namespace value_tool
