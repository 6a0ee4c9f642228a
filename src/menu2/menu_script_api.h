// Bodies of the text-list menus for stubs of the system family (they replace them in place).
#pragma once

#include "script/script_api_entry.h"

ScriptApiList MenuApi();  // menu2/menu_script_api.cpp
