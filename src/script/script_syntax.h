// A script file's syntax, checked before anything of it runs: start-up looks at the scripts
// the game starts with as soon as they can be read, so that a start that cannot run them
// ends before the player is asked anything.
#pragma once

#include <string>

// What checking a script file found.
enum class ScriptCheck {
  kCompiles,
  kMissing,  // missing or empty
  kError,    // it does not compile
};

// Reads and compiles the script file as its load does, and logs what its load would: a missing
// or empty file "error: LoadScript: script is not found. <path>" (after the file layer's own
// line), a compile error the report "script\LuaScript : loading buffer : <kind> : <message>".
// `error` gets the kind and Lua's message of a compile error ("SCRIPT SYNTAX ERROR : [string
// "start.scb"]:4: ..."). Nothing of the file runs.
ScriptCheck CheckScriptFile(const char* path, std::string* error);
