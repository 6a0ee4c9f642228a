// The party's command phase: commands begun, committed and undone, the automatic commands
// of confused units, the action list its leaving builds, and the item reservations.
#include <gtest/gtest.h>

#include "battle/input/pc_command_phase.h"
#include "battle/unit/unit.h"
#include "input_fixture.h"

namespace {

using namespace velmora;
using namespace velmora::battle;
using namespace velmora::battle::testing;

class CommandPhase : public InputFixture {
 protected:
  std::shared_ptr<unit_t> add_unit(int side, int row, bool confused = false) {
    auto unit = std::make_shared<unit_t>(battle_);
    unit->side = side;
    unit->box = {side == 1 ? -1 : 1, row, side == 1 ? -1 : 1, row};
    unit->hp = 10;
    unit->max_hp = 10;
    unit->race_id = 100 + row;
    if (confused) unit->conditions.add(12, condition_instance_t{});
    battle_->unit_list.add(unit);
    return unit;
  }
  void begin() {
    advancer::advance_context_t ctx;
    ctx.flags = advancer::advance_context_t::kClockRuns;
    phase_->begin(ctx);
  }
  void give(const std::shared_ptr<unit_t>& unit, int verb = 2) {
    ASSERT_TRUE(phase_->begin_command(unit, true));
    phase_->under_edit->verb = verb;
    phase_->commit_command(true);
  }
};

TEST_F(CommandPhase, GivenCommandsAreUndoneDownToTheAutomaticOnes) {
  auto confused = add_unit(1, 0, true);
  auto a = add_unit(1, 1), b = add_unit(1, 2);
  add_unit(2, 0);
  begin();
  ASSERT_EQ(phase_->commands.size(), 1u);
  EXPECT_EQ(phase_->automatic_count, 1);
  EXPECT_EQ(phase_->expected_count, 3);  // one automatic + two able units without a command
  EXPECT_EQ(phase_->commands[0]->subject, confused);
  EXPECT_FALSE(phase_->begin_command(add_unit(2, 1), true));  // no player unit

  give(a);
  EXPECT_TRUE(phase_->has_command(*a));
  EXPECT_NE(a->cell_offset, D3DXVECTOR3(0, 0, 0));  // placed in the queue in front
  EXPECT_FALSE(std::isnan(phase_->commands[1]->position.x));
  give(b);
  EXPECT_EQ(phase_->command_subject(2), b);
  EXPECT_FALSE(phase_->command_subject(3));

  EXPECT_TRUE(phase_->undo_last_command(true));
  EXPECT_FALSE(phase_->has_command(*b));
  EXPECT_EQ(b->cell_offset, D3DXVECTOR3(0, 0, 0));
  give(b);
  EXPECT_TRUE(phase_->undo_given_commands());
  EXPECT_EQ(phase_->commands.size(), 1u);
  EXPECT_TRUE(phase_->undo_given_commands());  // nothing removed, still true
  EXPECT_FALSE(phase_->undo_last_command(true));  // the last one is automatic
  EXPECT_EQ(phase_->subject_order.back().lock(), a);  // the last one undone
}

TEST_F(CommandPhase, EveryoneConfusedMakesAnAllAutomaticTurn) {
  add_unit(1, 0, true);
  add_unit(1, 1, true);
  begin();
  EXPECT_EQ(phase_->commands.size(), 2u);
  EXPECT_EQ(phase_->automatic_count, 2);
  EXPECT_FALSE(phase_->undo_last_command(true));
  EXPECT_TRUE(phase_->undo_given_commands());
  EXPECT_EQ(phase_->commands.size(), 2u);
}

TEST_F(CommandPhase, TheAutomaticBattleCommandsEveryAbleUnit) {
  battle_->automatic = true;
  auto a = add_unit(1, 0), b = add_unit(1, 1), confused = add_unit(1, 2, true);
  auto down = add_unit(1, 3);
  down->hp = 0;
  begin();
  EXPECT_EQ(phase_->commands.size(), 3u);
  EXPECT_EQ(phase_->automatic_count, 3);
  EXPECT_EQ(phase_->expected_count, 3);
  EXPECT_FALSE(phase_->has_command(*down));
  for (const auto& c : phase_->commands) EXPECT_EQ(c->action.skill.id, 0x6100000);
}

TEST_F(CommandPhase, LeavingBuildsTheActionsWithConfusedCommandsSettled) {
  auto confused = add_unit(1, 0, true);
  auto a = add_unit(1, 1), b = add_unit(1, 2);
  begin();
  give(a);
  give(b);
  phase_->leave();
  ASSERT_EQ(phase_->actions.size(), 3u);
  int seen_confused = 0;
  for (const action_t& act : phase_->actions) {
    if (act.subject == confused) {
      ++seen_confused;
      EXPECT_TRUE(act.confused);
      EXPECT_TRUE(act.row.id == 0x6100000 || act.row.id == 0x6200005);
      if (act.row.id == 0x6200005) EXPECT_EQ(act.target.cell, grid_t({-1, 0}));
    } else {
      EXPECT_FALSE(act.confused);
    }
  }
  EXPECT_EQ(seen_confused, 1);
  // The given commands keep their order around the re-inserted automatic one.
  std::vector<unit_t*> order;
  for (const action_t& act : phase_->actions)
    if (act.subject != confused) order.push_back(act.subject.get());
  EXPECT_EQ(order, (std::vector<unit_t*>{a.get(), b.get()}));
  for (const auto& c : phase_->commands)
    if (c->automatic) EXPECT_EQ(c->verb, 1);
}

TEST_F(CommandPhase, ReservedItemsCountEveryCommandUsingThem) {
  auto a = add_unit(1, 0), b = add_unit(1, 1), c = add_unit(1, 2);
  begin();
  item_row_t potion{}, ether{};
  for (auto [unit, item] : {std::pair{a, &potion}, std::pair{b, &potion}, std::pair{c, (item_row_t*)nullptr}}) {
    ASSERT_TRUE(phase_->begin_command(unit, false));
    phase_->under_edit->action.item = item;
    phase_->commit_command(false);
  }
  const auto reserved = phase_->reserved_items();
  EXPECT_EQ(reserved.size(), 1u);
  EXPECT_EQ(reserved.at(&potion), 2);
  EXPECT_EQ(reserved.count(&ether), 0u);
}

}  // namespace
