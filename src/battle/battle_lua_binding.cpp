#include "battle/battle_lua_binding.h"

#include "script/lua_state_helpers.h"

namespace {

// "user_data": the live party record as user data. The party record belongs to the game
// data, which is not built yet, so there is none and the answer is nil.
int UserData(lua_State* L) {
  lua_settop(L, 0);
  lua_pushnil(L);
  return lua_gettop(L);
}

void BindGlobals(lua_State* L) {
  lua_pushcfunction(L, UserData);
  lua_setfield(L, LUA_GLOBALSINDEX, "user_data");
}

}  // namespace

namespace _velmora {

void bind_to_global_for_lua(lua_State* state) {
  velmora::lua::call_once_per_state(state, "_velmora::bind_to_global_for_lua", BindGlobals);
}

}  // namespace _velmora
