// The folder search: the stand-in for the system's find-first/find-next over a pattern.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

#include "platform/files/case_lookup.h"
#include "platform/files/disk_file.h"
#include "platform/files/disk_path.h"
#include "platform/files/wildcard.h"

namespace platform {
namespace {

FILETIME ToFileTime(const timespec& t) {
  // 100-nanosecond steps since 1601-01-01, the epoch stored in archives and settings.
  constexpr std::int64_t kEpochDifference = 11644473600LL;
  // Worked through: 1970-01-01 with 250 ns gives 11644473600 * 10000000 + 2 = 116444736000000002
  // ticks.
  const std::int64_t ticks = (static_cast<std::int64_t>(t.tv_sec) + kEpochDifference) * 10000000LL + t.tv_nsec / 100;
  // Times before 1601 become 0 instead of wrapping to a huge unsigned value.
  const auto v = static_cast<QWORD>(ticks < 0 ? 0 : ticks);
  return FILETIME{static_cast<DWORD>(v), static_cast<DWORD>(v >> 32)};
}

// stat follows links, so a link is described by its target and a dangling one returns false,
// leaving *out untouched.
bool Describe(const std::string& native, std::string engineName, DiskFindData* out) {
  struct stat st {};
  if (stat(native.c_str(), &st) != 0) return false;
  out->name = std::move(engineName);
  out->size = S_ISDIR(st.st_mode) ? 0 : static_cast<QWORD>(st.st_size);
  out->attributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
  // Looks at the owner's write bit alone, not at whether this process could write.
  if (!(st.st_mode & S_IWUSR)) out->attributes |= FILE_ATTRIBUTE_READONLY;
  // Linux keeps no creation time in stat; the last status change stands in for it.
  out->creationTime = ToFileTime(st.st_ctim);
  out->lastAccessTime = ToFileTime(st.st_atim);
  out->lastWriteTime = ToFileTime(st.st_mtim);
  return true;
}

}  // namespace

std::vector<DiskFindData> FindDiskFiles(std::string_view enginePattern) {
  std::vector<DiskFindData> found;
  auto native = EngineToNative(enginePattern);
  if (!native || native->back() == '/') return found;
  const std::size_t slash = native->find_last_of('/');
  const std::string pattern = native->substr(slash + 1);
  if (pattern == "." || pattern == "..") return found;
  // Matching is done on the engine's spelling, so both the pattern and the disk names are
  // converted to CP932 first.
  const std::string enginePatternName = NativeToEngine(pattern);
  // Without a wildcard the folder need not be listed here. The name reported is the one on disk:
  // asking for BTRACE.DAT can return btRace.dat.
  if (!HasWildcard(enginePatternName)) {
    const std::string resolved = ResolveDiskCase(*native);
    DiskFindData data;
    if (Describe(resolved, NativeToEngine(resolved.substr(resolved.find_last_of('/') + 1)), &data))
      found.push_back(std::move(data));
    return found;
  }
  // The trailing "/" is kept and ResolveDiskCase preserves it, so folder + name below joins
  // without a separator.
  const std::string folder = ResolveDiskCase(native->substr(0, slash + 1));
  DIR* dir = opendir(folder.c_str());
  if (!dir) return found;
  std::vector<std::string> names;
  while (dirent* e = readdir(dir)) {
    const std::string name = e->d_name;
    if (name != "." && name != ".." && MatchFileName(enginePatternName, NativeToEngine(name))) names.push_back(name);
  }
  closedir(dir);
  // readdir promises no order. The sort compares the disk's UTF-8 bytes, not the CP932 names
  // returned.
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    DiskFindData data;
    // A file that vanished since the listing is left out.
    if (Describe(folder + name, NativeToEngine(name), &data)) found.push_back(std::move(data));
  }
  return found;
}

}  // namespace platform
