// Keeps finalizers out of scripts' hands. Lua 5.1 runs a user data's "__gc" with the hooks off,
// so a finalizer of a script's own that never returned would hold the frame (or the quit, when
// the state is closed) out of the watchdog's reach. Every metatable with a finalizer that a
// script can reach is therefore locked: getmetatable answers a copy of it (the same copy for
// every value that shares it), and a metatable that indexes itself ("__index" = itself, as the
// file handles' and the engine objects' do) indexes the copy instead, so that plain indexing
// does not hand the real one out either. newproxy(true) keeps working, but the metatable it
// gives takes every field except "__gc" and "__metatable" (which would unlock the real one).
#pragma once

#include <lua.hpp>

// Locks the metatable at `index` (nothing when it is locked already).
void LockMetatable(lua_State* state, int index);

// Locks the string metatable and every named metatable with a finalizer in the registry (the
// file handles', the binding runtime's classes), and replaces globals that hold one of them
// by its copy. Run once the standard libraries and the script API are registered.
void LockReachableMetatables(lua_State* state);

// Replaces the global newproxy by one whose fresh metatables refuse "__gc".
void GuardNewproxy(lua_State* state);
