// The online script functions: the bodies of "IsLogin", "_RequestGameServer",
// "_EncodeBase64" and "_UrlEncode" in the scene and system query family.
#pragma once

#include "script/script_api_entry.h"

ScriptApiList OnlineScriptBodies();
