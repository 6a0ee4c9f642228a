// The script API package as the game registers it: every subsystem's families in the
// package's order.
#pragma once

#include <vector>

#include "script/script_api_entry.h"

std::vector<ScriptApiList> GameScriptApiPackage();
