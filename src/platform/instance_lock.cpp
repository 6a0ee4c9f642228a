/*
 * Lets one process at a time claim a name by holding an flock on a lock file of that name; the
 * open descriptors, kept by name, hold the locks until they are released or the process ends.
 */
#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>

#include "platform/log_sink.h"

namespace platform {
namespace {

std::string g_folder;
std::map<std::string, int> g_held;  // name → descriptor

std::filesystem::path LockFolder() {
  if (!g_folder.empty()) return g_folder;
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) return runtime;
  std::error_code ec;
  return std::filesystem::temp_directory_path(ec);
}

}  // namespace

bool ClaimSingleInstance(const std::string& name) {
  // A second open and flock of the same file would clash with this process's own lock.
  if (g_held.count(name)) return true;
  std::filesystem::path path = LockFolder() / (name + ".lock");
  // O_CLOEXEC keeps a program started from this one from inheriting the descriptor and holding the
  // lock on.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    // Without a place for the lock the game still runs.
    LogLine("instance lock: cannot open \"%s\"", path.c_str());
    return true;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return false;
  }
  g_held[name] = fd;
  return true;
}

void SetInstanceLockFolder(const std::string& folder) { g_folder = folder; }

void ReleaseSingleInstance() {
  for (auto& [name, fd] : g_held) ::close(fd);
  g_held.clear();
}

}  // namespace platform
