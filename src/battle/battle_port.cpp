#include "battle/battle_port.h"

#include <lua.hpp>

#include "gamedata/user_data_store.h"
#include "script/script_stack.h"
#include "script/script_system.h"

namespace velmora::battle {

void release_running_battle() {
  if (ScriptStack* stack = GetScriptStack())
    if (lua_State* L = stack->lua.State()) lua_gc(L, LUA_GCCOLLECT, 0);
  reset_user_data();
}

void takeover_user_data() { clear_players_exist(); }

}  // namespace velmora::battle
