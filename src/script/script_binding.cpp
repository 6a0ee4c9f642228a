#include "script/script_binding.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "core/log.h"

namespace script_binding {

int TruncateToInt32(double value) {
  // The range test is false for NaN as well.
  if (!(value > -2147483649.0 && value < 2147483648.0)) return std::numeric_limits<std::int32_t>::min();
  return static_cast<int>(value);
}

int SaturateToInt32(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (value <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<int>(value);
}

namespace {

// Pushes the binding runtime's table of owned objects (light user data -> metatable).
void PushOwnedTable(lua_State* L) {
  lua_pushliteral(L, "tolua_gc");
  lua_rawget(L, LUA_REGISTRYINDEX);
}

}  // namespace

void* OwnedBox(lua_State* L, int index, const char* type) {
  if (index < 0 && index > LUA_REGISTRYINDEX) index = lua_gettop(L) + index + 1;
  if (lua_type(L, index) != LUA_TUSERDATA || lua_objlen(L, index) != sizeof(void*)) return nullptr;
  if (!lua_checkstack(L, 4)) return nullptr;
  void* object = *static_cast<void**>(lua_touserdata(L, index));
  if (!object || !lua_getmetatable(L, index)) return nullptr;
  const int meta = lua_gettop(L);
  luaL_getmetatable(L, type);
  bool owned = lua_rawequal(L, meta, -1) != 0;
  if (owned) {
    PushOwnedTable(L);
    owned = lua_istable(L, -1);
    if (owned) {
      lua_pushlightuserdata(L, object);
      lua_rawget(L, -2);
      owned = lua_rawequal(L, meta, -1) != 0;
    }
  }
  lua_settop(L, meta - 1);
  return owned ? object : nullptr;
}

bool DisownBox(lua_State* L, int index, const char* type) {
  void* object = OwnedBox(L, index, type);
  if (!object) return false;
  PushOwnedTable(L);
  lua_pushlightuserdata(L, object);
  lua_pushnil(L);
  lua_rawset(L, -3);
  lua_pop(L, 1);
  return true;
}

int RaiseArgumentError(lua_State* L, const char* message, const tolua_Error& e) {
  if (message[0] == '#' && message[1] == 'f') message += 2;
  // The runtime's name of what was given (pushed): a user type's own name, "[no object]" for
  // nothing there, which Lua's checks call "no value".
  const char* given = lua_type(L, e.index) == LUA_TNONE ? "no value" : tolua_typename(L, e.index);
  return luaL_error(L, "%s bad argument #%d (%s%s expected, got %s)", message, e.index, e.array ? "array of " : "",
                    e.type, given);
}

void LogBindingException(const char* name, const char* what) {
  LogPrint("%s: error: %s", name, what ? what : "unknown exception.");
}

}  // namespace script_binding
