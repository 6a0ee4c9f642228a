// File-name patterns with "*" (any run of bytes) and "?" (any one byte), compared byte by
// byte with ASCII letters in either case; bytes of 0x80 and above must be equal.
#pragma once

#include <string_view>

namespace platform {

bool MatchWildcard(std::string_view pattern, std::string_view name);

// The match used by folder searches: a name without "." also matches as if it ended in "."
// (so "*.*" and "name.*" find names without an extension), and matches as it is.
bool MatchFileName(std::string_view pattern, std::string_view name);

inline bool HasWildcard(std::string_view s) { return s.find_first_of("*?") != std::string_view::npos; }

}  // namespace platform
