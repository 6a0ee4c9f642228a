/*
 * Answers a range of a table's elements as separate results, with bounds and index in 64 bits so
 * that a last index of INT_MAX still ends the loop.
 */
#include "script/checked_unpack.h"

#include <climits>
#include <cstdint>

int CheckedUnpack(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  const std::int64_t first = luaL_optint(L, 2, 1);
  const std::int64_t last = luaL_opt(L, luaL_checkint, 3, static_cast<int>(lua_objlen(L, 1)));
  if (first > last) return 0;
  // For -2^31 .. 2^31 - 1 this is 2^32, which a cast to int would make 0.
  const std::int64_t count = last - first + 1;
  if (count > INT_MAX || !lua_checkstack(L, static_cast<int>(count)))
    return luaL_error(L, "too many results to unpack");
  for (std::int64_t i = first; i <= last; ++i) lua_rawgeti(L, 1, static_cast<int>(i));
  return static_cast<int>(count);
}

void ReplaceUnpack(lua_State* L) {
  lua_pushcfunction(L, CheckedUnpack);
  lua_setfield(L, LUA_GLOBALSINDEX, "unpack");
}
