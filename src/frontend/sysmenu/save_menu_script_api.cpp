#include "frontend/sysmenu/save_menu_script_api.h"

#include "frontend/sysmenu/toplevel.h"
#include "scenario/scenario_neighbours.h"
#include "script/script_binding.h"

namespace {

// A script opens the menus as its own: they close with the scenario's reset.
bool SaveMenu() { return OpenSaveMenu(true); }
bool LoadMenu() { return OpenLoadMenu(true); }

// The buttons open them on the player's behalf.
void OpenFromButton(bool save) {
  if (save)
    OpenSaveMenu(false);
  else
    OpenLoadMenu(false);
}

constexpr ScriptApiEntry kSaveMenuScriptApiEntries[] = {
    Function<"_SaveMenu", &SaveMenu>(),
    Function<"_LoadMenu", &LoadMenu>(),
};

}  // namespace

ScriptApiList SaveMenuBodies() { return kSaveMenuScriptApiEntries; }

void InstallSaveLoadMenuOpener() { SetSaveLoadMenuOpener(&OpenFromButton); }
