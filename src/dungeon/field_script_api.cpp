// The FLD_ family of the script API (the dungeon's field camera, fog and blur). The
// dungeon builds the bodies; until then each binding checks its arguments and acts as
// with no live field: nothing moves and FLD_IsWait answers false.
#include "script/script_api_families.h"
#include "dungeon/dungeon_script_apis.h"
#include "script/script_binding.h"

namespace {

using B = bool;
using D = double;
using F = float;

constexpr ScriptApiEntry kEntries[] = {
    Stub<"FLD_SetWait", void(D)>(),
    Stub<"FLD_IsWait", B()>(),
    Stub<"FLD_SetCameraShake", void(F, D)>(),
    Stub<"_FLD_SetCameraMoveSpeed", void(F, D, int)>(),
    Stub<"_FLD_SetCameraRotateSpeed", void(F, D, int)>(),
    Stub<"_FLD_SetCameraZoomSpeed", void(F, D, int)>(),
    Stub<"_FLD_SetCameraEye", void(F, F, F, D, int)>(),
    Stub<"_FLD_SetCameraAt", void(F, F, F, D, int)>(),
    Stub<"_FLD_SetCameraAxis", void(F, D, int)>(),
    Stub<"_FLD_SetCameraAngle", void(F, D, int)>(),
    Stub<"_FLD_SetCameraDis", void(F, D, int)>(),
    Stub<"_FLD_MoveCameraAt", void(F, F, F, D, int)>(),
    Stub<"FLD_KeepCamera", void()>(),
    Stub<"_FLD_RestoreCamera", void(D, int)>(),
    Stub<"FLD_SetCameraTarget", void(int)>(),
    Stub<"FLD_SetFogEnable", void(B)>(),
    Stub<"_FLD_SetFogColor", void(int, int, int, D, int)>(),
    Stub<"_FLD_SetFogNear", void(F, D, int)>(),
    Stub<"_FLD_SetFogFar", void(F, D, int)>(),
    Stub<"_FLD_SetBlurScale", void(F, D, int)>(),
    Stub<"_FLD_SetBlurAlpha", void(F, D, int)>(),
    Stub<"_FLD_SetBlurCenter", void(F, F, D, int)>(),
};

}  // namespace

ScriptApiList FieldCameraApi() { return kEntries; }
