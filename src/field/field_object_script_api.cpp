// The OBJ_ family of the script API (field objects by id). The field scene builds the
// bodies; until then each binding checks its arguments and acts as for an id that no
// object has: setters do nothing, getters answer 0 and OBJ_GetDirID -1.
#include "script/script_api_families.h"
#include "field/field_script_apis.h"
#include "script/script_binding.h"

namespace {

using S = const char*;
using B = bool;
using D = double;
using F = float;

int NoDirection(int) { return -1; }

constexpr ScriptApiEntry kEntries[] = {
    Stub<"OBJ_SetActive", void(int, B)>(),
    Stub<"OBJ_SetVisible", void(int, B)>(),
    Stub<"OBJ_SetParam", void(int, int, int)>(),
    Stub<"OBJ_SetPos", void(int, F, F, F)>(),
    Stub<"OBJ_SetOffset", void(int, F, F, F)>(),
    Stub<"OBJ_SetScale", void(int, F, F, F)>(),
    Stub<"OBJ_SetCenter", void(int, F, F, F)>(),
    Stub<"OBJ_SetAngle", void(int, F, F, F)>(),
    Stub<"OBJ_SetColor", void(int, F, F, F, F)>(),
    Stub<"OBJ_SetDirID", void(int, int)>(),
    Stub<"OBJ_SetAnime", void(int, S, B)>(),
    Stub<"OBJ_SetTimeRate", void(int, D)>(),
    Stub<"OBJ_Backup", void(int)>(),
    Stub<"OBJ_Restore", void(int)>(),
    Stub<"OBJ_GetParam", int(int, int)>(),
    Stub<"OBJ_GetPosX", D(int)>(),
    Stub<"OBJ_GetPosY", D(int)>(),
    Stub<"OBJ_GetPosZ", D(int)>(),
    Stub<"OBJ_GetOffsetX", D(int)>(),
    Stub<"OBJ_GetOffsetY", D(int)>(),
    Stub<"OBJ_GetOffsetZ", D(int)>(),
    Stub<"OBJ_GetScaleX", D(int)>(),
    Stub<"OBJ_GetScaleY", D(int)>(),
    Stub<"OBJ_GetScaleZ", D(int)>(),
    Stub<"OBJ_GetCenterX", D(int)>(),
    Stub<"OBJ_GetCenterY", D(int)>(),
    Stub<"OBJ_GetCenterZ", D(int)>(),
    Stub<"OBJ_GetYaw", D(int)>(),
    Stub<"OBJ_GetPitch", D(int)>(),
    Stub<"OBJ_GetRoll", D(int)>(),
    Stub<"OBJ_GetColorR", D(int)>(),
    Stub<"OBJ_GetColorG", D(int)>(),
    Stub<"OBJ_GetColorB", D(int)>(),
    Stub<"OBJ_GetColorA", D(int)>(),
    Function<"OBJ_GetDirID", &NoDirection>(),
    Stub<"OBJ_GetAnimeTime", D(int, S)>(),
    Stub<"OBJ_GetTimeRate", D(int)>(),
};

}  // namespace

ScriptApiList FieldObjectApi() { return kEntries; }
