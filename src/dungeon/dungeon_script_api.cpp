// The DUN_ family of the script API (the dungeon process and its state). The process's own
// operations are bound; the rest check their arguments and do nothing yet.
#include "script/script_api_families.h"
#include "dungeon/dun_main.h"
#include "dungeon/dungeon_script_apis.h"
#include "script/script_binding.h"

namespace {

bool Load(const char* name, int point, bool restore) { return name && LoadDungeon(name, point, restore); }
bool IsValid() { return DunMainInstance != nullptr; }
int GetResult() { return DunMainInstance ? DunMainInstance->result : 0; }
void SetResult(int value) {
  if (DunMainInstance) DunMainInstance->result = value;
}
// Indices outside 0 to 7 read 0 and write nothing.
int GetParam(int index) { return DunMainInstance && index >= 0 && index < 8 ? DunMainInstance->params[index] : 0; }
void SetParam(int index, int value) {
  if (DunMainInstance && index >= 0 && index < 8) DunMainInstance->params[index] = value;
}
const char* GetFullName() { return DunMainInstance ? DunMainInstance->title.c_str() : ""; }
void SetInputWait(bool flag) {
  if (DunMainInstance) DunMainInstance->inputWait = flag ? 1 : 0;
}

using S = const char*;
using B = bool;
using D = double;

constexpr ScriptApiEntry kEntries[] = {
    Stub<"DUN_Init", void()>(),
    Stub<"DUN_AreaChangeInit", void()>(),
    Function<"DUN_Load", &Load>(),
    Function<"DUN_Begin", &BeginDungeon>(),
    Function<"DUN_Release", &ReleaseDungeon>(),
    Function<"DUN_IsValid", &IsValid>(),
    Function<"DUN_SetEnable", &SetDungeonEnable>(),
    Stub<"DUN_Capture", void()>(),
    Function<"DUN_GetResult", &GetResult>(),
    Function<"DUN_GetParam", &GetParam>(),
    Function<"DUN_SetResult", &SetResult>(),
    Function<"DUN_SetParam", &SetParam>(),
    Function<"DUN_GetFullName", &GetFullName>(),
    Function<"DUN_SetInputWait", &SetInputWait>(),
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
