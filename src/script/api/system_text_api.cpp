// The system, screen and text functions of the script API, as the script system registers
// them: each binding checks its arguments and answers its result type's default, or the
// value that never changes. The scenario player's and the menus' bodies replace these
// stubs in the game's package.
#include "script/script_api_families.h"
#include "script/script_binding.h"

namespace {

using S = const char*;
using B = bool;
using D = double;

int ClientWidthBase() { return 1024; }
int ClientHeightBase() { return 576; }
// No login parameter and no cancel label exist yet: nil.
const char* NoText(S) { return nullptr; }
const char* NoCancelLabel() { return nullptr; }

constexpr ScriptApiEntry kSystemTextApiEntries[] = {
    Stub<"_ClientWidth", int()>(),
    Stub<"_ClientHeight", int()>(),
    Function<"_ClientWidthBase", &ClientWidthBase>(),
    Function<"_ClientHeightBase", &ClientHeightBase>(),
    Stub<"_VisualWidth", int()>(),
    Stub<"_VisualHeight", int()>(),
    Stub<"_GetVersion", int()>(),
    Function<"_GetLoginParam", &NoText>(),
    Stub<"_IsEffectSkip", B()>(),
    Stub<"_IsHSceneSkip", B()>(),
    Stub<"_IsFullScreen", B()>(),
    Stub<"_SetSystemFlag", B(int, B)>(),
    Stub<"_GetSystemFlag", B(int)>(),
    Stub<"_SetMemory", void(S)>(),
    Stub<"_InitVar", void(B)>(),
    Stub<"_QuitGame", void(B)>(),
    Stub<"_FromStartScript", void()>(),
    Stub<"_SaveMenu", B()>(),
    Stub<"_LoadMenu", B()>(),
    // Import and export are never available.
    Stub<"_ImportMenu", B()>(),
    Stub<"_ExportMenu", B()>(),
    Stub<"_IsAvailableImport", B()>(),
    Stub<"_IsAvailableExport", B()>(),
    Stub<"_SaveGameFile", B(int, int)>(),
    Stub<"_LoadGameFile", void(int, int)>(),
    Stub<"_LoadGameData", void(int, B)>(),
    Stub<"_OpenConfig", void()>(),
    Stub<"_ChangeScreen", void()>(),
    Stub<"_RecordLog", void(S, S, S, S)>(),
    Stub<"_Message", void(S, B, D)>(),
    Stub<"_SetEnterCursor", void(B, B, B)>(),
    Stub<"_GetTextFontSizeBase", int()>(),
    Stub<"_GetTextHeightBase", int()>(),
    Stub<"_GetTextFontSize", int()>(),
    Stub<"_GetTextHeight", int()>(),
    Stub<"_SetTextDrawTime", void(D)>(),
    Stub<"_SetTextDrawPoint", void(int, int)>(),
    Stub<"_SetTextColumn", void(int)>(),
    Stub<"_GetTextColumn", int()>(),
    Stub<"_GetMsgLength", int(S)>(),
    Stub<"_SetMenuPos", void(D, D)>(),
    Stub<"_SetMenuColor", void(int, int, int, int)>(),
    Stub<"_SetMenuDefaultFrame", void(S)>(),
    Stub<"_SetCancelLabel", void(S)>(),
    Function<"_GetCancelLabel", &NoCancelLabel>(),
    Stub<"_IsCancelInput", B()>(),
    Stub<"_DispDebugMsg", void(S)>(),
};

}  // namespace

ScriptApiList SystemTextApi() { return kSystemTextApiEntries; }
