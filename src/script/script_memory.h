// The script state's memory: every block Lua takes is counted, and past the cap an allocation
// is refused, which Lua raises as a "not enough memory" error in the script that asked. The
// game goes on; only the script's call fails.
#pragma once

#include <cstddef>
#include <string>

#include <lua.hpp>

// A new state whose blocks are counted against the cap (null when none could be made).
lua_State* NewCappedScriptState();
// Closes a state of NewCappedScriptState and frees its counter.
void CloseCappedScriptState(lua_State* state);

// Bytes a state may hold (512 MiB unless changed); a change applies to every state at once.
std::size_t ScriptMemoryLimit();
void SetScriptMemoryLimit(std::size_t bytes);
// Bytes the state holds now.
std::size_t ScriptMemoryUsed(lua_State* state);
// Bytes the state may still take (all there are for a state whose blocks are not counted).
std::size_t ScriptMemoryRoom(lua_State* state);

// "<chunk>:<line>: " where the latest refusal struck (the innermost Lua function of the
// coroutine running then, or of the main thread), emptied by the taking; empty when none. A
// memory error leaves no call level to place it by once it has unwound.
std::string TakeScriptMemoryErrorPlace(lua_State* state);
// The engine's resume names the coroutine it runs (null: the main thread) and gets the one
// named before, to name again after.
lua_State* SetRunningScriptCoroutine(lua_State* coroutine);
// While the engine answers a coroutine that ran out of memory in the thread that resumed it
// (its error text is made and pushed there), a refusal is the coroutine's: the next one is
// placed at the coroutine's line. Null forgets it once the answer is made; the refusal that
// takes it forgets it too, so that no later refusal is placed there.
void PlaceNextScriptMemoryRefusal(lua_State* state, lua_State* coroutine);
