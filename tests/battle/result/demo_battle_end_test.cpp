// The demo's first battle (group 12) run frame by frame until it ends. The party's first
// command phase waits for the player: the keys choose auto battle on the command screens,
// and from then on the party fights on its own. With the fixture's seeded random sources and
// the party worn down, the enemies win this battle (a won one would wait on the reward page for the player); the
// ending queues the script's "show_result", which runs with "BtlResult" set, and the battle
// process then closes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../running_battle_fixture.h"
#include "battle/battle_port.h"
#include "battle/battle_system.h"
#include "battle/phase/root_phase.h"
#include "gamedata/bt_text.h"
#include "script/script_vars.h"

namespace {

using namespace velmora;
using namespace velmora::battle;

class BattleDemoEnd : public RunningBattleFixture {
 protected:
  void SetUp() override {
    RunningBattleFixture::SetUp();
    saved_starter_ = core_environment().call_script;
  }
  void TearDown() override {
    core_environment().call_script = saved_starter_;
    RunningBattleFixture::TearDown();
  }

  std::function<bool(const char*, const char*)> saved_starter_;
};

TEST_F(BattleDemoEnd, TheEnemiesDecideTheBattleAndShowResultRuns) {
  // The two enter worn down (the battle's enemies would not beat them at full strength).
  ASSERT_TRUE(Member(1)->set_hp(3));
  ASSERT_TRUE(Member(2)->set_hp(3));
  const std::int32_t losses = Store().GetLoseCount();
  std::vector<std::string> started;
  core_environment().call_script = [&](const char* script, const char* label) {
    started.push_back(std::string(label) + " " + std::to_string(GetScriptVar("BtlResult")));
    return true;
  };
  SetScriptVar("BtlResult", 99);
  ASSERT_TRUE(port_initialize(12, 5));
  port_set_visible(true);
  port_set_active(true);
  ASSERT_TRUE(port_run());
  system_t* b = Battle();
  ASSERT_NE(b, nullptr);
  b->AddRef();
  ASSERT_TRUE(ChooseAutoBattle(b));
  bool ending_seen = false;
  int frames = 0;
  for (; frames < 60 * 600 && !b->closed(); ++frames) {
    if (auto phase = b->current_phase(); phase && phase->id == 20) ending_seen = true;
    Frame(b);
  }
  // Later turns gave every unit its command at once: no screen opened again.
  EXPECT_EQ(std::count(seen_.begin(), seen_.end(), "pc_command>choice_subject"), 1) << ::testing::PrintToString(seen_);
  EXPECT_TRUE(b->closed()) << "after " << frames << " frames in " << PhaseName(b) << " " << ::testing::PrintToString(seen_);
  EXPECT_TRUE(ending_seen);
  EXPECT_EQ(b->result, -1);  // the enemies win
  EXPECT_EQ(b->auto_battle_object, nullptr);  // the ending ended the auto battle
  EXPECT_EQ(started, std::vector<std::string>{"show_result -1"});
  EXPECT_EQ(GetScriptVar("BtlResult"), -1);
  EXPECT_EQ(Store().GetLoseCount(), losses + 1);  // settled once, by the ending
  b->Release();
  EXPECT_EQ(Store().GetLoseCount(), losses + 1);
}

}  // namespace
