#include "script/binding_runtime_limits.h"

#include <cstring>

namespace {

// How many arguments each event of the runtime reads. Its events address their arguments
// relative to the top of the stack (the globals' __index reads its table at -3 once it has
// pushed a key), so a call with fewer or more arguments reads a slot below the call or the
// wrong value: every call is cut or padded with nils to exactly this count, which is the
// count Lua itself calls the event with. The call event hands all its arguments on (-1).
struct EventArity {
  const char* name;
  int arguments;
};
constexpr EventArity kEventArities[] = {
    {"__index", 2}, {"__newindex", 3}, {"__gc", 1},     {"__call", -1},   {"__add", 2},
    {"__sub", 2},   {"__mul", 2},      {"__div", 2},    {"__mod", 2},     {"__pow", 2},
    {"__unm", 2},   {"__concat", 2},   {"__len", 2},    {"__lt", 2},      {"__le", 2},
    {"__eq", 2},    {"__tostring", 1},
};
constexpr int kUnknownEvent = -2;

int ArityOf(const char* event) {
  for (const EventArity& e : kEventArities)
    if (std::strcmp(e.name, event) == 0) return e.arguments;
  return kUnknownEvent;
}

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

// Upvalue 1: the runtime's event; upvalue 2: the EventArgument; upvalue 3: the event's
// argument count (kEventArities).
int GuardedEvent(lua_State* L) {
  const auto kind = static_cast<EventArgument>(lua_tointeger(L, lua_upvalueindex(2)));
  const int arguments = static_cast<int>(lua_tointeger(L, lua_upvalueindex(3)));
  const bool table = lua_type(L, 1) == LUA_TTABLE;
  const bool box = !table && IsRuntimeBox(L, 1);
  const bool taken = kind == kBox ? box : kind == kTable ? table : box || table;
  if (!taken) return luaL_error(L, "an engine object's event called with %s", luaL_typename(L, 1));
  if (arguments >= 0) lua_settop(L, arguments);
  // A set event stores what no variable takes as a plain field: a key that no table holds (nil,
  // NaN) is refused here, where the message names the script's line.
  const bool nanKey = lua_type(L, 2) == LUA_TNUMBER && lua_tonumber(L, 2) != lua_tonumber(L, 2);
  if (arguments == 3 && (lua_isnil(L, 2) || nanKey))
    return luaL_error(L, "an engine object's event called with a %s key", nanKey ? "NaN" : "nil");
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
  return lua_gettop(L);
}

// Upvalue 1: the event's name. An event whose arguments are not known is out of reach.
int RefusedEvent(lua_State* L) {
  return luaL_error(L, "the engine's event %s is not for scripts", lua_tostring(L, lua_upvalueindex(1)));
}

// Wraps every C function among the events ("__" fields) of the table at `meta`.
void GuardEvents(lua_State* L, int meta, EventArgument kind) {
  lua_pushnil(L);
  while (lua_next(L, meta)) {
    const char* key = lua_type(L, -2) == LUA_TSTRING ? lua_tostring(L, -2) : nullptr;
    if (key && std::strncmp(key, "__", 2) == 0 && lua_iscfunction(L, -1)) {
      const int arguments = ArityOf(key);
      if (arguments == kUnknownEvent) {
        lua_pop(L, 1);
        lua_pushvalue(L, -1);
        lua_pushcclosure(L, RefusedEvent, 1);
      } else {
        lua_pushinteger(L, std::strcmp(key, "__gc") == 0 ? kBox : kind);
        lua_pushinteger(L, arguments);
        lua_pushcclosure(L, GuardedEvent, 3);
      }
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
