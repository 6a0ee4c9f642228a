// The btl_ family of the script API (the battle port): making, showing, running, reading
// and ending a battle; the level cap is the party record's; names and comments of game
// objects come from the game-data tables.
#include <optional>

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

using namespace velmora::battle;

bool Initialize(int group, int level_base) { return port_initialize(group, level_base); }
// The map's name may be left out: the battle then looks for the map with the empty name.
bool InitializeForMaptest(std::optional<S> name) { return port_initialize_for_maptest(name.value_or("")); }
bool IsVisible() { return port_is_visible(); }
void SetVisible(B flag) { port_set_visible(flag); }
bool IsActive() { return port_is_active(); }
void SetActive(B flag) { port_set_active(flag); }
bool Run() { return port_run(); }
int Result() { return port_result(); }
bool Release(int result) { return port_release(result); }
void Terminate() { port_terminate(); }
bool Capture(S name, int layer, D scale) { return port_capture(name, layer, scale); }
bool LookToPc(D rate) { return port_look_to_pc(rate); }
int LevelCap() { return velmora::get_level_cap(); }
void SetLevelCap(int level) { velmora::set_level_cap(level); }
void TakeoverUserData(double) { velmora::battle::takeover_user_data(); }

constexpr ScriptApiEntry kEntries[] = {
    Function<"btl_initialize_", &Initialize>(),
    Function<"btl_initialize_for_maptest_", &InitializeForMaptest>(),
    Function<"btl_is_visible", &IsVisible>(),
    Function<"btl_set_visible", &SetVisible>(),
    Function<"btl_is_active", &IsActive>(),
    Function<"btl_set_active", &SetActive>(),
    Function<"btl_run_", &Run>(),
    Function<"btl_result_", &Result>(),
    Function<"btl_release_", &Release>(),
    Function<"btl_terminate", &Terminate>(),
    Function<"btl_capture_", &Capture>(),
    Function<"btl_look_to_pc_", &LookToPc>(),
    // The number is type-tested and not used.
    Function<"takeover_user_data_", &TakeoverUserData>(),
    Function<"get_level_cap", &LevelCap>(),
    Function<"set_level_cap", &SetLevelCap>(),
    Function<"id_to_name", &velmora::battle::id_to_name>(),
    Function<"id_to_comment", &velmora::battle::id_to_comment>(),
};

}  // namespace

ScriptApiList BattlePortApi() { return kEntries; }
