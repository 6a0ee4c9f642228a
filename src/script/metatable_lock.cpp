#include "script/metatable_lock.h"

#include <string_view>

namespace {

int Absolute(lua_State* L, int index) {
  return index < 0 && index > LUA_REGISTRYINDEX ? lua_gettop(L) + index + 1 : index;
}

// Pushes the raw field `name` of the table at `index`.
void RawField(lua_State* L, int index, const char* name) {
  lua_pushstring(L, name);
  lua_rawget(L, index);
}

// __newindex of a proxy's metatable view (upvalue 1: the real metatable): every field but the
// finalizer and the lock goes through. Clearing "__metatable" would hand the real metatable
// out, and a finalizer could then be set on it.
int GuardedProxySet(lua_State* L) {
  if (lua_type(L, 2) == LUA_TSTRING) {
    const std::string_view key = lua_tostring(L, 2);
    if (key == "__gc") return luaL_error(L, "__gc cannot be set by a script");
    if (key == "__metatable") return luaL_error(L, "__metatable of a proxy cannot be set by a script");
  }
  lua_settop(L, 3);
  lua_rawset(L, lua_upvalueindex(1));
  return 0;
}

// Upvalue 1: Lua's own newproxy.
int GuardedNewproxy(lua_State* L) {
  const bool fresh = lua_type(L, 1) == LUA_TBOOLEAN && lua_toboolean(L, 1);
  lua_settop(L, 1);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, 1, 1);
  if (fresh && lua_getmetatable(L, -1)) {
    const int meta = lua_gettop(L);
    lua_newtable(L);  // what getmetatable answers: reads and writes reach the real one
    lua_newtable(L);
    lua_pushvalue(L, meta);
    lua_setfield(L, -2, "__index");
    lua_pushvalue(L, meta);
    lua_pushcclosure(L, GuardedProxySet, 1);
    lua_setfield(L, -2, "__newindex");
    lua_pushboolean(L, 0);
    lua_setfield(L, -2, "__metatable");
    lua_setmetatable(L, -2);
    lua_pushstring(L, "__metatable");
    lua_insert(L, -2);
    lua_rawset(L, meta);
    lua_pop(L, 1);
  }
  return 1;
}

}  // namespace

void LockMetatable(lua_State* L, int index) {
  const int meta = Absolute(L, index);
  if (!lua_istable(L, meta)) return;
  RawField(L, meta, "__metatable");
  const bool locked = !lua_isnil(L, -1);
  lua_pop(L, 1);
  if (locked) return;
  lua_newtable(L);
  const int view = lua_gettop(L);
  lua_pushnil(L);
  while (lua_next(L, meta)) {
    if (lua_rawequal(L, -1, meta)) {
      lua_pop(L, 1);
      lua_pushvalue(L, view);
    }
    lua_pushvalue(L, -2);
    lua_insert(L, -2);
    lua_rawset(L, view);
  }
  // A class of the binding runtime has a metatable of its own, whose events serve the class's
  // static members: the copy answers through the same events.
  if (lua_getmetatable(L, meta)) lua_setmetatable(L, view);
  RawField(L, meta, "__index");
  const bool indexesItself = lua_rawequal(L, -1, meta);
  lua_pop(L, 1);
  if (indexesItself) {
    lua_pushstring(L, "__index");
    lua_pushvalue(L, view);
    lua_rawset(L, meta);
  }
  lua_pushstring(L, "__metatable");
  lua_pushvalue(L, view);
  lua_rawset(L, meta);
  lua_settop(L, view - 1);
}

void LockReachableMetatables(lua_State* L) {
  const int top = lua_gettop(L);
  lua_pushliteral(L, "");
  if (lua_getmetatable(L, -1)) LockMetatable(L, -1);
  lua_settop(L, top);

  // Metatable -> its copy, for the globals below.
  lua_newtable(L);
  const int views = lua_gettop(L);
  lua_pushnil(L);
  while (lua_next(L, LUA_REGISTRYINDEX)) {
    if (lua_type(L, -2) == LUA_TSTRING && lua_istable(L, -1)) {
      const int meta = lua_gettop(L);
      RawField(L, meta, "__gc");
      const bool finalizes = !lua_isnil(L, -1);
      lua_pop(L, 1);
      if (finalizes) {
        LockMetatable(L, meta);
        lua_pushvalue(L, meta);
        RawField(L, meta, "__metatable");
        lua_rawset(L, views);
      }
    }
    lua_pop(L, 1);
  }
  // The binding runtime also stores each class's metatable as a global of the class's name.
  lua_newtable(L);
  const int replaced = lua_gettop(L);
  lua_pushnil(L);
  while (lua_next(L, LUA_GLOBALSINDEX)) {
    lua_rawget(L, views);  // the value's copy, or nil
    if (!lua_isnil(L, -1)) {
      lua_pushvalue(L, -2);
      lua_insert(L, -2);
      lua_rawset(L, replaced);
    } else {
      lua_pop(L, 1);
    }
  }
  lua_pushnil(L);
  while (lua_next(L, replaced)) {
    lua_pushvalue(L, -2);
    lua_insert(L, -2);
    lua_rawset(L, LUA_GLOBALSINDEX);
  }
  lua_settop(L, top);
}

void GuardNewproxy(lua_State* L) {
  lua_getfield(L, LUA_GLOBALSINDEX, "newproxy");
  if (!lua_isfunction(L, -1)) {
    lua_pop(L, 1);
    return;
  }
  lua_pushcclosure(L, GuardedNewproxy, 1);
  lua_setfield(L, LUA_GLOBALSINDEX, "newproxy");
}
