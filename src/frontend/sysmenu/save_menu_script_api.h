// The scripts' way into the save and load menus: the bodies of _SaveMenu and _LoadMenu, and
// the opener the message window's SAVE and LOAD buttons reach.
#pragma once

#include "script/script_api_entry.h"

ScriptApiList SaveMenuBodies();

// Hands the scenario player the opener of its SAVE and LOAD buttons.
void InstallSaveLoadMenuOpener();
