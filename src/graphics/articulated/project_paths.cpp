/*
 * Normalises CP932 path text by splitting it into components and joining them again. CombinePath
 * and CanonicalPath both end in CanonicalizePath, and CacheKeyOf then shortens such a path by
 * comparing it with folders spelled the same way. Byte-level tests for "\" need care here, because
 * that byte can also be the second half of a double-byte character.
 */
#include "graphics/articulated/project_paths.h"

#include <vector>

#include "core/files/resource_path.h"
#include "core/log.h"
#include "platform/cp932.h"
#include "platform/files/mbcs.h"

namespace articulated {
namespace {

bool IsAbsolute(std::string_view path) { return !path.empty() && platform::IsPathSeparator(path[0]); }

// The folder of a resource kind, canonical, lower-cased, with its trailing "\".
std::string FolderOfKind(resource_kind kind, const char* probe) {
  // The probe is just a file name to resolve; DirectoryOf cuts it off again.
  const char* path = GetResourcePath(kind, probe);
  return Cp932ToLower(CanonicalizePath(DirectoryOf(path)));
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  // An empty prefix matches nothing, so an empty sprite folder still lets CacheKeyOf try the
  // program folder.
  return !prefix.empty() && text.size() >= prefix.size() && text.substr(0, prefix.size()) == prefix;
}

}  // namespace

std::string CanonicalizePath(std::string_view path) {
  std::vector<std::string_view> parts;
  bool trailing = false;
  platform::ForEachComponent932(path, [&](std::string_view part) {
    // The last component decides: "a\b\.." names a folder and becomes "a\", while "a\b" gets no
    // separator.
    trailing = part.empty();
    if (part.empty() || part == ".") {
      trailing = true;
    } else if (part == "..") {
      if (!parts.empty()) parts.pop_back();
      trailing = true;
    } else {
      parts.push_back(part);
    }
    return true;
  });
  std::string out;
  if (IsAbsolute(path)) out += '\\';
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) out += '\\';
    out += parts[i];
  }
  if (trailing && !parts.empty()) out += '\\';
  return out;
}

std::string CombinePath(std::string_view directory, std::string_view file) {
  if (IsAbsolute(file) || directory.empty()) return CanonicalizePath(file);
  if (file.empty()) return CanonicalizePath(directory);
  std::string joined(directory);
  // A last byte of "\" may belong to a character such as 0x95 0x5C. It is a real separator when
  // the file name offset equals the length, meaning no name follows it.
  if (!platform::IsPathSeparator(joined.back()) || platform::FileNameOffset932(joined) != joined.size())
    joined += '\\';
  joined += file;
  return CanonicalizePath(joined);
}

std::string_view DirectoryOf(std::string_view path) { return path.substr(0, platform::FileNameOffset932(path)); }

std::string CanonicalPath(const char* path) {
  if (!path || !*path) return {};
  std::string full = IsAbsolute(path) ? std::string(path) : std::string(GetResourcePath(11, path));
  if (full.empty()) return {};
  // Measured before "." and ".." are resolved, so a long spelling of a short path is refused too.
  if (full.size() >= kMaxPathBytes) {
    LogPrint("%s: error: %s", "articulated::CanonicalPath", "path too long.");
    return {};
  }
  return Cp932ToLower(CanonicalizePath(full));
}

std::string CacheKeyOf(std::string_view canonicalPath) {
  // The comparison is byte for byte against lower-cased folders, so the caller must pass
  // lower-cased text. With sprite folder "\game\spr\", "\game\spr\hero\a.sspj" becomes
  // "hero\a.sspj".
  const std::string sprite = FolderOfKind(11, "x.spr");
  if (StartsWith(canonicalPath, sprite)) return std::string(canonicalPath.substr(sprite.size()));
  const std::string program = FolderOfKind(0, "x");
  if (StartsWith(canonicalPath, program)) return std::string(canonicalPath.substr(program.size()));
  return std::string(canonicalPath);
}

const char* JoinBaseDirectory(const char* directory, const char* baseDirectory) {
  static std::string buffer;
  // CombinePath finishes its result before the buffer is replaced, so an argument may point into
  // the buffer itself.
  buffer = CombinePath(directory ? directory : "", baseDirectory ? baseDirectory : "");
  if (!buffer.empty() && (!platform::IsPathSeparator(buffer.back()) || platform::FileNameOffset932(buffer) != buffer.size()))
    buffer += '\\';
  return buffer.c_str();
}

}  // namespace articulated
