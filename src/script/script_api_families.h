// The families of the script API package, each an ordered list of entries kept beside the
// subsystem that owns its bodies; the package registers them in the order of
// script_api_registration.cpp.
#pragma once

#include "script/script_api_entry.h"

ScriptApiList ScriptVariableApi();         // script/script_var_api.cpp
ScriptApiList ScenarioCommandApi();        // script/api/scenario_command_api.cpp
ScriptApiList SystemTextApi();             // script/api/system_text_api.cpp
ScriptApiList TimerApi();                  // script/api/title_api.cpp
ScriptApiList UserIconClassApi();          // script/script_user_types.cpp
ScriptApiList TitleApi();                  // script/api/title_api.cpp
ScriptApiList SceneQueryApi();             // script/api/scene_query_api.cpp
ScriptApiList NaNApi();                    // script/api/scene_query_api.cpp
ScriptApiList FieldObjectApi();            // field/field_object_script_api.cpp
ScriptApiList SceneDirectionApi();         // field/scene_direction_script_api.cpp
ScriptApiList EffectTestApi();             // field/effect_test_script_api.cpp
ScriptApiList QuietNaNApi();               // script/script_user_types.cpp
ScriptApiList BattlePortApi();             // battle/battle_script_api.cpp
ScriptApiList GameDataApi();               // gamedata/gamedata_script_api.cpp
ScriptApiList FieldCameraApi();            // dungeon/field_script_api.cpp
ScriptApiList FieldUnitApi();              // dungeon/unit_script_api.cpp
ScriptApiList DungeonApi();                // dungeon/dungeon_script_api.cpp
ScriptApiList TownApi();                   // dungeon/town_script_api.cpp
ScriptApiList TownMenuApi();               // dungeon/menu_script_api.cpp

// The constants of the package, by registration item.
ScriptApiList MluaConstants();             // MLUA_H
ScriptApiList EasingConstants();
ScriptApiList DirectionConstants();
ScriptApiList EffectTestConstants();
ScriptApiList BattleResultConstants();
ScriptApiList GameIdConstants();
ScriptApiList DungeonResultConstants();
