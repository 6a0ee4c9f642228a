/*
 * Converts text between UTF-16 and code pages, recognises byte-order marks and tidies wide text.
 * The functions that take a pointer and a length first turn them into a view, which settles null
 * and terminated input in one place. Results are new strings, and the caller's text is never
 * changed.
 */
#include "core/text_convert.h"

#include <cstring>

#include "platform/text_encoding.h"

namespace {

std::u16string_view WideView(const char16_t* text, int length) {
  if (!text) return {};
  // A negative length means terminated text; otherwise the length is taken as given, so embedded
  // zeros stay in the view.
  if (length < 0) return std::u16string_view(text);
  return std::u16string_view(text, static_cast<std::size_t>(length));
}

std::string_view NarrowView(const char* text, int length) {
  if (!text) return {};
  if (length < 0) return std::string_view(text);
  return std::string_view(text, static_cast<std::size_t>(length));
}

// The white space of the regular expressions' \s: ASCII blanks and controls, the no-break
// space, the byte-order mark and Unicode's space separators and line separators.
bool IsWideSpace(char16_t c) {
  switch (c) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20:
    case 0xA0: case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F:
    case 0x3000: case 0xFEFF:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

}  // namespace

std::string WStringToMultiByte(const char16_t* text, int length) {
  std::u16string_view v = WideView(text, length);
  if (v.empty()) return {};
  return platform::Utf16ToCp932(v);
}

std::u16string MultiByteToWString(UINT codePage, const char* text, int length) {
  std::string_view v = NarrowView(text, length);
  if (v.empty()) return {};
  if (codePage == CP_UTF8) return platform::Utf8ToUtf16(v);
  // Every code page other than UTF-8 ends up here, not just 0 and 932.
  return platform::Cp932ToUtf16(v);
}

std::string WStringToAnsi(const std::u16string& text) {
  return WStringToMultiByte(text.data(), static_cast<int>(text.size()));
}

std::u16string AnsiToWString(const char* text, int length) {
  return MultiByteToWString(CP_ACP, text, length);
}

std::u16string ReverseWideByteOrder(const char16_t* text, int length) {
  std::u16string out(WideView(text, length));
  // The shifts work on int, and the cast drops what lies above 16 bits: 0x4130 becomes 0x3041.
  for (char16_t& c : out) c = static_cast<char16_t>((c >> 8) | (c << 8));
  return out;
}

int DetectTextEncoding(const void* bytes, std::size_t size) {
  if (!bytes) return 0;
  const auto* b = static_cast<const unsigned char*>(bytes);
  // The four-byte marks must be tested first: FF FE 00 00 also starts with the UTF-16 mark FF FE
  // and would otherwise return 4 instead of 2.
  if (size > 3) {
    if (b[0] == 0xFF && b[1] == 0xFE && b[2] == 0x00 && b[3] == 0x00) return 2;
    if (b[0] == 0x00 && b[1] == 0x00 && b[2] == 0xFE && b[3] == 0xFF) return 1;
  }
  if (size > 2 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) return 5;
  if (size > 1) {
    if (b[0] == 0xFF && b[1] == 0xFE) return 4;
    if (b[0] == 0xFE && b[1] == 0xFF) return 3;
  }
  return 0;
}

std::u16string TrimWString(const char16_t* text, int length) {
  std::u16string_view v = WideView(text, length);
  // Both loops stop when the ends meet, so text of nothing but white space gives an empty string.
  std::size_t begin = 0, end = v.size();
  while (begin < end && IsWideSpace(v[begin])) ++begin;
  while (end > begin && IsWideSpace(v[end - 1])) --end;
  return std::u16string(v.substr(begin, end - begin));
}

std::u16string NormalizeLineBreaks(const char16_t* text, int length) {
  std::u16string_view v = WideView(text, length);
  std::u16string out;
  out.reserve(v.size() + v.size() / 8);
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (v[i] == u'\r' || v[i] == u'\n') {
      // Steps over the LF of a CR LF pair so that it counts as one break: CR LF LF becomes two CR
      // LF, not three.
      if (v[i] == u'\r' && i + 1 < v.size() && v[i + 1] == u'\n') ++i;
      out += u"\r\n";
    } else {
      out.push_back(v[i]);
    }
  }
  return out;
}
