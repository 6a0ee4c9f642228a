// The game-data family of the script API package.
#pragma once

#include "script/script_api_entry.h"

ScriptApiList GameDataApi();               // gamedata/gamedata_script_api.cpp
