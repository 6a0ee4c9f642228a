// The UNIT_ family of the script API (dungeon units by selector). The dungeon builds the
// bodies; until then each binding checks its arguments and acts as for a selector that
// picks no unit: setters do nothing, getters answer 0 and UNIT_GetDirID 2.
#include "script/script_api_families.h"
#include "dungeon/dungeon_script_apis.h"
#include "script/script_binding.h"

namespace {

using S = const char*;
using B = bool;
using D = double;
using F = float;

int NoUnitDirection(int) { return 2; }

constexpr ScriptApiEntry kEntries[] = {
    Stub<"UNIT_SetEventNo", void(int, int)>(),
    Stub<"UNIT_GetEventNoCount", int(int)>(),
    Stub<"UNIT_SetEventEnable", void(int, B)>(),
    Stub<"UNIT_GetEventEnableCount", int(int, B)>(),
    Stub<"UNIT_Release", void(int)>(),
    Stub<"UNIT_SetWait", void(int, D)>(),
    Stub<"_UNIT_SetPos", void(int, F, F, F, D, int)>(),
    Stub<"UNIT_GetPosX", D(int)>(),
    Stub<"UNIT_GetPosY", D(int)>(),
    Stub<"UNIT_GetPosZ", D(int)>(),
    Stub<"_UNIT_SetOffset", void(int, F, F, F, D, int)>(),
    Stub<"_UNIT_SetScale", void(int, F, F, F, D, int)>(),
    Stub<"_UNIT_SetDir", void(int, F, D, int)>(),
    Stub<"_UNIT_SetDirID", void(int, int, D)>(),
    Function<"UNIT_GetDirID", &NoUnitDirection>(),
    Stub<"_UNIT_SetColor", void(int, int, int, int, int, D, int)>(),
    Stub<"_UNIT_SetAlpha", void(int, int, D, int)>(),
    Stub<"_UNIT_SetAnime", void(int, S, B, D)>(),
    Stub<"UNIT_SetMotion", void(int, S)>(),
};

}  // namespace

ScriptApiList FieldUnitApi() { return kEntries; }
