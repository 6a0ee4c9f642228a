// What scripts get of the binding runtime (the library behind the script API's checks, classes
// and variables): its classes and variables, and nothing that reads, writes or frees memory
// outside Lua. Its own module ("tolua") casts any user data (an io file among them) to an
// engine type, hands objects to the collector or takes them back, and reads or replaces a user
// data's environment: it is taken out of the globals. The events of its metatables (reached by
// indexing a box, a class or getmetatable(_G)) read their first argument as the runtime's box or
// table without a check, and find the others by their distance from the top of the stack: each
// is wrapped so that it takes only what the runtime made, with exactly the arguments it reads.
#pragma once

#include <lua.hpp>

// Run once the script API is registered, before the metatables are locked.
void LimitBindingRuntime(lua_State* state);
