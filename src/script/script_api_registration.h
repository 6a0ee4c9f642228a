// The script API package: every global a script can call in the engine apart from the
// host's own additions and the methods of engine objects, registered into a fresh state
// in one fixed order through the binding runtime.
#pragma once

#include <lua.hpp>

#include <vector>

#include "script/script_api_entry.h"

// The package's open function: opens the runtime, registers the user types "BOOL" and
// "USERICONINF", makes the globals table the package's module (with variable support, so
// that reading QuietNaN calls its getter) and registers every entry in order.
void RegisterScriptApi(lua_State* state);

// The entries in registration order, family by family: the package that the composition
// root assembles from every subsystem's families, or the script system's own families
// while none is installed.
std::vector<ScriptApiList> ScriptApiPackage();
// The script system's own families (variables, scenario commands, texts, timers, titles,
// scene queries and the package's constants), in their places of the package.
std::vector<ScriptApiList> ScriptSystemApiFamilies();

using ScriptApiPackageSource = std::vector<ScriptApiList> (*)();
// Installs the package's source; null goes back to the script system's own families.
void SetScriptApiPackage(ScriptApiPackageSource source);
