// The MENU_ family of the script API (the town menus while they hand control to a
// script): giving the input back, releasing every menu, refreshing the status windows and
// removing the free balloon. The item and spell bindings and the balloon's setter check
// their arguments and change nothing until the command menu's lists are built.
#include "script/script_api_families.h"
#include "dungeon/dungeon_script_apis.h"
#include "dungeon/town/menu_balloon.h"
#include "dungeon/town/menu_window.h"
#include "dungeon/town/status_windows.h"
#include "script/script_binding.h"

namespace {

void UpdateStatusMenu() {
  UpdateEasyStatus(false, -1, false, 0);
  UpdateStatusWindow();
}

constexpr ScriptApiEntry kEntries[] = {
    Stub<"MENU_UpdateUseItemMenu", void()>(),
    Stub<"MENU_ResetUseItemMenu", void()>(),
    Stub<"MENU_UpdateUseSkillMenu", void()>(),
    Stub<"MENU_ResetUseSkillMenu", void()>(),
    Function<"MENU_UpdateStatusMenu", &UpdateStatusMenu>(),
    Function<"MENU_Return", &ResumeMenusFromScript>(),
    Function<"MENU_Release", &ReleaseTownMenus>(),
    Stub<"MENU_SetBalloon", void(const char*)>(),
    Function<"MENU_ClearBalloon", &ClearMenuBalloon>(),
};

}  // namespace

ScriptApiList TownMenuApi() { return kEntries; }
