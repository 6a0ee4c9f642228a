#include "script/script_watchdog.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>

namespace {

using Clock = std::chrono::steady_clock;

// About a tenth of a millisecond of plain script code between checks.
constexpr int kCheckEvery = 10000;
// Of a pause between two checks (the script was inside an engine call that waited for a
// dialog or loaded a file) no more than this counts: only the script's own running does.
constexpr double kLongestCountedPause = 0.1;

std::atomic<bool> g_stopRequested{false};
double g_limit = 10.0;
int g_openCalls = 0;
double g_ran = 0.0;
Clock::time_point g_lastCheck;
lua_State* g_main = nullptr;  // the state's main thread: new coroutines take its hook
bool g_stopping = false;      // the checks run at every instruction until the call ends
char g_stopMessage[512];

void Check(lua_State* L, lua_Debug* ar);

[[noreturn]] void Stop(lua_State* L, lua_Debug* ar, const char* why) {
  // A script that catches the error (pcall, a coroutine resumed again and again) is stopped
  // again at its very next instruction, in whatever thread, until the engine's call ends.
  // Every error after the first repeats its message, so that the report names the line
  // that ran on, not the one that caught the first error.
  if (!g_stopping) {
    lua_getinfo(L, "Sl", ar);
    if (ar->currentline > 0)
      std::snprintf(g_stopMessage, sizeof g_stopMessage, "%s:%d: %s", ar->short_src, ar->currentline, why);
    else
      std::snprintf(g_stopMessage, sizeof g_stopMessage, "%s: %s", ar->short_src, why);
  }
  g_stopping = true;
  lua_sethook(L, Check, LUA_MASKCOUNT, 1);
  if (g_main && g_main != L) lua_sethook(g_main, Check, LUA_MASKCOUNT, 1);
  lua_pushstring(L, g_stopMessage);
  lua_error(L);
  __builtin_unreachable();
}

void Check(lua_State* L, lua_Debug* ar) {
  if (ar->event != LUA_HOOKCOUNT) return;
  if (g_stopRequested.load(std::memory_order_relaxed)) Stop(L, ar, "the script was stopped: the program quits");
  if (lua_gethookcount(L) == 1 && !g_stopping) lua_sethook(L, Check, LUA_MASKCOUNT, kCheckEvery);
  if (g_openCalls == 0) return;
  const Clock::time_point now = Clock::now();
  g_ran += std::min(std::chrono::duration<double>(now - g_lastCheck).count(), kLongestCountedPause);
  g_lastCheck = now;
  if (g_ran > g_limit) {
    char why[96];
    std::snprintf(why, sizeof why, "the script was stopped: it ran %g seconds without waiting", g_limit);
    Stop(L, ar, why);
  }
}

}  // namespace

void WatchScriptState(lua_State* state) {
  g_main = state;
  lua_sethook(state, Check, LUA_MASKCOUNT, kCheckEvery);
}

void UnwatchScriptState(lua_State* state) {
  if (g_main == state) g_main = nullptr;
}

int WatchedPcall(lua_State* state, int nargs, int nresults, int handler) {
  if (g_openCalls++ == 0) {
    g_ran = 0.0;
    g_lastCheck = Clock::now();
  }
  const int status = lua_pcall(state, nargs, nresults, handler);
  if (--g_openCalls == 0 && g_stopping) {
    g_stopping = false;
    if (g_main) lua_sethook(g_main, Check, LUA_MASKCOUNT, kCheckEvery);
    if (state != g_main) lua_sethook(state, Check, LUA_MASKCOUNT, kCheckEvery);
  }
  return status;
}

double ScriptTimeLimit() { return g_limit; }
void SetScriptTimeLimit(double seconds) { g_limit = seconds; }

void RequestScriptStop(bool stop) { g_stopRequested = stop; }
