// string.rep for scripts. Lua 5.1's own appends the string `n` times in C, where no hook runs:
// an empty string repeated 2^31 - 1 times held a frame for seconds with nothing to show for it,
// and a result past the script's memory cap is only refused once the cap is reached. This one
// answers "" at once for an empty string or a count of 0 or less, refuses a result larger than
// the state may hold before it starts, and otherwise builds the same string with the same
// argument checks.
#pragma once

#include <lua.hpp>

int CheckedRep(lua_State* state);

// Sets string.rep (the strings' method too) of the state to CheckedRep.
void ReplaceRep(lua_State* state);
