// The bodies of the scene commands of the script API.
#pragma once

#include "script/script_api_entry.h"

ScriptApiList SceneScriptBodies();
