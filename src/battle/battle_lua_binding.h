// The battle framework's globals in a script state: the function "user_data" that hands
// the party record to scripts, bound once per state.
#pragma once

#include <lua.hpp>

namespace _velmora {

// Binds the globals under the key "_velmora::bind_to_global_for_lua" through
// velmora::lua::call_once_per_state; a state that has them already is left alone.
void bind_to_global_for_lua(lua_State* state);

}  // namespace _velmora
