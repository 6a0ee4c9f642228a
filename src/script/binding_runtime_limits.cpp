#include "script/binding_runtime_limits.h"

#include <cstring>

namespace {

// What a guarded event takes as its first argument.
enum EventArgument {
  kBoxOrTable,  // a class's events: a box or a class table
  kBox,         // a class's finalizer
  kTable,       // the globals' events
};

// A box of the runtime: a pointer-sized full user data whose metatable the runtime registered
// (the registry names it).
bool IsRuntimeBox(lua_State* L, int index) {
  if (lua_type(L, index) != LUA_TUSERDATA || lua_objlen(L, index) != sizeof(void*)) return false;
  if (!lua_getmetatable(L, index)) return false;
  lua_rawget(L, LUA_REGISTRYINDEX);
  const bool named = lua_type(L, -1) == LUA_TSTRING;
  lua_pop(L, 1);
  return named;
}

// Upvalue 1: the runtime's event; upvalue 2: the EventArgument.
int GuardedEvent(lua_State* L) {
  const auto kind = static_cast<EventArgument>(lua_tointeger(L, lua_upvalueindex(2)));
  const bool table = lua_type(L, 1) == LUA_TTABLE;
  const bool box = !table && IsRuntimeBox(L, 1);
  const bool taken = kind == kBox ? box : kind == kTable ? table : box || table;
  if (!taken) return luaL_error(L, "an engine object's event called with %s", luaL_typename(L, 1));
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
  return lua_gettop(L);
}

// Wraps every C function among the events ("__" fields) of the table at `meta`.
void GuardEvents(lua_State* L, int meta, EventArgument kind) {
  lua_pushnil(L);
  while (lua_next(L, meta)) {
    const char* key = lua_type(L, -2) == LUA_TSTRING ? lua_tostring(L, -2) : nullptr;
    if (key && std::strncmp(key, "__", 2) == 0 && lua_iscfunction(L, -1)) {
      lua_pushinteger(L, std::strcmp(key, "__gc") == 0 ? kBox : kind);
      lua_pushcclosure(L, GuardedEvent, 2);
      lua_pushvalue(L, -2);
      lua_insert(L, -2);
      lua_rawset(L, meta);  // an existing field: the traversal goes on
    } else {
      lua_pop(L, 1);
    }
  }
}

}  // namespace

void LimitBindingRuntime(lua_State* L) {
  const int top = lua_gettop(L);
  lua_pushnil(L);
  lua_setfield(L, LUA_GLOBALSINDEX, "tolua");
  lua_getfield(L, LUA_GLOBALSINDEX, "package");
  if (lua_istable(L, -1)) {
    lua_getfield(L, -1, "loaded");
    if (lua_istable(L, -1)) {
      lua_pushnil(L);
      lua_setfield(L, -2, "tolua");
    }
  }
  lua_settop(L, top);

  // The runtime names each metatable of its own in the registry (metatable -> name).
  lua_pushnil(L);
  while (lua_next(L, LUA_REGISTRYINDEX)) {
    if (lua_istable(L, -2) && lua_type(L, -1) == LUA_TSTRING) GuardEvents(L, lua_gettop(L) - 1, kBoxOrTable);
    lua_pop(L, 1);
  }
  if (lua_getmetatable(L, LUA_GLOBALSINDEX)) GuardEvents(L, lua_gettop(L), kTable);
  lua_settop(L, top);
}
