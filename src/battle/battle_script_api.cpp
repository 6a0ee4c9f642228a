// The btl_ family of the script API (the battle port). The battle core builds the bodies;
// until then each binding checks its arguments and acts as with no battle: false or
// nothing and the last battle result -3; the level cap is the party record's. Names and comments of game
// objects come from the game-data tables.
#include "battle/battle_port.h"
#include "framework/core.h"
#include "gamedata/game_names.h"
#include "gamedata/user_data_store.h"
#include "script/script_api_families.h"
#include "battle/battle_script_api.h"
#include "script/script_binding.h"

namespace {

using S = const char*;
using B = bool;
using D = double;

// With no battle process, the result the last battle process left (-3 before any).
int NoBattleResult() { return velmora::g_lastBattleResult; }
int LevelCap() { return velmora::get_level_cap(); }
void SetLevelCap(int level) { velmora::set_level_cap(level); }
void TakeoverUserData(double) { velmora::battle::takeover_user_data(); }

constexpr ScriptApiEntry kEntries[] = {
    Stub<"btl_initialize_", B(int, int)>(),
    Stub<"btl_initialize_for_maptest_", B(S)>(),
    Stub<"btl_is_visible", B()>(),
    Stub<"btl_set_visible", void(B)>(),
    Stub<"btl_is_active", B()>(),
    Stub<"btl_set_active", void(B)>(),
    Stub<"btl_run_", B()>(),
    Function<"btl_result_", &NoBattleResult>(),
    Stub<"btl_release_", B(int)>(),
    Stub<"btl_terminate", void()>(),
    Stub<"btl_capture_", B(S, int, D)>(),
    Stub<"btl_look_to_pc_", B(D)>(),
    // The number is type-tested and not used.
    Function<"takeover_user_data_", &TakeoverUserData>(),
    Function<"get_level_cap", &LevelCap>(),
    Function<"set_level_cap", &SetLevelCap>(),
    Function<"id_to_name", &velmora::battle::id_to_name>(),
    Function<"id_to_comment", &velmora::battle::id_to_comment>(),
};

}  // namespace

ScriptApiList BattlePortApi() { return kEntries; }
