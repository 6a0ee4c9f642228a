// What the battle port does to the party record: a reset for a new game, and the data
// carry-over that keeps the party but leaves nobody present.
#include <gtest/gtest.h>

#include "battle/battle_port.h"
#include "gamedata/party_fixture.h"
#include "scenario/game_state.h"
#include "script/script_system.h"

namespace {

using namespace velmora;

using BattlePort = PartyFixture;

TEST_F(BattlePort, ReleasingTheRunningBattleResetsTheParty) {
  Store().SetMoney(700);
  Member(1)->set_level(9);
  set_level_cap(30);
  store_.reset();  // the party now lives in the pending payload
  battle::release_running_battle();
  store_ = get_user_data();
  EXPECT_EQ(Store().GetMoney(), 0);
  EXPECT_EQ(Store().GetPlayerNum(), 0);
  EXPECT_EQ(Store().GetLevelCap(), 99);
}

// The program points the game-reset hook at the battle port: a new game (and every scenario
// reset, which starts one) ends with an empty party.
TEST_F(BattlePort, ANewGameThroughTheResetHookResetsTheParty) {
  SetGameResetHook([](bool) { battle::release_running_battle(); });
  Store().SetMoney(700);
  Member(1);
  store_.reset();
  InitGameState(true);
  SetGameResetHook(nullptr);
  ReleaseScript();
  store_ = get_user_data();
  EXPECT_EQ(Store().GetMoney(), 0);
  EXPECT_EQ(Store().GetPlayerNum(), 0);
}

TEST_F(BattlePort, TheTakeoverKeepsLevelsAndStockButNoPresentMembers) {
  Store().AddItemCount(kPotion, 2);
  Member(1)->set_level(9);
  Member(2);
  battle::takeover_user_data();
  EXPECT_EQ(Store().GetPlayerNum(), 0);
  EXPECT_FALSE(Store().IsExistPlayer(2));
  EXPECT_EQ(Store().find_player(1)->level(), 9);
  EXPECT_EQ(Store().GetItemCount(kPotion, false), 2);
}

}  // namespace
