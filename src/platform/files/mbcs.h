// Path components in CP932 text: "\" and "/" separate them, except where a "\" byte is the
// trail byte of a double-byte character.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/cp932.h"

namespace platform {

inline bool IsPathSeparator(char c) { return c == '\\' || c == '/'; }

// Offset of the first character of the last path component; 0 when there is no separator.
inline std::size_t FileNameOffset932(std::string_view s) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (IsCp932LeadByte(c)) {
      ++i;
    } else if (IsPathSeparator(static_cast<char>(c))) {
      start = i + 1;
    }
  }
  return start;
}

// Calls f(component) for each component between separators; empty components (doubled or
// trailing separators) are passed as well. Stops, returning false, when f returns false.
template <class F>
bool ForEachComponent932(std::string_view s, F&& f) {
  std::size_t start = 0;
  std::size_t i = 0;
  for (;;) {
    if (i >= s.size()) return f(s.substr(start));
    const auto c = static_cast<unsigned char>(s[i]);
    if (IsCp932LeadByte(c)) {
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
