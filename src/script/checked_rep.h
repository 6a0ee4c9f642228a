// string.rep for scripts. Lua 5.1's own adds the text a byte at a time, `n` times over, in one
// C loop where no hook runs: string.rep('', 2^31 - 1) ran seconds for an empty answer, and a
// result too big for the script's memory was found so only after seconds of copying. This one
// answers an empty text or a count below 1 at once, refuses a result past the cap before any
// copy (as any allocation past it is, once a full collection has given back what only garbage
// held), and fills the result by doubling, with a look at the watchdog between two doublings.
// The result counts once against the cap, as the string it becomes. Its arguments, results
// and messages are the standard one's.
#pragma once

#include <lua.hpp>

int CheckedRep(lua_State* state);

// Sets string.rep of the state to CheckedRep (the strings' methods share the table).
void ReplaceRep(lua_State* state);
