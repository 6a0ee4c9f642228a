// Tests never touch the user's own settings, log and caches: before any test runs, the XDG
// folders point into the build tree (the settings store and the log read them on first use).
// Each test process gets a runtime folder of its own, so the game's one-instance lock taken
// by one test (or by a program it runs) never stops another test running beside it. A
// benchmark that times a test's run on empty caches (a player's first-ever run) names a fresh
// cache folder in VOSTREL_TEST_CACHE_HOME.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

std::string g_runtime;

const bool g_testHome = [] {
  ::setenv("XDG_CONFIG_HOME", VOSTREL_BINARY_DIR "/test-home/config", 1);
  ::setenv("XDG_DATA_HOME", VOSTREL_BINARY_DIR "/test-home/data", 1);
  const char* cache = std::getenv("VOSTREL_TEST_CACHE_HOME");
  ::setenv("XDG_CACHE_HOME", cache && *cache ? cache : VOSTREL_BINARY_DIR "/test-home/cache", 1);
  g_runtime = std::string(VOSTREL_BINARY_DIR "/test-home/run/") + std::to_string(::getpid());
  std::error_code ec;
  std::filesystem::create_directories(g_runtime, ec);
  ::setenv("XDG_RUNTIME_DIR", g_runtime.c_str(), 1);
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(g_runtime, ignored);
  });
  return true;
}();

}  // namespace
