// What a failed script leaves behind: one log line naming the kind of failure, what the
// engine was doing, the Lua message and a dump of the Lua call stack.
#pragma once

#include <string>
#include <string_view>

#include <lua.hpp>

// Logs the error value on top of the stack as "script\LuaScript : <context> : <kind> :
// <message>" and raises ScriptErrorCount by one.
void ReportScriptError(lua_State* state, int status, const char* context);
// The "<kind> : <message>" of the latest ReportScriptError (empty before any), so that a start
// that cannot load its script names the file and line at fault.
const std::string& LastScriptError();

// The kind text for a Lua status ("SCRIPT RUNTIME ERROR" …); empty for other statuses.
const char* ScriptErrorKind(int status);

// The message handler of every protected call: replaces the error value by the text of
// BuildScriptErrorText(state, nullptr).
int LuaTraceback(lua_State* state);

// The message on top of `state` (or "unknown error"), then "Lua call stack" and the call
// stack of `thread` (of `state` when null), each part ended by CR LF. A message Lua does not
// place itself (an error value that is no text, a memory error: `status` LUA_ERRMEM) begins
// with the chunk and line of the innermost Lua function of `thread`.
std::string BuildScriptErrorText(lua_State* state, lua_State* thread, int status = LUA_ERRRUN);

// Every "/\" and every remaining "/" becomes one "\"; double-byte characters are kept.
std::string MakeSeparatorsUniform(std::string_view text);
