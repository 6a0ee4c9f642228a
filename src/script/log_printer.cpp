#include "script/log_printer.h"

#include <cstring>

#include "core/log.h"

int LuaLogPrinter(lua_State* L) {
  const int n = lua_gettop(L);
  lua_getfield(L, LUA_GLOBALSINDEX, "tostring");
  const int tostring = lua_gettop(L);
  // A script may have replaced its thread's globals (setfenv(0, t)) or tostring itself: the
  // failure then names the script's line, as an error of Lua's own does.
  if (!lua_isfunction(L, tostring)) {
    if (!luaL_getmetafield(L, tostring, "__call"))
      return luaL_error(L, "print: the global 'tostring' is %s, not a function", luaL_typename(L, tostring));
    lua_pop(L, 1);
  }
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
  luaL_pushresult(&b);
  // The log takes text up to a zero byte: a zero inside the line is written as "\0", so that
  // the line is logged whole and ends with its own line end.
  std::size_t size = 0;
  const char* text = lua_tolstring(L, -1, &size);
  luaL_buffinit(L, &b);
  for (const char* end = text + size; text < end;) {
    const char* zero = static_cast<const char*>(std::memchr(text, 0, end - text));
    const char* stop = zero ? zero : end;
    luaL_addlstring(&b, text, stop - text);
    if (zero) luaL_addstring(&b, "\\0");
    text = zero ? zero + 1 : end;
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
