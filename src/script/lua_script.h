// The Lua state of the process and the protected calls into it: loading chunks, calling
// global functions with plain values, and counting the script errors reported meanwhile.
#pragma once

#include <cstddef>

#include <lua.hpp>

#include "script/script_value.h"

// Every protected entry point sets it to 0 before it starts; every reported script error
// raises it. An entry point succeeds only when its own status is 0 and the counter is
// still 0 at its end, so an error reported by a nested engine call fails the outer call.
extern int ScriptErrorCount;

class LuaScript {
 public:
  LuaScript() = default;
  ~LuaScript() { Close(); }
  LuaScript(const LuaScript&) = delete;
  LuaScript& operator=(const LuaScript&) = delete;

  // Builds a fresh state with the standard libraries, the engine's additions and the
  // script API. False when no state could be made or the set-up reported an error.
  bool Create();
  void Close();

  // Calls the global function `name` with `arguments` (may be null) and takes exactly
  // `count` results into `results` (may be null: the results are dropped).
  bool CallFunction(const char* name, ScriptValues* results, int count,
                    const ScriptValues* arguments);
  // Calls an engine hook ("init", "reload", "initialized", "load_init"): the scripts may
  // leave one out, which writes CallFunction's not-found line and counts as no error, so
  // that the scripts run on. False when the hook is missing or failed.
  bool CallHook(const char* name, const ScriptValues* arguments);
  // Runs a chunk of source text (a precompiled chunk is refused as a syntax error); `chunk_name`
  // names it in messages.
  bool DoBuffer(const char* data, std::size_t size, const char* chunk_name);

  lua_State* State() const { return state_; }
  // The message handler of every protected call (null while closed).
  lua_CFunction Handler() const { return handler_; }

 private:
  lua_State* state_ = nullptr;
  lua_CFunction handler_ = nullptr;
};
