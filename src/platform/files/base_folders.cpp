#include "platform/files/base_folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <mutex>

#include "platform/files/disk_path.h"

namespace platform {
namespace {

std::mutex g_mutex;
std::string g_programFolder;  // native, ending in "/"; empty until first use

std::string ExecutableNative() {
  char buf[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "/vostrel";
  return std::string(buf, static_cast<std::size_t>(n));
}

std::string ProgramFolderNative() {
  std::lock_guard lock(g_mutex);
  if (g_programFolder.empty()) {
    std::string exe = ExecutableNative();
    g_programFolder = exe.substr(0, exe.find_last_of('/') + 1);
  }
  return g_programFolder;
}

std::string WithTrailingSeparator(std::string engine) {
  if (engine.empty() || engine.back() != '\\') engine += '\\';
  return engine;
}

bool IsPrivateFolder(const std::string& dir) {
  struct stat st {};
  return lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() &&
         (st.st_mode & 077) == 0;
}

}  // namespace

std::string GetExecutablePath() { return NativeToEngine(ExecutableNative()); }

std::string GetProgramFolder() { return WithTrailingSeparator(NativeToEngine(ProgramFolderNative())); }

std::string GetProgramModulePath() {
  std::string exe = ExecutableNative();
  return GetProgramFolder() + NativeToEngine(exe.substr(exe.find_last_of('/') + 1));
}

bool SetProgramFolder(const std::string& nativeDir) {
  std::string folder;
  if (!nativeDir.empty()) {
    char* real = realpath(nativeDir.c_str(), nullptr);
    if (!real) return false;
    folder = real;
    std::free(real);
    struct stat st {};
    if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    if (folder.back() != '/') folder += '/';
  }
  std::lock_guard lock(g_mutex);
  g_programFolder = folder;
  return true;
}

std::string GetDocumentsFolder() {
  std::string dir;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') {
    dir = xdg;
  } else {
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') {
      const passwd* pw = getpwuid(getuid());
      home = pw && pw->pw_dir ? pw->pw_dir : "/tmp";
    }
    dir = std::string(home) + "/.local/share";
  }
  std::string engine = NativeToEngine(dir);
  while (engine.size() > 1 && engine.back() == '\\') engine.pop_back();
  return engine;
}

std::string GetTempFolder() {
  static std::mutex mutex;
  static std::string cached;  // native, ending in "/"
  std::lock_guard lock(mutex);
  if (cached.empty() || !IsPrivateFolder(cached.substr(0, cached.size() - 1))) {
    const char* tmp = std::getenv("TMPDIR");
    std::string base = tmp && tmp[0] == '/' ? tmp : "/tmp";
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    std::string dir = base + "/vostrel-" + std::to_string(getuid());
    mkdir(dir.c_str(), 0700);
    struct stat st {};
    if (lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid()) chmod(dir.c_str(), 0700);
    if (!IsPrivateFolder(dir)) {
      // Someone else holds the name: take a fresh folder only we can enter.
      std::string pattern = dir + "-XXXXXX";
      dir = mkdtemp(pattern.data()) ? pattern : base;
    }
    cached = dir + "/";
  }
  return WithTrailingSeparator(NativeToEngine(cached));
}

}  // namespace platform
