// The script host's view of the file layer: where scripts live (resource kind 12) and how a
// script file is read.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The full path of a script name: "script\<name>" with ".scb" when the name has no extension.
std::string ScriptResourcePath(const char* name);

// True for a path that names a file relative to the program folder.
bool IsRelativeScriptPath(std::string_view path);

// The whole file (disk first, then the archives); false when it is missing or empty.
bool ReadScriptFile(const char* path, std::string* data);
// The same for loading the script: a file that is missing or empty is logged as
// "error: LoadScript: script is not found. <path>" (after the file layer's own line).
bool ReadScriptToLoad(const char* path, std::string* data);

// The chunk name a script file is loaded under: its own file name. Lua cuts a chunk name to 60
// characters, which would leave only the data folder of a long path in its messages.
std::string ScriptChunkName(std::string_view path);

// The names that a wildcard pattern, relative to the program folder, matches on disk (never
// in the archives): files, or folders without "." and "..". Hidden entries are left out; a
// pattern that is absolute or climbs out with ".." matches nothing and is logged.
std::vector<std::string> ListProgramFolder(const std::string& pattern, bool folders);
