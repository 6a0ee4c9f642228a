#include "platform/files/wildcard.h"

#include <string>

namespace platform {
namespace {

bool SameByte(char a, char b) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; };
  return lower(a) == lower(b);
}

}  // namespace

// Backtracks only to the last "*", which gives the same answers as trying every split
// recursively but in time proportional to the product of the lengths, not exponential.
bool MatchWildcard(std::string_view pattern, std::string_view name) {
  std::size_t p = 0, n = 0;
  std::size_t star = std::string_view::npos, mark = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = n;
    } else if (p < pattern.size() && (pattern[p] == '?' || SameByte(pattern[p], name[n]))) {
      ++p;
      ++n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool MatchFileName(std::string_view pattern, std::string_view name) {
  if (MatchWildcard(pattern, name)) return true;
  if (name.find('.') != std::string_view::npos) return false;
  return MatchWildcard(pattern, std::string(name) + ".");
}

}  // namespace platform
