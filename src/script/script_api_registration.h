// The registration of the script API (the generated binding package and the families
// beside it) into a fresh Lua state.
#pragma once

#include <lua.hpp>

void RegisterScriptApi(lua_State* state);
