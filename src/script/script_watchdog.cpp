#include "script/script_watchdog.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>

#include "script/pattern_match.h"

namespace {

using Clock = std::chrono::steady_clock;

// About a tenth of a millisecond of plain script code between checks; every function call
// (of the script's own, of Lua's library or of the engine) is a check too, so that a loop of
// slow library calls is counted as it runs.
constexpr int kCheckEvery = 10000;
constexpr int kMask = LUA_MASKCOUNT | LUA_MASKCALL;
constexpr unsigned kCallsPerLook = 8;  // a power of two
// Of one engine call (which may wait for a dialog or load files) no more than this counts:
// only the script's own running does. Lua's library functions count in full.
constexpr double kLongestCountedEngineCall = 0.1;

std::atomic<bool> g_stopRequested{false};
double g_script_watchdog_limit = 10.0;
int g_openCalls = 0;
int g_runDepth = 0;  // a run of the script stack is open (ScriptRun): its calls share one time
double g_ran = 0.0;
Clock::time_point g_lastCheck;
int g_engineDepth = 0;
lua_State* g_engineCaller = nullptr;  // the thread that made the open engine call
Clock::time_point g_engineStart;      // since then the open engine call's time is not settled
double g_engineCounted = 0.0;         // of the open engine call's time, what counted so far
double g_engineExcluded = 0.0;        // engine time since the last check that does not count
lua_State* g_compileCaller = nullptr;  // a compile an engine call runs: the thread that made it
lua_State* g_main = nullptr;    // the state's main thread: new coroutines take its hook
bool g_stopping = false;        // the checks run at every instruction until the call ends
char g_stopMessage[512];

void Check(lua_State* L, lua_Debug* ar);

// A quit stops only a script the engine called through a watched (protected) call: Lua code
// run while a state is being set up (a metamethod of the globals met while the engine's
// functions are registered) has nothing to catch the error, and Lua would end the program.
bool QuitStopDue() { return g_openCalls > 0 && g_stopRequested.load(std::memory_order_relaxed); }

// The error is raised in L; `at` is the thread whose level *ar is (the script that called the
// engine function when L compiles for it).
[[noreturn]] void Stop(lua_State* L, lua_Debug* ar, const char* why, lua_State* at = nullptr) {
  if (!at) at = L;
  // A script that catches the error (pcall, a coroutine resumed again and again) is stopped
  // again at its very next instruction, in whatever thread, until the engine's call ends.
  // Every error after the first repeats its message, so that the report names the line
  // that ran on, not the one that caught the first error.
  if (!g_stopping) {
    lua_getinfo(at, "Sl", ar);
    if (ar->currentline > 0)
      std::snprintf(g_stopMessage, sizeof g_stopMessage, "%s:%d: %s", ar->short_src, ar->currentline, why);
    else
      std::snprintf(g_stopMessage, sizeof g_stopMessage, "%s: %s", ar->short_src, why);
  }
  g_stopping = true;
  lua_sethook(L, Check, kMask, 1);
  if (at != L) lua_sethook(at, Check, kMask, 1);
  if (g_main && g_main != L && g_main != at) lua_sethook(g_main, Check, kMask, 1);
  lua_pushstring(L, g_stopMessage);
  lua_error(L);
  __builtin_unreachable();
}

// Adds the time since the last check to the call's running time, less what engine calls took
// beyond their counted part.
void Account() {
  const Clock::time_point now = Clock::now();
  const double gap = std::chrono::duration<double>(now - g_lastCheck).count();
  g_ran += std::max(0.0, gap - g_engineExcluded);
  g_engineExcluded = 0.0;
  g_lastCheck = now;
}

void StopIfOver(lua_State* L, lua_Debug* ar, lua_State* at = nullptr) {
  if (g_ran > g_script_watchdog_limit) {
    char why[96];
    std::snprintf(why, sizeof why, "the script was stopped: it ran %g seconds without waiting", g_script_watchdog_limit);
    Stop(L, ar, why, at);
  }
}

// Settles the open engine call's time since g_engineStart: up to the call's allowance counts,
// the rest is left out of the script's running time at the next check.
void SettleEngineTime(Clock::time_point now) {
  const double stretch = std::max(0.0, std::chrono::duration<double>(now - g_engineStart).count());
  const double counted = std::min(stretch, std::max(0.0, kLongestCountedEngineCall - g_engineCounted));
  g_engineCounted += counted;
  g_engineExcluded += stretch - counted;
  g_engineStart = now;
}

// The nearest script function from `level` up (the line a stop names), in *ar; else the
// outermost level read. False when there is no level from `level` up.
bool NearestScript(lua_State* L, int level, lua_Debug* ar) {
  bool read = false;
  for (; lua_getstack(L, level, ar); ++level) {
    read = true;
    lua_getinfo(L, "S", ar);
    if (ar->what[0] != 'C') break;
  }
  return read;
}

void Check(lua_State* L, lua_Debug* ar) {
  if (ar->event != LUA_HOOKCOUNT && ar->event != LUA_HOOKCALL) return;
  // Of the calls, only every few look at the clock: a slow library call is still seen within
  // a few calls of it, and quick calls cost little.
  static unsigned calls = 0;
  if (ar->event == LUA_HOOKCALL && !g_stopping && (++calls & (kCallsPerLook - 1)) != 0 &&
      !g_stopRequested.load(std::memory_order_relaxed))
    return;
  lua_Debug caller{};
  if (ar->event == LUA_HOOKCALL) {
    // The function is entered: the stop names the line of the script that called it.
    if (NearestScript(L, 1, &caller)) ar = &caller;
  }
  if (QuitStopDue()) Stop(L, ar, "the script was stopped: the program quits");
  if (ar->event == LUA_HOOKCOUNT && lua_gethookcount(L) == 1 && !g_stopping)
    lua_sethook(L, Check, kMask, kCheckEvery);
  if (g_openCalls == 0) return;
  Account();
  StopIfOver(L, ar);
}

// xpcall's message handler (upvalue 1: the script's). Lua calls a handler at the point of the
// error, and a stop raised from the hook reaches it with the hooks off: a handler of the
// script's that ran on would never be checked again. Once a stop is under way the message
// goes back as it is; any other error runs the script's handler, which the hook watches.
int WatchedMessageHandler(lua_State* L) {
  if (g_stopping) return 1;
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, 1);
  return 1;
}

// Upvalue 1: Lua's own xpcall.
int WatchedXpcall(lua_State* L) {
  luaL_checkany(L, 2);
  lua_settop(L, 2);
  if (lua_isfunction(L, 2)) {  // anything else is refused by Lua's own as it stands
    lua_pushcclosure(L, WatchedMessageHandler, 1);
  }
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, 2, LUA_MULTRET);
  return lua_gettop(L);
}

void WatchXpcall(lua_State* L) {
  lua_getfield(L, LUA_GLOBALSINDEX, "xpcall");
  if (!lua_isfunction(L, -1)) {
    lua_pop(L, 1);
    return;
  }
  lua_pushcclosure(L, WatchedXpcall, 1);
  lua_setfield(L, LUA_GLOBALSINDEX, "xpcall");
}

}  // namespace

void WatchScriptState(lua_State* state) {
  OpenWatchedPatterns(state);
  WatchXpcall(state);
  g_main = state;
  lua_sethook(state, Check, kMask, kCheckEvery);
}

void UnwatchScriptState(lua_State* state) {
  if (g_main == state) g_main = nullptr;
}

int WatchedPcall(lua_State* state, int nargs, int nresults, int handler) {
  if (g_openCalls++ == 0) {
    if (g_runDepth == 0) g_ran = 0.0;
    g_lastCheck = Clock::now();
    g_engineDepth = 0;
    g_engineCaller = nullptr;
    g_engineExcluded = 0.0;
  }
  const int status = lua_pcall(state, nargs, nresults, handler);
  // The call's last stretch since its last check counts toward the run's next calls.
  if (g_openCalls == 1 && g_runDepth > 0) Account();
  if (--g_openCalls == 0 && g_stopping) {
    g_stopping = false;
    if (g_main) lua_sethook(g_main, Check, kMask, kCheckEvery);
    if (state != g_main) lua_sethook(state, Check, kMask, kCheckEvery);
  }
  return status;
}

void CheckScriptTime(lua_State* L) {
  lua_Debug ar{};
  NearestScript(L, 0, &ar);
  if (QuitStopDue()) Stop(L, &ar, "the script was stopped: the program quits");
  if (g_openCalls == 0) return;
  Account();
  StopIfOver(L, &ar);
}

// Inside an engine call the call's clock stands still while the compile runs (its time so far
// is settled first), and the compile's checks name the line of the engine call's caller.
ScriptCompile::ScriptCompile()
    : engine_depth_(g_engineDepth),
      engine_counted_(g_engineCounted),
      engine_caller_(g_engineCaller),
      compile_caller_(g_compileCaller) {
  if (g_openCalls == 0 && g_runDepth > 0) {
    // Between two calls of a run: the compile's time counts from here.
    g_lastCheck = Clock::now();
    g_engineExcluded = 0.0;
  }
  if (g_engineDepth == 0) return;
  SettleEngineTime(Clock::now());
  g_compileCaller = g_engineCaller;
  g_engineDepth = 0;
  g_engineCaller = nullptr;
}

ScriptCompile::~ScriptCompile() {
  if (g_openCalls == 0 && g_runDepth > 0) Account();
  g_compileCaller = compile_caller_;
  if (engine_depth_ == 0) return;
  g_engineDepth = engine_depth_;
  g_engineCounted = engine_counted_;
  g_engineCaller = engine_caller_;
  g_engineStart = Clock::now();
}

const char* CompileStopReason(lua_State* L, Clock::time_point started) {
  if (g_openCalls > 0) {
    // The stop names the line of the script the compile is for: the one that made the engine
    // call, or the one whose loadstring (or require) this is.
    lua_State* at = g_compileCaller ? g_compileCaller : L;
    lua_Debug ar{};
    NearestScript(at, 0, &ar);
    if (QuitStopDue()) Stop(L, &ar, "the script was stopped: the program quits", at);
    Account();
    StopIfOver(L, &ar, at);
    return nullptr;
  }
  if (g_stopRequested.load(std::memory_order_relaxed)) return "the program quits";
  static char why[64];
  if (g_runDepth > 0) {
    Account();
    if (g_ran <= g_script_watchdog_limit) return nullptr;
    std::snprintf(why, sizeof why, "the script ran %g seconds without waiting", g_script_watchdog_limit);
    return why;
  }
  const double took = std::chrono::duration<double>(Clock::now() - started).count();
  if (took <= g_script_watchdog_limit) return nullptr;
  std::snprintf(why, sizeof why, "it ran %g seconds", g_script_watchdog_limit);
  return why;
}

ScriptRun::ScriptRun() {
  if (g_runDepth++ == 0 && g_openCalls == 0) g_ran = 0.0;
}

ScriptRun::~ScriptRun() { --g_runDepth; }

void ScriptEngineCallBegin(lua_State* caller) {
  if (g_engineDepth++ > 0) return;
  g_engineStart = Clock::now();
  g_engineCounted = 0.0;
  g_engineCaller = caller;
}

void ScriptEngineCallEnd() {
  if (g_engineDepth == 0) return;
  if (g_engineDepth == 1) SettleEngineTime(Clock::now());
  if (--g_engineDepth == 0) g_engineCaller = nullptr;
}

double ScriptTimeLimit() { return g_script_watchdog_limit; }
void SetScriptTimeLimit(double seconds) { g_script_watchdog_limit = seconds; }

void RequestScriptStop(bool stop) { g_stopRequested = stop; }
