// Every test runs the engine's subsystems with the engine's own hosts installed, as the
// program does at start-up (a test that needs another host installs it over these).
#include "app/engine_hosts.h"

namespace {
const bool g_engineHosts = [] {
  InstallEngineHosts();
  return true;
}();
}  // namespace
