// The FLD_ family of the script API: the live field's camera, its target unit, fog and zoom
// blur, as queued eased changes. Without a live field the calls do nothing and FLD_IsWait
// answers false.
#include "dungeon/base_field.h"
#include "dungeon/dun_unit.h"
#include "dungeon/dungeon_script_apis.h"
#include "script/script_api_families.h"
#include "script/script_binding.h"
#include "script/script_wait_bound.h"

namespace {

using D = double;
using F = float;

// Calls the field operation when a field is live.
template <auto Op, class... A>
void OnField(A... a) {
  // Operation is a template argument, so each wrapper names its member at compile time.
  // CurrentField is tested again on every call, and whatever the operation returns is dropped.
  if (CurrentField) (CurrentField->*Op)(a...);
}

// ScriptWaitSeconds runs before the field test, because arguments are evaluated ahead of the call
// to OnField; it therefore sees the time even when no field is live.
void SetWait(D time) { OnField<&CBaseField::PushWait>(ScriptWaitSeconds("FLD_SetWait", time)); }
bool IsWait() { return CurrentField && CurrentField->IsBusy(); }
void SetCameraShake(F amplitude, D time) { OnField<&CBaseField::SetShake>(amplitude, time); }
void SetCameraMoveSpeed(F speed, D time, int curve) { OnField<&CBaseField::SetCameraMoveSpeed>(speed, time, curve); }
void SetCameraRotateSpeed(F speed, D time, int curve) {
  OnField<&CBaseField::SetCameraRotateSpeed>(speed, time, curve);
}
void SetCameraZoomSpeed(F speed, D time, int curve) { OnField<&CBaseField::SetCameraZoomSpeed>(speed, time, curve); }
void SetCameraEye(F x, F y, F z, D time, int curve) { OnField<&CBaseField::SetCameraEye>(x, y, z, time, curve); }
void SetCameraAt(F x, F y, F z, D time, int curve) { OnField<&CBaseField::SetCameraAt>(x, y, z, time, curve); }

// Turns a relative move into an absolute one: the goal is the target point at the moment of the
// call plus the offset. With targetX at 10 and dx at 5 the goal is 15, and whatever a running
// change still has to cover is not added.
void MoveCameraAt(F dx, F dy, F dz, D time, int curve) {
  if (!CurrentField) return;
  const SFieldCamera& now = CurrentFieldInfo().camera;
  CurrentField->SetCameraAt(now.targetX + dx, now.targetY + dy, now.targetZ + dz, time, curve);
}

void SetCameraAxis(F value, D time, int curve) { OnField<&CBaseField::SetCameraAxis>(value, time, curve); }
void SetCameraAngle(F value, D time, int curve) { OnField<&CBaseField::SetCameraAngle>(value, time, curve); }
void SetCameraDis(F value, D time, int curve) { OnField<&CBaseField::SetCameraDis>(value, time, curve); }
void KeepCamera() { OnField<&CBaseField::KeepCamera>(); }
void RestoreCamera(D time, int curve) { OnField<&CBaseField::RestoreCamera>(time, curve); }

// −2 keeps the target, −1 the leader, 0 none, else the first unit the selector picks.
void SetCameraTarget(int selector) {
  // Whatever FindCameraTargetUnit returns is stored as it is, so −2 keeps the target only if the
  // search hands back the current unit. CurrentField plays no part here.
  if (selector == 0) CameraTargetUnit = nullptr;
  else CameraTargetUnit = FindCameraTargetUnit(selector);
}

void SetFogEnable(bool enable) {
  // Written straight into the field info rather than queued, so the switch does not wait for fog
  // changes requested earlier.
  if (CurrentField) CurrentFieldInfo().fogEnable = enable ? 1 : 0;
}

// The channels go on as whole numbers, while a queued colour holds floats from 0 to 1, so no
// scaling happens at this level.
void SetFogColor(int red, int green, int blue, D time, int curve) {
  OnField<&CBaseField::SetFogColor>(red, green, blue, time, curve);
}
void SetFogNear(F value, D time, int curve) { OnField<&CBaseField::SetFogNear>(value, time, curve); }
void SetFogFar(F value, D time, int curve) { OnField<&CBaseField::SetFogFar>(value, time, curve); }
void SetBlurScale(F value, D time, int curve) { OnField<&CBaseField::SetBlurScale>(value, time, curve); }
void SetBlurAlpha(F value, D time, int curve) { OnField<&CBaseField::SetBlurAlpha>(value, time, curve); }
void SetBlurCenter(F x, F y, D time, int curve) { OnField<&CBaseField::SetBlurCenter>(x, y, time, curve); }

// The strings are the names scripts call, so renaming a C++ function is harmless but changing a
// string breaks its callers. A leading underscore marks the entries that take a time and a curve
// number.
constexpr ScriptApiEntry kFieldScriptApiEntries[] = {
    Function<"FLD_SetWait", &SetWait>(),
    Function<"FLD_IsWait", &IsWait>(),
    Function<"FLD_SetCameraShake", &SetCameraShake>(),
    Function<"_FLD_SetCameraMoveSpeed", &SetCameraMoveSpeed>(),
    Function<"_FLD_SetCameraRotateSpeed", &SetCameraRotateSpeed>(),
    Function<"_FLD_SetCameraZoomSpeed", &SetCameraZoomSpeed>(),
    Function<"_FLD_SetCameraEye", &SetCameraEye>(),
    Function<"_FLD_SetCameraAt", &SetCameraAt>(),
    Function<"_FLD_SetCameraAxis", &SetCameraAxis>(),
    Function<"_FLD_SetCameraAngle", &SetCameraAngle>(),
    Function<"_FLD_SetCameraDis", &SetCameraDis>(),
    Function<"_FLD_MoveCameraAt", &MoveCameraAt>(),
    Function<"FLD_KeepCamera", &KeepCamera>(),
    Function<"_FLD_RestoreCamera", &RestoreCamera>(),
    Function<"FLD_SetCameraTarget", &SetCameraTarget>(),
    Function<"FLD_SetFogEnable", &SetFogEnable>(),
    Function<"_FLD_SetFogColor", &SetFogColor>(),
    Function<"_FLD_SetFogNear", &SetFogNear>(),
    Function<"_FLD_SetFogFar", &SetFogFar>(),
    Function<"_FLD_SetBlurScale", &SetBlurScale>(),
    Function<"_FLD_SetBlurAlpha", &SetBlurAlpha>(),
    Function<"_FLD_SetBlurCenter", &SetBlurCenter>(),
};

}  // namespace

// The table has static storage, so a list that only refers to it stays valid after the return.
ScriptApiList FieldCameraApi() { return kFieldScriptApiEntries; }
