/*
 * Looks up a global under protection, leaves it at base + 1 for the caller to push arguments
 * above, then calls it once under the watchdog, `base` turning -1 so that a second finish or pcall
 * answers failure.
 */
#include "script/lua_call.h"

#include "script/script_system.h"
#include "script/script_watchdog.h"

namespace velmora::lua {

namespace {

// A metamethod on the globals table may raise; the lookup runs protected for that.
int GetGlobal(lua_State* L) {
  lua_gettable(L, LUA_GLOBALSINDEX);
  return 1;
}

void PushGlobal(lua_State* L, const char* name) {
  lua_pushcfunction(L, GetGlobal);
  lua_pushstring(L, name ? name : "");
  if (lua_pcall(L, 1, 1, 0) != 0) {
    lua_pop(L, 1);
    lua_pushnil(L);
  }
}

lua_CFunction HostHandler() {
  ScriptStack* stack = GetScriptStack();
  return stack ? stack->lua.Handler() : nullptr;
}

}  // namespace

void call_t::push_global(const char* name) { PushGlobal(state, name); }

void call_t::push_global_from(lua_State* thread, const char* name) {
  if (thread == state) return PushGlobal(state, name);
  // LUA_GLOBALSINDEX means the globals of the thread it is used on, so the lookup has to run on
  // `thread` itself.
  PushGlobal(thread, name);
  lua_xmove(thread, state, 1);
}

call_result_t call_t::finish(bool optional) {
  if (base >= 0 && optional && lua_gettop(state) > base && lua_isnil(state, base + 1)) {
    const int at = base;
    base = -1;
    lua_settop(state, at);
    return {state, at, 0, true};
  }
  return pcall();
}

call_result_t call_t::pcall() {
  lua_State* L = state;
  if (base < 0 || lua_gettop(L) < base) return {L, lua_gettop(L), 0, false};  // made already
  const int at = base;
  base = -1;
  if (!lua_checkstack(L, 2)) return {L, at, 0, false};
  // With no function pushed, nil takes its place and the call fails as an ordinary Lua error.
  if (lua_gettop(L) == at) lua_pushnil(L);
  const lua_CFunction handler = HostHandler();
  if (handler) {
    lua_pushcfunction(L, handler);
    lua_insert(L, at + 1);
  }
  // With base 3, a function and two arguments the top is 6, or 7 with the handler: 7 - 3 - 2 = 2.
  const int nargs = lua_gettop(L) - at - (handler ? 2 : 1);
  const int status = WatchedPcall(L, nargs, LUA_MULTRET, handler ? at + 1 : 0);
  if (handler) lua_remove(L, at + 1);
  return {L, at, lua_gettop(L) - at, status == 0};
}

}  // namespace velmora::lua
