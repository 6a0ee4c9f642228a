// What scripts may do outside the game. A script comes from any archive or loose file in the
// data folder, so its state keeps Lua's standard library without the ways out: no programs
// run (os.execute, io.popen), no native code loaded (package.loadlib, C modules through
// require), no debug library, and the file functions (io.open, io.lines, io.input,
// io.output, dofile, loadfile, os.remove, os.rename) reach only the program folder and the
// program's user folder. require finds Lua modules as "script\<name>.lua" files. Chunks are
// loaded from source text only (see source_chunks.h); os.exit
// closes the game after the frame and stops the script with an error instead of ending the
// process; os.setlocale answers without changing the process's locale; no script sets a
// finalizer (see metatable_lock.h); unpack counts its range without overflow (see
// checked_unpack.h); string.rep refuses an empty or too large repetition before it loops (see
// checked_rep.h).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <lua.hpp>

// Applies the limits to a state whose standard libraries are open.
void SandboxScriptState(lua_State* state);


// The disk path a script's file name stands for (relative names mean the program folder,
// "\" and "/" both separate), when it lies inside the program folder or the user folder
// once links and ".." are resolved; nullopt otherwise.
std::optional<std::string> ScriptReachablePath(std::string_view name);
