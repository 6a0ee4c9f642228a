// The yes answers of the auto battle and escape questions on a command phase.
#include <gtest/gtest.h>

#include <algorithm>

#include "battle/bare_unit.h"
#include "../input/input_fixture.h"
#include "battle/command/auto_escape.h"
#include "battle/unit/unit.h"
#include "gamedata/bt_tables.h"

namespace {

using namespace velmora;
using namespace velmora::battle;
using namespace velmora::battle::testing;

// Puts bare units on a two-sided grid, starts the command phase and checks what a yes to auto
// battle or to escape does to its command list. Auto battle keeps commands already given and fills
// in the rest, while escape replaces them all or, without its skill rows, changes nothing. Units
// must be added before begin().
class AutoEscape : public InputFixture {
 protected:
  void TearDown() override {
    // The skill table is global: rows left by one test would give the escape test that expects
    // none something to find.
    g_btSkill.empty();
    InputFixture::TearDown();
  }
  std::shared_ptr<unit_t> add_unit(int side, int row, float hp = 10) {
    auto unit = std::make_shared<::velmora::battle::testing::bare_unit_t>(battle_);
    unit->group = side;
    // A one-cell box, with both corners equal: side 1 stands in column -1 and the other side in
    // column 1, so row 2 of side 1 gives {-1, 2, -1, 2}.
    unit->cell_box = {side == 1 ? -1 : 1, row, side == 1 ? -1 : 1, row};
    unit->points[0] = hp;
    unit->max_points[0] = 10;
    unit->race_id = 100 + row;
    battle_->unit_list.add(unit);
    return unit;
  }
  void begin() {
    advancer::advance_context_t ctx;
    ctx.flags = advancer::advance_context_t::kClockRuns;
    phase_->begin(ctx);
  }
};

TEST_F(AutoEscape, AutoBattleCommandsEveryFreeUnitInARandomOrder) {
  auto a = add_unit(1, 0), b = add_unit(1, 1), c = add_unit(1, 2);
  add_unit(1, 3, 0);  // fallen: no command
  add_unit(2, 0);
  begin();
  ASSERT_TRUE(phase_->begin_command(a, true));
  phase_->under_edit->verb = 2;
  phase_->commit_command(true);  // a already has a command
  ASSERT_TRUE(phase_->begin_command(b, true));  // a half-made command is thrown away

  std::shared_ptr<void> request;
  ASSERT_TRUE(give_automatic_commands(*phase_, request));
  EXPECT_TRUE(request);
  EXPECT_FALSE(phase_->under_edit);
  // One command given by hand plus one each for b and c; the fallen unit and the enemy add none.
  ASSERT_EQ(phase_->commands.size(), 3u);
  // Index 0 still holds a's own command, so the automatic ones start at 1.
  for (std::size_t i = 1; i < 3; ++i) {
    EXPECT_EQ(phase_->commands[i]->automatic, 1) << i;
    EXPECT_EQ(phase_->commands[i]->verb, -1) << i;
  }
  std::vector<unit_t*> subjects = {phase_->commands[1]->subject.get(), phase_->commands[2]->subject.get()};
  // The order of the automatic commands is random, so both lists are sorted by address and
  // compared as sets.
  std::sort(subjects.begin(), subjects.end());
  std::vector<unit_t*> want = {b.get(), c.get()};
  std::sort(want.begin(), want.end());
  EXPECT_EQ(subjects, want);

  // Nobody free any more: nothing changes, the request stays the one made.
  const std::shared_ptr<void> kept = request;
  EXPECT_FALSE(give_automatic_commands(*phase_, request));
  EXPECT_EQ(request, kept);
  EXPECT_EQ(phase_->commands.size(), 3u);
}

TEST_F(AutoEscape, EscapeWithoutItsRowChangesNothing) {
  auto a = add_unit(1, 0);
  add_unit(1, 1);
  begin();
  ASSERT_TRUE(phase_->begin_command(a, true));
  phase_->under_edit->verb = 2;
  phase_->commit_command(true);
  EXPECT_FALSE(give_escape_commands(*phase_));
  // The refusal must come before any command is taken back, so a keeps its verb 2.
  ASSERT_EQ(phase_->commands.size(), 1u);
  EXPECT_EQ(phase_->commands[0]->verb, 2);
}

TEST_F(AutoEscape, EscapeTakesBackGivenCommandsAndGivesOneUnitTheEscape) {
  skill_row_t escape{}, follow{};
  escape.id = 0x6200002;
  escape.area = 0x11000001;
  follow.id = 0x6200003;
  follow.area = 0x11000001;
  g_btSkill.rows = {escape, follow};
  g_btSkill.reload = false;
  auto a = add_unit(1, 0), b = add_unit(1, 1), c = add_unit(1, 2);
  add_unit(2, 0);
  begin();
  ASSERT_TRUE(phase_->begin_command(a, true));
  phase_->under_edit->verb = 2;
  phase_->commit_command(true);  // given on the screens: taken back
  ASSERT_TRUE(give_escape_commands(*phase_));
  ASSERT_EQ(phase_->commands.size(), 3u);
  // The first command escapes (verb 7) on its subject's own cell; the others follow.
  const command_t& run = *phase_->commands[0];
  EXPECT_EQ(run.verb, 7);
  EXPECT_EQ(run.action.skill.id, 0x6200002);
  // Any of the three may be the one that escapes, so the target is compared with the subject's own
  // cell rather than a fixed one.
  EXPECT_EQ(run.target, (grid_t{run.subject->cell_box.x0, run.subject->cell_box.y0}));
  EXPECT_EQ(run.area, 0x11000001);
  for (std::size_t i = 1; i < 3; ++i) {
    EXPECT_EQ(phase_->commands[i]->action.skill.id, 0x6200003) << i;
    EXPECT_NE(phase_->commands[i]->subject, run.subject) << i;
  }
  for (const auto& u : {a, b, c}) EXPECT_TRUE(phase_->has_command(*u));
  EXPECT_NE(phase_->result(), 0);  // the escape is judged
}

}  // namespace
