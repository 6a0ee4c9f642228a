// The timer, user-icon and title functions of the script API. Their bodies belong to the
// title bindings; until those are built each binding checks its arguments and answers its
// result type's default (the title section and page answer "none", -1).
#include "core/timer.h"
#include "script/script_api_families.h"
#include "script/script_binding.h"
#include "script/script_user_types.h"

namespace {

using S = const char*;
using B = bool;

double GetTimer() { return GetElapsedTime(); }
int NoTitleSection() { return -1; }

constexpr ScriptApiEntry kTimer[] = {Function<"GetTimer", &GetTimer>()};

constexpr ScriptApiEntry kTitle[] = {
    Stub<"_LoadUserIcon", ScriptBool(S, int, int, int)>(),
    Stub<"_ReleaseUserIcon", void()>(),
    Stub<"_GetUserIconPath", S()>(),
    Stub<"_GetUserIconInfo", UserIconInfo()>(),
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
