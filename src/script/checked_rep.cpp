#include "script/checked_rep.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "script/script_watchdog.h"

int CheckedRep(lua_State* L) {
  std::size_t length = 0;
  const char* text = luaL_checklstring(L, 1, &length);
  const int n = luaL_checkint(L, 2);
  if (n <= 0 || length == 0) {
    lua_pushliteral(L, "");
    return 1;
  }
  const auto count = static_cast<std::size_t>(n);
  if (length > SIZE_MAX / count) return luaL_error(L, "not enough memory");
  const std::size_t total = length * count;
  // The block is the script's (a refusal past the cap raises here); the text stays alive at 1.
  char* out = static_cast<char*>(lua_newuserdata(L, total));
  std::memcpy(out, text, length);
  for (std::size_t filled = length; filled < total;) {
    const std::size_t piece = std::min(filled, total - filled);
    std::memcpy(out + filled, out, piece);
    filled += piece;
    CheckScriptTime(L);
  }
  lua_pushlstring(L, out, total);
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
