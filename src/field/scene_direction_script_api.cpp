// The SCD_ family of the script API: SCD_Begin opens a scene direction for the object with an
// id, the SCD_Set* functions add timed commands to it and SCD_End closes it; the object then
// plays it on its own. Without an open direction the commands are dropped.
#include "field/field_object.h"
#include "field/field_script_apis.h"
#include "field/object_list.h"
#include "field/scene_direction.h"
#include "script/script_api_families.h"
#include "script/script_binding.h"

namespace {

using namespace brosselt;
using S = const char*;
using B = bool;
using D = double;
using F = float;

void Begin(int id) { BeginSceneDirection(FindSharedObject(FindObject(id))); }

void End(D time) { EndSceneDirection(time); }

int GetTag() { return OpenSceneObjectId(); }

void SetTimeRate(D time, D duration, S easing, D rate) { AddSceneCommand(SceneTimeRate(time, duration, easing, rate)); }

template <std::int32_t Kind>
void SetFlag(D time, B flag) {
  AddSceneCommand(SceneFlag(Kind, time, flag));
}

void SetParam(D time, int index, int value) { AddSceneCommand(SceneParam(time, index, value)); }

template <std::int32_t Kind>
void SetVector(D time, D duration, S easing, F x, F y, F z) {
  AddSceneCommand(SceneTween(Kind, time, duration, easing, x, y, z));
}

// The yaw comes first; the target is kept as (pitch, yaw, roll).
void SetAngle(D time, D duration, S easing, F yaw, F pitch, F roll) {
  AddSceneCommand(SceneTween(kSceneAngle, time, duration, easing, pitch, yaw, roll));
}

void SetColor(D time, D duration, S easing, F r, F g, F b, F a) {
  AddSceneCommand(SceneTween(kSceneColor, time, duration, easing, r, g, b, a));
}

void SetAnime(D time, D duration, S name, B loop) { AddSceneCommand(SceneAnime(time, duration, name, loop)); }

template <std::int32_t Kind>
void Mark(D time) {
  AddSceneCommand(SceneMark(Kind, time));
}

// The distance is the z of the scale; x and y go to 1 with it.
void SetCameraZoom(D time, D duration, S easing, F zoom) {
  AddSceneCommand(SceneTween(kSceneScale, time, duration, easing, 1.0f, 1.0f, zoom));
}

void SetCameraLock(D time, int id) { AddSceneCommand(SceneParam(time, 0, id)); }

constexpr ScriptApiEntry kSceneDirectionScriptApiEntries[] = {
    Function<"SCD_Begin", &Begin>(),
    Function<"SCD_End", &End>(),
    Function<"SCD_GetTag", &GetTag>(),
    Function<"SCD_SetTimeRate", &SetTimeRate>(),
    Function<"SCD_SetActive", &SetFlag<kSceneActive>>(),
    Function<"SCD_SetVisible", &SetFlag<kSceneVisible>>(),
    Function<"SCD_SetRemove", &SetFlag<kSceneRemove>>(),
    Function<"SCD_SetParam", &SetParam>(),
    Function<"SCD_SetPos", &SetVector<kScenePosition>>(),
    Function<"SCD_SetOffset", &SetVector<kSceneOffset>>(),
    Function<"SCD_SetScale", &SetVector<kSceneScale>>(),
    Function<"SCD_SetCenter", &SetVector<kSceneCenter>>(),
    Function<"SCD_SetAngle", &SetAngle>(),
    Function<"SCD_SetColor", &SetColor>(),
    Function<"SCD_SetAnime", &SetAnime>(),
    Function<"SCD_SetBackup", &Mark<kSceneBackup>>(),
    Function<"SCD_SetRestore", &Mark<kSceneRestore>>(),
    Function<"SCD_SetCameraEye", &SetVector<kScenePosition>>(),
    Function<"SCD_SetCameraAt", &SetVector<kSceneCenter>>(),
    Function<"SCD_SetCameraAngle", &SetAngle>(),
    Function<"SCD_SetCameraZoom", &SetCameraZoom>(),
    Function<"SCD_SetCameraSpeed", &SetColor>(),
    Function<"SCD_SetCameraLock", &SetCameraLock>(),
};

}  // namespace

ScriptApiList SceneDirectionApi() { return kSceneDirectionScriptApiEntries; }
