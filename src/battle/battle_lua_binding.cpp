#include "battle/battle_lua_binding.h"

#include "gamedata/user_data_store.h"
#include "script/lua_state_helpers.h"

namespace {

// "user_data": the live party record (made when none lives) as a script object.
int UserData(lua_State* L) {
  lua_settop(L, 0);
  velmora::get_user_data()->push(L);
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
