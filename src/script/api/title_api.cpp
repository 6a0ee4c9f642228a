// The timer, user-icon and title functions of the script API. The title's bodies live with
// the title in the front end, which replaces these stubs in the package; on their own the
// title functions check their arguments and answer their result type's default (the title
// section and page answer "none", -1).
#include "core/timer.h"
#include "graphics/d3d_font.h"
#include "script/user_icon_sheet.h"
#include "script/script_api_families.h"
#include "script/script_binding.h"
#include "script/script_user_types.h"

namespace {

using S = const char*;
using B = bool;

double GetTimer() { return GetElapsedTime(); }
int NoTitleSection() { return -1; }

ScriptBool LoadUserIcon(S path, int columns, int rows, int iconSize) {
  return ScriptBool{LoadUserIconSheet(path ? path : "", columns, rows, iconSize)};
}

void ReleaseUserIcon() { D3D_ClearDefaultFontIcons(); }
S UserIconPath() { return GetUserIconPath(); }

UserIconInfo UserIconSizes() {
  UserIconInfo info;
  D3D_GetDefaultFontIcons(&info.div_x, &info.div_y, &info.size);
  return info;
}

constexpr ScriptApiEntry kTimer[] = {Function<"GetTimer", &GetTimer>()};

constexpr ScriptApiEntry kTitle[] = {
    Function<"_LoadUserIcon", &LoadUserIcon>(),
    Function<"_ReleaseUserIcon", &ReleaseUserIcon>(),
    Function<"_GetUserIconPath", &UserIconPath>(),
    Function<"_GetUserIconInfo", &UserIconSizes>(),
    Stub<"LoadTitleScranbleData", B(S)>(),
    Stub<"LoadTitleNameData", B(S)>(),
    Stub<"LoadTitleBalloonData", B(S)>(),
    Stub<"LoadTitlePageData", B(S)>(),
    Stub<"LoadTitleFlagData", B(int)>(),
    Stub<"ExitTitle", void()>(),
    Stub<"InitTitle", void()>(),
    Stub<"_ExecTitle", void()>(),
    Stub<"CaptureTitle", void()>(),
    Stub<"InitMouse", void()>(),
    Stub<"ActiveMouse", void()>(),
    Stub<"BeginAddTitleItem", void()>(),
    Stub<"EndAddTitleItem", void()>(),
    Stub<"_AddTitleItem", void(S, int, S)>(),
    // The number is read and not used.
    Stub<"CaptureVisual", void(int)>(),
    Stub<"_CallVisual", void(int, S, S, S)>(),
    Stub<"_MeMenu", void(int, S, S, S, S, S, S, S, S)>(),
    Stub<"_MeCall", void(int, S)>(),
    Stub<"GetSave99Flag", int(int)>(),
    Stub<"SetSave99Flag", void(int, int)>(),
    Stub<"CheckFlag", B(S)>(),
    Stub<"SetTitleMode", void(int)>(),
    Stub<"SetTitlePageMax", void(int)>(),
    Stub<"SetTitlePage", void(int)>(),
    Stub<"BackTitlePage", void()>(),
    Stub<"NextTitlePage", void()>(),
    Function<"GetTitleMode", &NoTitleSection>(),
    Function<"GetTitlePage", &NoTitleSection>(),
};

}  // namespace

ScriptApiList TimerApi() { return kTimer; }
ScriptApiList TitleApi() { return kTitle; }
