// The driver's disk cache is turned off before the driver starts when its file system has no
// room (a full disk: the driver's mapped index would end the game with SIGBUS). /proc stands
// for a full file system: it reports no free blocks.
#include "platform/gpu/driver_disk_cache.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "core/scratch_folder.h"

namespace {

// Sets variables for one case and puts every one back as it was.
class Environment {
 public:
  Environment() {
    for (const char* name : kNames) {
      const char* value = std::getenv(name);
      saved_.emplace_back(value ? std::optional<std::string>(value) : std::nullopt);
      ::unsetenv(name);
    }
  }
  ~Environment() {
    for (std::size_t i = 0; i < std::size(kNames); ++i) {
      if (saved_[i])
        ::setenv(kNames[i], saved_[i]->c_str(), 1);
      else
        ::unsetenv(kNames[i]);
    }
  }
  static constexpr const char* kNames[] = {"MESA_SHADER_CACHE_DIR", "XDG_CACHE_HOME", "HOME", "MESA_SHADER_CACHE_DISABLE"};

 private:
  std::vector<std::optional<std::string>> saved_;
};

TEST(DriverDiskCache, ACacheWithoutRoomIsTurnedOffBeforeTheDriverStarts) {
  ScratchFolder roomy;
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, std::string>> env;
    const char* line;  // what the log line holds ("" for none)
    bool off;
  } cases[] = {
      {"the driver's own folder on a full file system", {{"MESA_SHADER_CACHE_DIR", "/proc/no-such/cache"}, {"XDG_CACHE_HOME", roomy.path().string()}},
       "KB free for /proc/no-such/cache, too little: the driver's disk cache is off", true},
      {"the user's cache folder on a full file system", {{"XDG_CACHE_HOME", "/proc/cache"}, {"HOME", roomy.path().string()}},
       "KB free for /proc/cache, too little", true},
      {"the home folder's cache on a full file system", {{"HOME", "/proc"}}, "for /proc/.cache, too little", true},
      {"a cache folder with room", {{"XDG_CACHE_HOME", roomy.path().string() + "/not-made-yet"}}, "", false},
      {"turned off already", {{"XDG_CACHE_HOME", "/proc/cache"}, {"MESA_SHADER_CACHE_DISABLE", "true"}}, "", true},
  };
  for (const Case& c : cases) {
    Environment environment;
    for (const auto& [name, value] : c.env) ::setenv(name, value.c_str(), 1);
    const std::string line = platform::gpu::GuardDriverDiskCache();
    if (*c.line)
      EXPECT_NE(line.find(c.line), std::string::npos) << c.what << ": " << line;
    else
      EXPECT_EQ(line, "") << c.what;
    const char* off = std::getenv("MESA_SHADER_CACHE_DISABLE");
    EXPECT_EQ(off && std::string(off) == "true", c.off) << c.what;
  }
}

}  // namespace
