// "coroutine_resume": resumes a coroutine like coroutine.resume, and when the coroutine
// fails, answers false with the message and the coroutine's own call stack as it stood at
// the error (the error text of a script report).
#pragma once

#include <lua.hpp>

int LuaCoroutineResume(lua_State* state);

// coroutine.resume as Lua's own (a failure answers false with the error value itself), and
// like "coroutine_resume" it lets a coroutine that waits in an engine call wait on.
int LuaCoroutineResumePlain(lua_State* state);

// The coroutine's status seen from `caller`: "running", "suspended", "normal" or "dead".
const char* CoroutineStatusName(lua_State* caller, lua_State* co);
