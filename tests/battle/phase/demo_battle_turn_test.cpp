// The demo's first battle (group 12) run frame by frame through the battle process: the
// opening, the party's turn and the enemy's turn, up to the party's second turn, with the
// turn lines in the battle log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../running_battle_fixture.h"
#include "battle/battle_port.h"
#include "battle/battle_system.h"
#include "battle/phase/root_phase.h"
#include "gamedata/bt_text.h"

namespace {

using namespace velmora;
using namespace velmora::battle;

using BattleDemoTurn = RunningBattleFixture;

TEST_F(BattleDemoTurn, AFullTurnOfTheFirstBattle) {
  Member(1);
  Member(2);
  ASSERT_TRUE(port_initialize(12, 5));
  port_set_visible(true);
  port_set_active(true);
  ASSERT_TRUE(port_run());
  system_t* b = Battle();
  ASSERT_NE(b, nullptr);

  std::vector<std::string> phases;
  int frames = 0;
  b->AddRef();
  for (; frames < 3000 && b->phase_counters[0] < 2; ++frames) {
    auto phase = b->current_phase();
    ASSERT_NE(phase, nullptr) << "frame " << frames;
    if (phases.empty() || phases.back() != phase->name) phases.push_back(phase->name);
    b->Update(1.0 / 60.0);
  }
  EXPECT_EQ(b->phase_counters[0], 2);
  EXPECT_EQ(b->phase_counters[1], 1);
  EXPECT_EQ(b->result, -3);
  const std::vector<std::string> expected{
      "opening",   "begin_turn",    "pre_condition", "pre_command", "pc_command", "post_command",
      "end_check", "post_condition", "end_check",    "end_turn",    "pc_advance", "en_advance",
      "begin_turn", "decrement",     "pre_condition", "pre_command", "en_command", "post_command",
      "end_check", "post_condition", "end_check",    "end_turn",    "pc_advance", "en_advance",
      "middle_think", "begin_turn"};
  EXPECT_EQ(phases, expected);

  char party1[64], enemy1[64], party2[64];
  std::snprintf(party1, sizeof party1, get_bt_text(94).c_str(), 1);
  std::snprintf(enemy1, sizeof enemy1, get_bt_text(95).c_str(), 1);
  std::snprintf(party2, sizeof party2, get_bt_text(94).c_str(), 2);
  ASSERT_NE(std::string(party1), "1");  // the demo's own wording
  // The turn lines in order among the lines the turns wrote.
  std::vector<std::string> turn_lines;
  for (const auto& line : b->log_drawer->lines)
    if (line == party1 || line == enemy1 || line == party2) turn_lines.push_back(line);
  EXPECT_EQ(turn_lines, (std::vector<std::string>{party1, enemy1, party2}));
  // Kills raise the party's best kill chain.
  b->count_kill();
  b->count_kill();
  EXPECT_EQ(b->kill_count, 2);
  EXPECT_EQ(Store().records().max_kill, 2);
  port_release(0);
  b->Release();
}

}  // namespace
