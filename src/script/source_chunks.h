// Scripts load source text only. A precompiled chunk is refused wherever a chunk comes in
// (the engine's script files and modules, load, loadstring, loadfile and dofile) and
// string.dump is gone: Lua 5.1 does not verify bytecode, so a crafted chunk could read and
// write the interpreter's memory.
#pragma once

#include <cstddef>

#include <lua.hpp>

// Whether the bytes begin as a precompiled chunk does ("\033Lua").
bool IsBinaryChunk(const char* data, std::size_t size);

// luaL_loadbuffer for source text: a precompiled chunk answers LUA_ERRSYNTAX with a message
// naming the chunk, and nothing is loaded.
int LoadSourceBuffer(lua_State* state, const char* data, std::size_t size, const char* chunk_name);

// Replaces load, loadstring, loadfile and dofile of the state's globals by source-only ones
// and removes string.dump. loadfile and dofile take a disk path (the sandbox checks it first).
void RefuseBinaryChunks(lua_State* state);
