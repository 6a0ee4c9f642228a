// The battle family of the script API package: the battle port.
#pragma once

#include "script/script_api_entry.h"

ScriptApiList BattlePortApi();             // battle/battle_script_api.cpp
