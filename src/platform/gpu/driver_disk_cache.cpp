#include "platform/gpu/driver_disk_cache.h"

#include <sys/statvfs.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace platform::gpu {

namespace {

constexpr const char* kDisable = "MESA_SHADER_CACHE_DISABLE";

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// Free bytes of the file system `folder` is (or would be made) on: the nearest folder of its
// path that exists answers. False when none can be asked.
bool FreeBytes(std::string folder, std::uint64_t* bytes) {
  for (;;) {
    struct statvfs fs {};
    if (::statvfs(folder.c_str(), &fs) == 0) {
      *bytes = static_cast<std::uint64_t>(fs.f_bavail) * fs.f_frsize;
      return true;
    }
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    const std::size_t slash = folder.rfind('/');
    if (slash == std::string::npos || folder.size() <= 1) return false;
    folder.resize(slash == 0 ? 1 : slash);
  }
}

}  // namespace

std::string DriverDiskCacheFolder() {
  if (std::string dir = Env("MESA_SHADER_CACHE_DIR"); !dir.empty()) return dir;
  if (std::string dir = Env("XDG_CACHE_HOME"); !dir.empty()) return dir;
  const std::string home = Env("HOME");
  return home.empty() ? std::string() : home + "/.cache";
}

std::string GuardDriverDiskCache() {
  const std::string off = Env(kDisable);
  if (off == "true" || off == "1" || off == "yes") return {};  // already off
  const std::string folder = DriverDiskCacheFolder();
  if (folder.empty()) return {};  // the driver finds no folder either
  std::uint64_t free = 0;
  const bool known = FreeBytes(folder, &free);
  if (known && free >= kDriverDiskCacheRoom) return {};
  ::setenv(kDisable, "true", 1);
  char line[512];
  if (known)
    std::snprintf(line, sizeof line, "driver cache: %llu KB free for %s, too little: the driver's disk cache is off",
                  static_cast<unsigned long long>(free >> 10), folder.c_str());
  else
    std::snprintf(line, sizeof line, "driver cache: the room in %s is not known: the driver's disk cache is off",
                  folder.c_str());
  return line;
}

}  // namespace platform::gpu
