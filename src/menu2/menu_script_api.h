// The menu family of the script API package: the text-list menus' default frame.
#pragma once

#include "script/script_api_entry.h"

ScriptApiList MenuApi();  // menu2/menu_script_api.cpp
