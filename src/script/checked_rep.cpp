#include "script/checked_rep.h"

#include <cstddef>
#include <cstdint>

#include "script/script_memory.h"

int CheckedRep(lua_State* L) {
  std::size_t length = 0;
  const char* s = luaL_checklstring(L, 1, &length);
  const int n = luaL_checkint(L, 2);
  if (n <= 0 || length == 0) {
    lua_pushliteral(L, "");
    return 1;
  }
  const std::uint64_t bytes = static_cast<std::uint64_t>(length) * static_cast<std::uint64_t>(n);
  if (bytes > ScriptMemoryLimit())
    return luaL_error(L, "string.rep: a result of %f bytes is more than a script may hold", static_cast<double>(bytes));
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  for (int i = 0; i < n; ++i) luaL_addlstring(&b, s, length);
  luaL_pushresult(&b);
  return 1;
}

void ReplaceRep(lua_State* L) {
  lua_getfield(L, LUA_GLOBALSINDEX, "string");
  if (lua_istable(L, -1)) {
    lua_pushcfunction(L, CheckedRep);
    lua_setfield(L, -2, "rep");
  }
  lua_pop(L, 1);
}
