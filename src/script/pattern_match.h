// string.find, string.match, string.gmatch and string.gsub with Lua 5.1's patterns, matched
// under the script watchdog: a pattern that backtracks without end (string.find(("a"):rep(40),
// ("a*"):rep(40) .. "b")) is stopped like a script that never waits, and a quit request stops
// it at once. Recursion is capped, so a long pattern fails with "pattern too complex" instead
// of overflowing the stack. The results are those of Lua 5.1's string library.
#pragma once

#include <lua.hpp>

// Replaces the four functions in the state's string table (the strings' metatable shares it).
void OpenWatchedPatterns(lua_State* state);
