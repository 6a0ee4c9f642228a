// "print" for scripts: its arguments go to the program's log instead of standard output.
#pragma once

#include <lua.hpp>

// The global "print": tostring of each argument, tab-separated, ended by CR LF, written
// to the log whether or not logging is switched on. A zero byte is written as "\0".
int LuaLogPrinter(lua_State* state);

// The state's panic function: writes the stack's values like "print" before Lua ends the
// process; an error raised while it writes is not followed again.
int LuaLogPanic(lua_State* state);
