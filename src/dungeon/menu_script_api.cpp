// The MENU_ family of the script API (the town menus while they hand control to a
// script). The town menus build the bodies; until then each binding checks its
// arguments and changes nothing.
#include "script/script_api_families.h"
#include "dungeon/dungeon_script_apis.h"
#include "script/script_binding.h"

namespace {

constexpr ScriptApiEntry kEntries[] = {
    Stub<"MENU_UpdateUseItemMenu", void()>(),
    Stub<"MENU_ResetUseItemMenu", void()>(),
    Stub<"MENU_UpdateUseSkillMenu", void()>(),
    Stub<"MENU_ResetUseSkillMenu", void()>(),
    Stub<"MENU_UpdateStatusMenu", void()>(),
    Stub<"MENU_Return", void()>(),
    Stub<"MENU_Release", void()>(),
    Stub<"MENU_SetBalloon", void(const char*)>(),
    Stub<"MENU_ClearBalloon", void()>(),
};

}  // namespace

ScriptApiList TownMenuApi() { return kEntries; }
