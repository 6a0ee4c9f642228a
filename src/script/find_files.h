// "_find_file" and "_find_dir": the names of the files or folders that a wildcard pattern
// matches under the program's folder. Patterns that would leave that folder list nothing.
#pragma once

#include <lua.hpp>

void RegisterFindFunctions(lua_State* state);
