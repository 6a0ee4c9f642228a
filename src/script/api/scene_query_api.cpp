// The scene, staff-roll and system query functions of the script API, and "NaN". Their
// bodies belong to the scene and query bindings; until those are built each binding
// checks its arguments and answers its result type's default.
#include <optional>

#include "script/script_api_families.h"
#include "script/script_binding.h"
#include "script/script_user_types.h"

namespace {

using S = const char*;
using B = bool;
using D = double;
using F = float;

// This build is never the debug build.
bool IsDebug() { return false; }
double NaN() { return ScriptQuietNaN(); }

constexpr ScriptApiEntry kSceneQueries[] = {
    Stub<"_SceneRelease", void()>(),
    Stub<"_SceneExec", void(std::optional<B>)>(),
    Stub<"_SceneSetInfo", void(int, F, F, D, S)>(),
    Stub<"_SceneSetArea", void(F, F, F)>(),
    Stub<"_SceneSetCamera", void(D, D, D, D)>(),
    Stub<"_SceneSetFov", void(F)>(),
    Stub<"_BeginStaffroll", B(S, B)>(),
    Stub<"CheckTypeName", B(S)>(),
    Function<"IsDebug", &IsDebug>(),
    Stub<"IsLogin", B()>(),
    Stub<"_RequestGameServer", S(S, S)>(),
    Stub<"_EncodeBase64", S(S, B)>(),
    Stub<"_UrlEncode", S(S)>(),
    Stub<"IsSkipBattle", B()>(),
    Stub<"IsSkipTrain", B()>(),
};

constexpr ScriptApiEntry kNaN[] = {Function<"NaN", &NaN>()};

}  // namespace

ScriptApiList SceneQueryApi() { return kSceneQueries; }
ScriptApiList NaNApi() { return kNaN; }
