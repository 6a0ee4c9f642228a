// The EFFTEST_ family of the script API (the effect test mode). The field scene builds
// the bodies; until then each binding checks its arguments and acts as with no effect
// test process: nothing is created and EFFTEST_Begin answers false.
#include <optional>

#include "script/script_api_families.h"
#include "field/field_script_apis.h"
#include "script/script_binding.h"

namespace {

using S = const char*;
using B = bool;

constexpr ScriptApiEntry kEntries[] = {
    Stub<"EFFTEST_SetEnable", void(std::optional<B>)>(),
    Stub<"EFFTEST_Release", void()>(),
    Stub<"EFFTEST_Create", B(S, S)>(),
    Stub<"EFFTEST_Capture", void()>(),
    Stub<"EFFTEST_Begin", B()>(),
};

}  // namespace

ScriptApiList EffectTestApi() { return kEntries; }
