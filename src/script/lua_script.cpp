/*
 * Owns a Lua state and runs script code in it through protected calls. CallFunction and DoBuffer
 * share one pattern: clear ScriptErrorCount, remember the stack top, push the handler, run through
 * WatchedPcall, report a failure and restore the top. CallHook builds on CallFunction and then
 * tells a missing hook from a failed one. Create comes first: without a state the calls log a
 * line, count an error and return false.
 */
#include "script/lua_script.h"

#include <cstdio>

#include "core/log.h"
#include "script/binding_runtime_limits.h"
#include "script/bit32_library.h"
#include "script/coroutine_resume.h"
#include "script/engine_wait.h"
#include "script/log_printer.h"
#include "script/metatable_lock.h"
#include "script/script_api_registration.h"
#include "script/script_error.h"
#include "script/script_memory.h"
#include "script/script_sandbox.h"
#include "script/script_watchdog.h"
#include "script/source_chunks.h"

int ScriptErrorCount = 0;

namespace {

constexpr const char* kModule = "script\\LuaScript";

// Looks the global up inside the protected call, so that a metatable on the globals
// table that raises an error is reported instead of ending the program.
int GetGlobal(lua_State* L) {
  lua_gettable(L, LUA_GLOBALSINDEX);
  return 1;
}

void PushValue(lua_State* L, const ScriptValue& v) {
  switch (v.type) {
    case ScriptValue::Boolean: lua_pushboolean(L, v.value.boolean); break;
    case ScriptValue::Number: lua_pushnumber(L, v.value.number); break;
    case ScriptValue::String: lua_pushstring(L, v.text.c_str()); break;
    default: lua_pushnil(L); break;
  }
}

// Tests the exact type, so the string "5" stays a string, which lua_isnumber would take for a
// number. Tables, functions and the like become a default ScriptValue.
ScriptValue ToValue(lua_State* L, int index) {
  switch (lua_type(L, index)) {
    case LUA_TBOOLEAN: return ScriptValue::FromBool(lua_toboolean(L, index) != 0);
    case LUA_TNUMBER: return ScriptValue::FromNumber(lua_tonumber(L, index));
    case LUA_TSTRING: return ScriptValue(lua_tostring(L, index));
    default: return ScriptValue();
  }
}

}  // namespace

bool LuaScript::Create() {
  ScriptErrorCount = 0;
  Close();
  lua_State* L = NewCappedScriptState();
  if (!L) return false;
  state_ = L;
  luaL_openlibs(L);
  SandboxScriptState(L);
  WatchScriptState(L);
  handler_ = LuaTraceback;
  // Must follow luaL_openlibs, whose base library sets its own print.
  lua_pushcfunction(L, LuaLogPrinter);
  lua_setfield(L, LUA_GLOBALSINDEX, "print");
  lua_atpanic(L, LuaLogPanic);
  OpenBit32Library(L);
  lua_pushcfunction(L, LuaCoroutineResume);
  lua_setfield(L, LUA_GLOBALSINDEX, "coroutine_resume");
  OpenEngineWaitResume(L);
  RegisterScriptApi(L);
  LimitBindingRuntime(L);
  LockReachableMetatables(L);
  // An error counted during set-up gives false but leaves the state open until Close or the next
  // Create.
  return ScriptErrorCount == 0;
}

// May be called with no state open. The watch and the engine waits are ended while the state they
// refer to still exists.
void LuaScript::Close() {
  if (state_) {
    UnwatchScriptState(state_);
    DropEngineWaits(state_);
    CloseCappedScriptState(state_);
  }
  state_ = nullptr;
  handler_ = nullptr;
}

// Results are appended, not assigned. A failed call appends none, but one that ran while a nested
// error was counted returns false with its results already appended.
bool LuaScript::CallFunction(const char* name, ScriptValues* results, int count,
                             const ScriptValues* arguments) {
  ScriptErrorCount = 0;
  char context[300];
  std::snprintf(context, sizeof context, "calling function<%s>", name ? name : "");
  lua_State* L = state_;
  const int nargs = arguments ? static_cast<int>(arguments->size()) : 0;
  if (!L || !name || count < 0 || !lua_checkstack(L, nargs + count + 4)) {
    LogPrint("%s : %s : %s", kModule, context, L ? "the call cannot be made." : "no script state.");
    ++ScriptErrorCount;
    return false;
  }
  const int top = lua_gettop(L);
  // With top 0 the handler lies at 1, the function at 2 and the arguments from 3. The call puts
  // its results in place of function and arguments, so they are read from top + 2.
  lua_pushcfunction(L, handler_);
  lua_pushcfunction(L, GetGlobal);
  lua_pushstring(L, name);
  int status = lua_pcall(L, 1, 1, top + 1);
  // A table with a __call metamethod is refused here too.
  if (status == 0 && !lua_isfunction(L, -1)) {
    LogPrint("%s : %s : %s", kModule, context, "the function not found.");
    ++ScriptErrorCount;
    lua_settop(L, top);
    return false;
  }
  if (status == 0) {
    if (arguments)
      for (const ScriptValue& v : *arguments) PushValue(L, v);
    status = WatchedPcall(L, nargs, count, top + 1);
  }
  if (status != 0) {
    ReportScriptError(L, status, context);
  } else if (results) {
    for (int i = 0; i < count; ++i) results->push_back(ToValue(L, top + 2 + i));
  }
  lua_settop(L, top);
  return status == 0 && ScriptErrorCount == 0;
}

bool LuaScript::CallHook(const char* name, const ScriptValues* arguments) {
  if (CallFunction(name, nullptr, 0, arguments)) return true;
  lua_State* L = state_;
  if (!L || !name) return false;
  // A raw read: no metamethod of the globals table runs outside a protected call.
  lua_pushstring(L, name);
  lua_rawget(L, LUA_GLOBALSINDEX);
  const bool missing = !lua_isfunction(L, -1);
  lua_pop(L, 1);
  // CallFunction left the count at 1 for the missing function. A hook that exists but failed keeps
  // its count, so the caller can tell the two apart.
  if (missing) ScriptErrorCount = 0;
  return false;
}

bool LuaScript::DoBuffer(const char* data, std::size_t size, const char* chunk_name) {
  ScriptErrorCount = 0;
  lua_State* L = state_;
  if (!L || !lua_checkstack(L, 2)) {
    LogPrint("%s : %s : %s", kModule, "loading buffer", L ? "the call cannot be made." : "no script state.");
    ++ScriptErrorCount;
    return false;
  }
  const int top = lua_gettop(L);
  lua_pushcfunction(L, handler_);
  int status = LoadSourceBuffer(L, data, size, chunk_name);
  if (status != 0) {
    ReportScriptError(L, status, "loading buffer");
    lua_settop(L, top);
    return false;
  }
  // No results are asked for, so whatever the chunk returns is dropped.
  status = WatchedPcall(L, 0, 0, top + 1);
  if (status != 0) ReportScriptError(L, status, "executing buffer");
  lua_settop(L, top);
  return status == 0 && ScriptErrorCount == 0;
}
