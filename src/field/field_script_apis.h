// The field families of the script API package: field objects, scene direction and the effect test.
#pragma once

#include "script/script_api_entry.h"

ScriptApiList FieldObjectApi();            // field/field_object_script_api.cpp
ScriptApiList SceneDirectionApi();         // field/scene_direction_script_api.cpp
ScriptApiList EffectTestApi();             // field/effect_test_script_api.cpp
