// The DUN_ family of the script API (the dungeon process and its state). The dungeon
// builds the bodies; until then each binding checks its arguments and acts as with no
// dungeon process: nothing is loaded, results and parameters are 0, the title is empty.
#include "script/script_api_families.h"
#include "dungeon/dungeon_script_apis.h"
#include "script/script_binding.h"

namespace {

using S = const char*;
using B = bool;
using D = double;

constexpr ScriptApiEntry kEntries[] = {
    Stub<"DUN_Init", void()>(),
    Stub<"DUN_AreaChangeInit", void()>(),
    Stub<"DUN_Load", B(S, int, B)>(),
    Stub<"DUN_Begin", void()>(),
    Stub<"DUN_Release", void()>(),
    Stub<"DUN_IsValid", B()>(),
    Stub<"DUN_SetEnable", void(B)>(),
    Stub<"DUN_Capture", void()>(),
    Stub<"DUN_GetResult", int()>(),
    Stub<"DUN_GetParam", int(int)>(),
    Stub<"DUN_SetResult", void(int)>(),
    Stub<"DUN_SetParam", void(int, int)>(),
    Stub<"DUN_GetFullName", S()>(),
    Stub<"DUN_SetInputWait", void(B)>(),
    Stub<"DUN_SetEncountEnable", void(B)>(),
    Stub<"DUN_ResetEncount", void()>(),
    Stub<"DUN_SetUnit", void(int, int, int, int, int, B)>(),
    Stub<"DUN_SetPoint", void(int, int, int)>(),
    Stub<"DUN_MovePoint", void(int, int, int)>(),
    Stub<"DUN_SetPassing", void(int, B)>(),
    Stub<"DUN_SetBoxFlag", void(int)>(),
    Stub<"DUN_IsBoxFlag", B(int)>(),
    Stub<"DUN_CheckBox", void(S)>(),
    Stub<"DUN_SetDoorFlag", void(int)>(),
    Stub<"DUN_IsDoorFlag", B(int)>(),
    Stub<"DUN_CheckDoor", void(S)>(),
    Stub<"DUN_CloseSpecialDoor", void()>(),
    Stub<"DUN_CheckMover", void()>(),
    Stub<"DUN_SetGlobalTimeSpeed", void(D)>(),
    Stub<"DUN_GetGlobalTimeSpeed", D()>(),
    Stub<"DUN_CheckSwitch", void(int, S, S)>(),
    Stub<"DUN_SetUserParam", void(int, int)>(),
    Stub<"DUN_GetUserParam", int(int)>(),
};

}  // namespace

ScriptApiList DungeonApi() { return kEntries; }
