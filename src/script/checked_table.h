// table.insert, table.remove and table.sort for scripts. Lua 5.1's own move and compare in C,
// where the watchdog's hooks never run: table.insert(t, -2^31, v) moves 2^31 values in one
// call, a table whose length border lies far out (t[1], t[2], t[4] ... t[2^29]) makes every
// insert or remove at its front as long, and a sort with Lua's own order over millions of
// values calls no Lua function at all. These do the same work with a look at the watchdog
// every few thousand moves or comparisons, so a call that runs past the limit (or a quit) stops
// the script at its line like any other.
//
// Otherwise they behave as the standard ones: the same argument conversions, results, order
// of comparisons and messages ("wrong number of arguments to 'insert'", "invalid order
// function for sorting") for every position, below 1 and past the end included.
#pragma once

#include <lua.hpp>

int CheckedInsert(lua_State* state);
int CheckedRemove(lua_State* state);
int CheckedSort(lua_State* state);

// Sets insert, remove and sort of the state's table library to the functions above.
void ReplaceTableFunctions(lua_State* state);
