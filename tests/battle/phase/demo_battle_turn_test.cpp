// The demo's first battle (group 12) run frame by frame through the battle process: the
// opening, the party's turn with both units told to guard on the command screens (the
// keys pick each unit and the guard verb), and the enemy's turn, up to the party's second
// turn, with the turn lines in the battle log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../running_battle_fixture.h"
#include "battle/battle_port.h"
#include "battle/battle_system.h"
#include "battle/input/pc_command_phase.h"
#include "battle/phase/root_phase.h"
#include "gamedata/bt_text.h"

namespace {

using namespace velmora;
using namespace velmora::battle;

using BattleDemoTurn = RunningBattleFixture;

TEST_F(BattleDemoTurn, AFullTurnOfTheFirstBattle) {
  Member(1);
  Member(2);
  system_t* b = StartDemoBattle();
  ASSERT_NE(b, nullptr);
  ASSERT_TRUE(WaitFor(b, "pc_command>choice_subject"));
  // The party's phase is held until it has ended, to read the actions it handed on (held
  // longer, the ended phase would go on stepping).
  auto party_phase = std::dynamic_pointer_cast<pc_command_phase_t>(b->current_phase());
  ASSERT_NE(party_phase, nullptr);
  action_list_t actions;
  auto frame = [&] {
    Frame(b);
    if (party_phase && b->current_phase() != party_phase) {
      actions = party_phase->actions;
      party_phase.reset();
    }
  };
  // Guard (the fourth verb) for each unit, in the order the pointer glides to them.
  ASSERT_TRUE(WaitFor(b, "pc_command>choice_subject"));
  Press(b, DIK_RETURN);
  ASSERT_TRUE(WaitFor(b, "pc_command>choice_subject>choice_verb"));
  for (int i = 0; i < 3; ++i) Press(b, DIK_DOWN);
  Press(b, DIK_RETURN);
  ASSERT_TRUE(WaitFor(b, "pc_command>choice_subject"));
  Press(b, DIK_RETURN);
  ASSERT_TRUE(WaitFor(b, "pc_command>choice_subject>choice_verb"));
  for (int i = 0; i < 3; ++i) Press(b, DIK_DOWN);
  input_.keys[DIK_RETURN] = 0x80;
  frame();
  input_.keys[DIK_RETURN] = 0;
  int frames = 0;
  for (; frames < 3000 && b->phase_counters[0] < 2; ++frames) {
    ASSERT_NE(b->current_phase(), nullptr) << "frame " << frames;
    frame();
  }
  EXPECT_EQ(b->phase_counters[0], 2);
  EXPECT_EQ(b->phase_counters[1], 1);
  EXPECT_EQ(b->result, -3);
  const std::vector<std::string> expected{
      "opening", "begin_turn", "pre_condition", "pre_command", "pc_command", "pc_command>choice_subject",
      "pc_command>choice_subject>choice_verb", "pc_command>choice_subject",
      "pc_command>choice_subject>choice_verb", "post_command",
      "end_check", "post_condition", "end_check",    "end_turn",    "pc_advance", "en_advance",
      "begin_turn", "decrement",     "pre_condition", "pre_command", "en_command", "post_command",
      "end_check", "post_condition", "end_check",    "end_turn",    "pc_advance", "en_advance",
      "middle_think", "begin_turn", "pre_condition"};
  EXPECT_EQ(seen_, expected);
  // Both guards reached the action list of the party's turn, each on its unit's own cell.
  ASSERT_EQ(actions.size(), 2u);
  for (const action_t& a : actions) {
    EXPECT_EQ(a.skill.id, 0x6200001);
    const std::shared_ptr<unit_t> actor = a.actor.lock();
    ASSERT_NE(actor, nullptr);
    EXPECT_EQ(a.target.cell, (grid_t{actor->cell_box.x0, actor->cell_box.y0}));
  }
  EXPECT_NE(actions[0].actor.lock(), actions[1].actor.lock());

  char party1[64], enemy1[64], party2[64];
  std::snprintf(party1, sizeof party1, get_bt_text(94).c_str(), 1);
  std::snprintf(enemy1, sizeof enemy1, get_bt_text(95).c_str(), 1);
  std::snprintf(party2, sizeof party2, get_bt_text(94).c_str(), 2);
  ASSERT_NE(std::string(party1), "1");  // the demo's own wording
  // The turn lines in order among the lines the turns wrote.
  std::vector<std::string> turn_lines;
  const auto& lines = b->log_drawer->line_list;  // newest first
  for (auto it = lines.rbegin(); it != lines.rend(); ++it)
    if (const std::string line = it->c_str(); line == party1 || line == enemy1 || line == party2) turn_lines.push_back(line);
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
