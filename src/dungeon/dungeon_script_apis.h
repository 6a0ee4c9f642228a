// The dungeon families of the script API package: the field camera, units, dungeons, towns and the town menu.
#pragma once

#include "script/script_api_entry.h"

ScriptApiList FieldCameraApi();            // dungeon/field_script_api.cpp
ScriptApiList FieldUnitApi();              // dungeon/unit_script_api.cpp
ScriptApiList DungeonApi();                // dungeon/dungeon_script_api.cpp
ScriptApiList TownApi();                   // dungeon/town_script_api.cpp
ScriptApiList TownMenuApi();               // dungeon/menu_script_api.cpp
