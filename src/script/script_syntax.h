// A script file's syntax, checked before anything of it runs: start-up looks at the scripts
// the game starts with as soon as they can be read, so that a start that cannot run them
// ends before the player is asked anything.
#pragma once

#include <string>

// "" when the script file compiles (or cannot be read: its load says why), else what its load
// would report: the kind and Lua's message ("SCRIPT SYNTAX ERROR : [string "start.scb"]:4:
// ..."). Nothing of the file runs.
std::string ScriptSyntaxError(const char* path);
