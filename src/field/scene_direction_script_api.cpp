// The SCD_ family of the script API (scene directions). The field scene builds the
// bodies; until then each binding checks its arguments and acts as with no open
// direction: commands are dropped and SCD_GetTag answers 0.
#include "script/script_api_families.h"
#include "field/field_script_apis.h"
#include "script/script_binding.h"

namespace {

using S = const char*;
using B = bool;
using D = double;
using F = float;

constexpr ScriptApiEntry kEntries[] = {
    Stub<"SCD_Begin", void(int)>(),
    Stub<"SCD_End", void(D)>(),
    Stub<"SCD_GetTag", int()>(),
    Stub<"SCD_SetTimeRate", void(D, D, S, D)>(),
    Stub<"SCD_SetActive", void(D, B)>(),
    Stub<"SCD_SetVisible", void(D, B)>(),
    Stub<"SCD_SetRemove", void(D, B)>(),
    Stub<"SCD_SetParam", void(D, int, int)>(),
    Stub<"SCD_SetPos", void(D, D, S, F, F, F)>(),
    Stub<"SCD_SetOffset", void(D, D, S, F, F, F)>(),
    Stub<"SCD_SetScale", void(D, D, S, F, F, F)>(),
    Stub<"SCD_SetCenter", void(D, D, S, F, F, F)>(),
    Stub<"SCD_SetAngle", void(D, D, S, F, F, F)>(),
    Stub<"SCD_SetColor", void(D, D, S, F, F, F, F)>(),
    Stub<"SCD_SetAnime", void(D, D, S, B)>(),
    Stub<"SCD_SetBackup", void(D)>(),
    Stub<"SCD_SetRestore", void(D)>(),
    Stub<"SCD_SetCameraEye", void(D, D, S, F, F, F)>(),
    Stub<"SCD_SetCameraAt", void(D, D, S, F, F, F)>(),
    Stub<"SCD_SetCameraAngle", void(D, D, S, F, F, F)>(),
    Stub<"SCD_SetCameraZoom", void(D, D, S, F)>(),
    Stub<"SCD_SetCameraSpeed", void(D, D, S, F, F, F, F)>(),
    Stub<"SCD_SetCameraLock", void(D, int)>(),
};

}  // namespace

ScriptApiList SceneDirectionApi() { return kEntries; }
