// The 32-bit bit-operation library every script state gets as the global "bit32".
#pragma once

#include <lua.hpp>

void OpenBit32Library(lua_State* state);
