#include "script/log_printer.h"

#include "core/log.h"

int LuaLogPrinter(lua_State* L) {
  const int n = lua_gettop(L);
  lua_getfield(L, LUA_GLOBALSINDEX, "tostring");
  const int tostring = lua_gettop(L);
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  for (int i = 1; i <= n; ++i) {
    if (i > 1) luaL_addchar(&b, '\t');
    lua_pushvalue(L, tostring);
    lua_pushvalue(L, i);
    lua_call(L, 1, 1);
    if (lua_isstring(L, -1))
      luaL_addvalue(&b);
    else
      lua_pop(L, 1);
  }
  luaL_addstring(&b, "\r\n");
  luaL_pushresult(&b);
  LogWrite(lua_tostring(L, -1));
  return 0;
}

int LuaLogPanic(lua_State* L) {
  static bool panicking = false;
  if (panicking) return 0;
  panicking = true;
  LuaLogPrinter(L);
  panicking = false;
  return 0;
}
