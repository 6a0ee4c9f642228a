// Byte-level rules of CP932 text that path handling relies on: which bytes open a
// double-byte character, and ASCII-only lower-casing that leaves those characters alone
// (a trail byte may equal 'A'..'Z' or the backslash).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

inline bool IsLeadByte932(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

inline bool IsPathSeparator(char c) { return c == '\\' || c == '/'; }

// Lower-cases ASCII letters in place, skipping the trail byte of every double-byte character.
inline void LowerCase932(char* s, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (IsLeadByte932(c)) {
      ++i;
    } else if (c >= 'A' && c <= 'Z') {
      s[i] = static_cast<char>(c + ('a' - 'A'));
    }
  }
}

inline std::string LowerCase932(std::string_view s) {
  std::string out(s);
  LowerCase932(out.data(), out.size());
  return out;
}

// Offset of the first character of the last path component ("\" or "/" outside double-byte
// characters end a component); 0 when the text has no separator.
inline std::size_t FileNameOffset932(std::string_view s) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (IsLeadByte932(c)) {
      ++i;
    } else if (IsPathSeparator(static_cast<char>(c))) {
      start = i + 1;
    }
  }
  return start;
}

// Calls f(component) for each component between separators outside double-byte characters;
// empty components (doubled or trailing separators) are passed as well. Stops when f is false.
template <class F>
bool ForEachComponent932(std::string_view s, F&& f) {
  std::size_t start = 0;
  std::size_t i = 0;
  for (;;) {
    if (i >= s.size()) return f(s.substr(start));
    const auto c = static_cast<unsigned char>(s[i]);
    if (IsLeadByte932(c)) {
      i += 2;
    } else if (IsPathSeparator(static_cast<char>(c))) {
      if (!f(s.substr(start, i - start))) return false;
      start = ++i;
    } else {
      ++i;
    }
  }
}

}  // namespace platform
