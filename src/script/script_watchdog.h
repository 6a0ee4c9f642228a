// Keeps a script from holding the game: a count hook on every script thread stops a call that
// has run too long without giving control back to the engine, and stops any running script
// once the program has been asked to quit. The stop is a script error at the script's line.
#pragma once

#include <chrono>

#include <lua.hpp>

// Installs the hook on `state` (coroutines made from it afterwards inherit it), the watched
// pattern functions, and an xpcall whose message handler never runs on after a stop (Lua
// calls a handler raised from the hook with the hooks off).
void WatchScriptState(lua_State* state);
// Forgets `state` before it is closed.
void UnwatchScriptState(lua_State* state);

// lua_pcall, with the call's running time counted from its start when no other call (nor a
// run, ScriptRun) is open.
int WatchedPcall(lua_State* state, int nargs, int nresults, int handler);

// Around one run of the script stack (a frame's chain of label steps, with the calls, exits
// and jumps they answer and the compiles of the script files these load): its calls and
// compiles count as one call, so that a chain of steps that each end in time still holds the
// frame no longer than the limit. The engine's own time between them does not count.
class ScriptRun {
 public:
  ScriptRun();
  ~ScriptRun();
  ScriptRun(const ScriptRun&) = delete;
  ScriptRun& operator=(const ScriptRun&) = delete;
};

// From inside a library function that works for a while (a pattern match): counts the time
// since the last check in full, and stops the script (raises its error) when the call has run
// past the limit or the program quits.
void CheckScriptTime(lua_State* state);

// Around every compile (lua_load). A compile made while a script's call runs counts toward
// that call in full: one the script asks for itself (loadstring, load, require, dofile) and
// one an engine call of the script's makes (an included file, a script the call starts), for
// which the engine call's own clock stands still.
class ScriptCompile {
 public:
  ScriptCompile();
  ~ScriptCompile();
  ScriptCompile(const ScriptCompile&) = delete;
  ScriptCompile& operator=(const ScriptCompile&) = delete;

 private:
  int engine_depth_;
  double engine_counted_;
  lua_State* engine_caller_;
  lua_State* compile_caller_;
};

// From inside a compile, between two pieces of its text (Lua runs no hook while it compiles,
// and a long chain of "or"s or "elseif"s compiles in time quadratic in its length). A compile
// made while a script's call runs counts toward that call (ScriptCompile): past the limit, or
// once the program quits, the script is stopped here at its line as CheckScriptTime does
// (lua_load runs its reader under its own protection, so the error comes back as the load's
// failure, and the script is stopped again at its next instruction). The engine's own compile
// of a script file, with no script running, may run for the limit by itself, from `started`:
// the answer is why it must stop, or null while it may go on.
const char* CompileStopReason(lua_State* state, std::chrono::steady_clock::time_point started);

// Around an engine function called by a script on the thread `caller` (the bindings do this):
// of its time no more than a tenth of a second counts, since it may wait for a dialog or load
// files; a compile it makes counts in full (ScriptCompile).
void ScriptEngineCallBegin(lua_State* caller);
void ScriptEngineCallEnd();

// Seconds a call may run without returning to the engine (10 unless changed). Time spent
// outside the script (in the engine, waiting for a dialog) counts only in small part.
double ScriptTimeLimit();
void SetScriptTimeLimit(double seconds);

// Asks every running script to stop at its next check; safe from any thread. The program's
// quit signal sets it, and the main loop clears it once it has taken the quit.
void RequestScriptStop(bool stop);
