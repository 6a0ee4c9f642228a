/*
 * Works out the user's base folders from the environment and appends the program's sub-folder. The
 * folders are computed afresh on each call, and nothing here creates them.
 */
#include "platform/xdg_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/build_info.h"

namespace platform {

namespace {

// An empty HOME counts as unset; the password database comes next, then /tmp.
std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home && *home) return home;
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "/tmp";
}

// The XDG rules: a relative value is invalid and is ignored.
std::string BaseHome(const char* variable, const char* fallbackBelowHome) {
  const char* value = std::getenv(variable);
  // A path of nothing but slashes keeps one, so the root does not become an empty string.
  std::string base = (value && value[0] == '/') ? value : HomeFolder() + fallbackBelowHome;
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  return base;
}

std::string BaseFolder(const char* variable, const char* fallbackBelowHome) {
  return BaseHome(variable, fallbackBelowHome) + "/" VOSTREL_MAKER "/" VOSTREL_PRODUCT "/";
}

}  // namespace

std::string UserConfigFolder() { return BaseFolder("XDG_CONFIG_HOME", "/.config"); }

std::string UserDataFolder() { return BaseFolder("XDG_DATA_HOME", "/.local/share"); }

std::string UserCacheFolder() { return BaseFolder("XDG_CACHE_HOME", "/.cache"); }

std::string UserDataHome() { return BaseHome("XDG_DATA_HOME", "/.local/share"); }

}  // namespace platform
