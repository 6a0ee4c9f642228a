// Path texts of articulated projects: the canonical spelling that keys the project and texture
// caches, the folder joins the project file asks for, and the cache key of a path. All paths are
// the engine's CP932 text with "\" separators.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace articulated {

// Paths this long or longer are refused.
constexpr std::size_t kMaxPathBytes = 4096;

// "." and ".." components resolved ("\a\b\..\c" -> "\a\c"; ".." never climbs above the start),
// "/" made "\" and doubled separators collapsed. Letter case is kept.
std::string CanonicalizePath(std::string_view path);

// The directory joined with a relative file name (or the file itself when it is absolute),
// canonicalised.
std::string CombinePath(std::string_view directory, std::string_view file);

// A path's directory: everything up to and including its last separator; "" without one.
std::string_view DirectoryOf(std::string_view path);

// The canonical path of a project named by code: a relative name is first put in the sprite
// folder (resource kind 11, which adds ".spr" to a name without an extension); the result is
// canonicalised and lower-cased. Empty (and logged) when the name is unusable or too long.
std::string CanonicalPath(const char* path);

// The cache key of a canonical path: the path with the sprite folder or, failing that, the
// program folder removed from its front; a path under neither is its own key.
std::string CacheKeyOf(std::string_view canonicalPath);

// CombinePath of the two with a trailing "\"; the result lives in one shared buffer, valid until
// the next call, so callers hold the project lock.
const char* JoinBaseDirectory(const char* directory, const char* baseDirectory);

}  // namespace articulated
