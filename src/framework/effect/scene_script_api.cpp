/*
 * Exposes the ambient particle layer to scripts: thin wrappers forward their arguments to the
 * scene setters or to CSceneMgr, and SceneScriptBodies hands out the table that pairs each command
 * name with its wrapper.
 */
#include "framework/effect/scene_script_api.h"

#include <optional>

#include "framework/effect/scene_mgr.h"
#include "script/script_binding.h"

namespace {

// Deleting null does nothing, so the command may come while Instance returns null.
void SceneRelease() { delete CSceneMgr::Instance(); }
void SceneExec(std::optional<bool> prewarm) { CSceneMgr::Exec(prewarm.value_or(false)); }
void SceneSetInfo(int kind, float a, float b, double density, const char* texture) {
  SetSceneInfo(kind, a, b, density, texture);
}
void SceneSetArea(float halfExtent, float top, float bottom) { SetSceneArea(halfExtent, top, bottom); }
void SceneSetCamera(double transition, double yaw, double pitch, double roll) {
  SetSceneCamera(transition, yaw, pitch, roll);
}
// An omitted angle is passed on as 0.
void SceneSetFov(std::optional<float> degrees) { SetSceneFov(degrees.value_or(0.0f)); }

constexpr ScriptApiEntry kEntries[] = {
    Function<"_SceneRelease", &SceneRelease>(), Function<"_SceneExec", &SceneExec>(),       Function<"_SceneSetInfo", &SceneSetInfo>(),
    Function<"_SceneSetArea", &SceneSetArea>(), Function<"_SceneSetCamera", &SceneSetCamera>(),
    Function<"_SceneSetFov", &SceneSetFov>(),
};

}  // namespace

ScriptApiList SceneScriptBodies() { return kEntries; }
