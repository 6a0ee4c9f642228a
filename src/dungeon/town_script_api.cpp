// The GM_ family of the script API (the town facilities and their lists). The town
// builds the bodies; until then each binding checks its arguments and opens nothing.
#include "script/script_api_families.h"
#include "dungeon/dungeon_script_apis.h"
#include "script/script_binding.h"

namespace {

using S = const char*;
using B = bool;

constexpr ScriptApiEntry kEntries[] = {
    Stub<"GM_Command", B(S, B)>(),
    Stub<"GM_ClearItemList", void()>(),
    Stub<"GM_AddItemList", void(int)>(),
    Stub<"GM_ClearTradeList", void()>(),
    Stub<"GM_AddTradeList", void(int)>(),
    Stub<"GM_Store", B(S, B)>(),
    Stub<"GM_ClearAlchemyList", void()>(),
    Stub<"GM_AddAlchemyList", void(int)>(),
    Stub<"GM_Smith", B(S, B)>(),
    Stub<"GM_ClearQuestList", void()>(),
    Stub<"GM_AddQuestList", void(int)>(),
    Stub<"GM_Quest", B(S, int)>(),
};

}  // namespace

ScriptApiList TownApi() { return kEntries; }
