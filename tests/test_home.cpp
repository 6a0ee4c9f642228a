// Tests never touch the user's own settings and log: before any test runs, the XDG
// folders point into the build tree (the settings store and the log read them on first use).
#include <cstdlib>

namespace {

const bool g_testHome = [] {
  ::setenv("XDG_CONFIG_HOME", VOSTREL_BINARY_DIR "/test-home/config", 1);
  ::setenv("XDG_DATA_HOME", VOSTREL_BINARY_DIR "/test-home/data", 1);
  return true;
}();

}  // namespace
