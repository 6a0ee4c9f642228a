// unpack for scripts. Lua 5.1's own counts the results as `last - first + 1` in an int and
// takes a count of 0 or less for an overflow; the compiler may drop that test, since signed
// overflow cannot happen in C, and a range such as -2^31 .. 2^31 - 1 then pushes values past
// the end of the stack. This one counts in 64 bits and otherwise behaves as the standard one:
// the same argument conversions and messages, and "too many results to unpack" for a range
// the stack cannot take.
#pragma once

#include <lua.hpp>

int CheckedUnpack(lua_State* state);

// Sets the global "unpack" of the state to CheckedUnpack.
void ReplaceUnpack(lua_State* state);
