// The MENU_ family of the script API (the town menus while they hand control to a
// script): refreshing the item, status and target lines after the script changed the party,
// choosing the menu to return to, giving the input back, releasing every menu, and the
// free help balloon.
#include "script/script_api_families.h"
#include "dungeon/dungeon_script_apis.h"
#include "dungeon/town/item_use_menu.h"
#include "dungeon/town/menu_balloon.h"
#include "dungeon/town/menu_window.h"
#include "dungeon/town/status_windows.h"
#include "script/script_binding.h"

namespace {

void UpdateUseSkillMenu() {}

void UpdateStatusMenu() {
  UpdateEasyStatus(false, -1, false, 0);
  UpdateStatusWindow();
  UpdateDefSelect();
}

void SetBalloon(script_binding::NilableText text) { SetMenuBalloon(text.text); }

constexpr ScriptApiEntry kEntries[] = {
    Function<"MENU_UpdateUseItemMenu", &UpdateUseItemLine>(),
    Function<"MENU_ResetUseItemMenu", &ResetUseItemMenu>(),
    Function<"MENU_UpdateUseSkillMenu", &UpdateUseSkillMenu>(),
    Function<"MENU_ResetUseSkillMenu", &ResetUseSkillMenu>(),
    Function<"MENU_UpdateStatusMenu", &UpdateStatusMenu>(),
    Function<"MENU_Return", &ResumeMenusFromScript>(),
    Function<"MENU_Release", &ReleaseTownMenus>(),
    Function<"MENU_SetBalloon", &SetBalloon>(),
    Function<"MENU_ClearBalloon", &ClearMenuBalloon>(),
};

}  // namespace

ScriptApiList TownMenuApi() { return kEntries; }
