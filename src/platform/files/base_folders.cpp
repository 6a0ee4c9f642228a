/*
 * Works out the base folders as disk paths and hands them out in the engine's spelling through
 * NativeToEngine. The program folder is computed on first use and kept in two spellings under
 * g_mutex; SetProgramFolder replaces the native one and clears the other, which the next lookup
 * rebuilds. The temporary folder has a cache and mutex of its own and is checked again on each
 * call.
 */
#include "platform/files/base_folders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>

#include "platform/files/disk_path.h"
#include "platform/os_queries.h"
#include "platform/xdg_folders.h"

namespace platform {
namespace {

std::mutex g_mutex;
std::string g_programFolder;        // native, ending in "/"; empty until first use
std::string g_programFolderEngine;  // the same in the engine's spelling, ending in "\"

// The fallback still holds a slash, so splitting it gives the folder "/" and the file name
// "vostrel".
std::string ExecutableNative() {
  std::string exe = ExecutablePath();
  return exe.empty() ? std::string("/vostrel") : exe;
}

std::string WithTrailingSeparator(std::string engine) {
  if (engine.empty() || engine.back() != '\\') engine += '\\';
  return engine;
}

// Every lookup asks for the program folder, so both spellings are kept.
void EnsureProgramFolderLocked() {
  if (g_programFolder.empty()) {
    const std::string exe = ExecutableNative();
    g_programFolder = exe.substr(0, exe.find_last_of('/') + 1);
  }
  // Also reached after SetProgramFolder, which leaves this spelling empty on purpose.
  if (g_programFolderEngine.empty()) g_programFolderEngine = WithTrailingSeparator(NativeToEngine(g_programFolder));
}

// lstat makes a link fail the folder test. One group or other bit is enough to refuse: 0750 & 077
// leaves 050.
bool IsPrivateFolder(const std::string& dir) {
  struct stat st {};
  return lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 077) == 0;
}

}  // namespace

std::string GetExecutablePath() { return NativeToEngine(ExecutableNative()); }

std::string GetProgramFolder() {
  std::lock_guard lock(g_mutex);
  EnsureProgramFolderLocked();
  return g_programFolderEngine;
}

std::string GetProgramModulePath() {
  const std::string exe = ExecutableNative();
  // GetProgramFolder locks g_mutex, which is not recursive, so this must not be called with the
  // lock held.
  return GetProgramFolder() + NativeToEngine(exe.substr(exe.find_last_of('/') + 1));
}

bool SetProgramFolder(const std::string& nativeDir) {
  std::string folder;
  if (!nativeDir.empty()) {
    // realpath gives an absolute path, so a later change of the current directory does not move
    // the program folder.
    char* real = realpath(nativeDir.c_str(), nullptr);
    if (!real) return false;
    folder = real;
    std::free(real);
    struct stat st {};
    if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    if (folder.back() != '/') folder += '/';
  }
  // Locked only after the checks have passed, so a failed call leaves the previous folder in
  // force.
  std::lock_guard lock(g_mutex);
  g_programFolder = folder;
  g_programFolderEngine.clear();
  return true;
}

std::string GetDocumentsFolder() {
  std::string engine = NativeToEngine(UserDataHome());
  while (engine.size() > 1 && engine.back() == '\\') engine.pop_back();
  return engine;
}

std::string GetTempFolder() {
  static std::mutex mutex;
  static std::string cachedBase, cached;  // native; cached ends in "/"
  const char* tmp = std::getenv("TMPDIR");
  std::string base = tmp && tmp[0] == '/' ? tmp : "/tmp";
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  std::lock_guard lock(mutex);
  // The folder can be removed or opened up while the program runs, so a cached name is tested
  // again. The empty test must come before size() - 1.
  if (base != cachedBase || cached.empty() || !IsPrivateFolder(cached.substr(0, cached.size() - 1))) {
    std::string dir = base + "/vostrel-" + std::to_string(getuid());
    mkdir(dir.c_str(), 0700);
    struct stat st {};
    // Takes back our own folder if its mode was widened, say 0755. chmod follows links, hence the
    // lstat first.
    if (lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid()) chmod(dir.c_str(), 0700);
    if (!IsPrivateFolder(dir)) {
      // Someone else holds the name (or a link stands there): take a fresh folder only we can enter.
      std::string pattern = dir + "-XXXXXX";
      dir = mkdtemp(pattern.data()) ? pattern : base;
    }
    cachedBase = base;
    cached = dir + "/";
  }
  return WithTrailingSeparator(NativeToEngine(cached));
}

}  // namespace platform
