// The script system's own families of the script API package, each an ordered list of
// entries. The families of the later subsystems live in their own folders; the package
// (app/script_api_package.cpp) registers them all in order.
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
ScriptApiList QuietNaNApi();               // script/script_user_types.cpp

// The constants of the package, by registration item.
ScriptApiList MluaConstants();             // MLUA_H
ScriptApiList EasingConstants();
ScriptApiList DirectionConstants();
ScriptApiList EffectTestConstants();
ScriptApiList BattleResultConstants();
ScriptApiList GameIdConstants();
ScriptApiList DungeonResultConstants();
