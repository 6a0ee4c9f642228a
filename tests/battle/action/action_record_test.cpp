// The action record: where it says the actor stands, its target column kept relative to its
// side's first column so that a command survives the columns moving before it is resolved,
// the per-target records and the shared outcome of copies.
#include <gtest/gtest.h>

#include <cmath>

#include "battle/action/action.h"
#include "battle/phase/phase_test_battle.h"

namespace {

using namespace velmora;
using namespace velmora::battle;
using velmora::battle::testing::battle_holder_t;

// Each test builds actions for one party unit on a grid whose side boxes are set by hand, then
// reads back what the constructor stored or worked out from the unit and those boxes. The fixture
// is built anew for each test, so a test may shift columns, move the actor or drop a unit without
// disturbing the others. Actions and records are only constructed and copied here; no turn is
// resolved.
struct ActionRecord : ::testing::Test {
  battle_holder_t h;
  std::shared_ptr<unit_t> actor;
  void SetUp() override {
    // Boxes run x0, y0, x1, y1. The first column is the one nearest column 0, so it is x0 for the
    // enemy (3) but x1 for the party (-1).
    h.battle->grid_manager.extent[side_enemy] = {3, 0, 5, 2};
    h.battle->grid_manager.extent[side_party] = {-2, 0, -1, 5};
    actor = h.add_unit(side_party, {-1, 1, -1, 1});
  }
  // The NaN in the default position makes the constructor take the place from the actor; a test
  // that passes a real position gets it back unchanged.
  action_t make(grid_t cell, bool automatic = false, D3DXVECTOR3 at = D3DXVECTOR3(NAN, 0, 0)) {
    skill_row_t row{};
    row.id = 0x6000001;
    row.power = 3;  // the element
    return action_t(actor, at, row, 77, cell, automatic, false, true, {1.5f, 2.5f}, nullptr);
  }
};

TEST_F(ActionRecord, TheConstructorKeepsWhatItIsGiven) {
  item_row_t potion{};
  skill_row_t row{};
  row.power = 2;
  const action_t a(actor, D3DXVECTOR3(1, 2, 3), row, 99, {4, 1}, false, true, false, {1.5f, 2.5f}, &potion);
  EXPECT_EQ(a.actor.lock(), actor);
  EXPECT_EQ(a.position, D3DXVECTOR3(1, 2, 3));
  EXPECT_EQ(a.seed, 99u);
  EXPECT_EQ(a.element, 2);
  EXPECT_FALSE(a.automatic);
  EXPECT_TRUE(a.requital);
  EXPECT_FALSE(a.commanded);
  EXPECT_EQ(a.hp_cost, 1.5f);
  EXPECT_EQ(a.mp_cost, 2.5f);
  EXPECT_EQ(a.item, &potion);
  EXPECT_EQ(a.target.cell, (grid_t{4, 1}));
  EXPECT_TRUE(a.target.cells.empty() && a.target.points.empty());
  EXPECT_EQ(a.outcome, nullptr);
  EXPECT_EQ(a.reinforcements, nullptr);
  EXPECT_EQ(a.lapsed_effect, nullptr);
  EXPECT_EQ(a.start_time, 0.0);
  EXPECT_EQ(a.skill_motion, nullptr);
}

TEST_F(ActionRecord, ANaNPositionIsWhereTheActorStandsHalfASecondLater) {
  actor->position = D3DXVECTOR3(5, 0, 7);
  EXPECT_EQ(make({4, 1}).position, D3DXVECTOR3(5, 0, 7));  // nothing moves it
  move::straight_t::param_t move;
  move.end = D3DXVECTOR3(10, 0, 7);
  move.duration = 1.0;
  actor->start_straight_move(move);
  // The expected place comes from the unit's own prediction, so the test doesn't depend on how the
  // move runs between its ends.
  const D3DXVECTOR3 later = actor->predict_position(0.5);
  EXPECT_EQ(make({4, 1}).position, later);
  // Without this check the comparison above would also pass for a constructor that ignored the
  // move.
  EXPECT_NE(later, actor->position);
}

// The relative column survives the first columns moving; a target in a side's first column
// keeps relative column 0 and still finds its side.
TEST_F(ActionRecord, RelativeColumnsSurviveColumnShifts) {
  // The relative column is taken with first columns 3 and -1, then added to the new ones: enemy 5
  // - 3 = 2 and 2 + 2 = 4; party -2 - (-1) = -1 and -1 + -1 = -2.
  struct Case {
    const char* name;
    grid_t cell;
    std::int32_t relative;
    int enemy_first, party_near;  // the first columns when the action is resolved
    grid_t resolved;
  };
  const Case cases[] = {
      {"enemy column 5 of first 3, first becomes 2", {5, 1}, 2, 2, -1, {4, 1}},
      {"unchanged columns", {5, 1}, 2, 3, -1, {5, 1}},
      {"the first enemy column itself", {3, 0}, 0, 2, -1, {2, 0}},
      {"the party's near column", {-1, 4}, 0, 3, -2, {-2, 4}},
      {"the party's far column", {-2, 4}, -1, 3, -1, {-2, 4}},
      {"column 0 stays 0", {0, 2}, 0, 1, -1, {0, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous case left its own columns behind, and the constructor reads the extents as they
    // are at that moment, so they are put back before the action is made.
    h.battle->grid_manager.extent[side_enemy].x0 = 3;
    h.battle->grid_manager.extent[side_party].x1 = -1;
    const action_t a = make(c.cell);
    EXPECT_EQ(a.relative_col, c.relative);
    EXPECT_EQ(a.relative_row, c.cell.y);
    h.battle->grid_manager.extent[side_enemy].x0 = c.enemy_first;
    h.battle->grid_manager.extent[side_party].x1 = c.party_near;
    EXPECT_EQ(a.absolute_target(h.battle->grid_manager), c.resolved);
  }
}

TEST_F(ActionRecord, AnAutomaticActionOrAGoneActorKeepsNoRelativeColumn) {
  // A commanded action at the same cell would keep 5 - 3 = 2.
  EXPECT_EQ(make({5, 1}, true).relative_col, 0);
  std::shared_ptr<unit_t> lone = h.make_unit();
  const action_t a(lone, D3DXVECTOR3(0, 0, 0), skill_row_t{}, 1, {5, 1}, false, false, true, {0.0f, 0.0f}, nullptr);
  EXPECT_EQ(a.relative_col, 2);
  // The action holds its actor weakly, so this must release the last owner. The stored column was
  // fixed at construction; only a fresh calculation sees that the actor is gone.
  lone.reset();
  EXPECT_EQ(a.relative_column(5), 0);
}

TEST_F(ActionRecord, CopiesShareTheOutcome) {
  action_t a = make({4, 0});
  a.outcome = std::make_shared<action_t::responses_t>();
  a.reinforcements = std::make_shared<std::vector<action_t::reinforcement_t>>();
  a.target.points.push_back(D3DXVECTOR3(1, 2, 3));
  a.phase_times[2] = 0.75;
  // Built with another cell, so the assignment has to replace a target that is already filled in.
  action_t b = make({5, 2});
  b = a;
  EXPECT_EQ(b.outcome, a.outcome);
  EXPECT_EQ(b.reinforcements, a.reinforcements);
  EXPECT_EQ(b.target.cell, (grid_t{4, 0}));
  EXPECT_EQ(b.target.points.size(), 1u);
  EXPECT_EQ(b.phase_times[2], 0.75);
  EXPECT_EQ(a.outcome.use_count(), 2);  // a and b
}

TEST_F(ActionRecord, ResponseRecordsStartFromTheUnit) {
  auto fallen = h.add_unit(side_enemy, {4, 1, 5, 2}, 0.0f);
  // Set before the record is made, because the record copies the gauges at construction; index 1
  // is MP.
  fallen->points[1] = 6;
  const action_t::response_t r(std::static_pointer_cast<unit_t>(fallen));
  EXPECT_EQ(r.hp_before, 0.0f);
  EXPECT_EQ(r.hp_after, 0.0f);
  EXPECT_EQ(r.mp_before, 6.0f);
  EXPECT_EQ(r.mp_after, 6.0f);
  EXPECT_EQ(r.cell_before, (grid_t{4, 1}));
  EXPECT_EQ(r.box_before, (box_t{4, 1, 5, 2}));
  // The unset mark keeps "no new cell" apart from a real cell such as 0,0. Likewise -1 for
  // conditions differs from 0, which means none are held.
  EXPECT_EQ(r.cell_after, (grid_t{kUnsetField, kUnsetField}));
  EXPECT_EQ(r.amount, kUnsetField);
  EXPECT_EQ(r.conditions_after, -1);
  EXPECT_EQ(r.flags, 0u);
  EXPECT_EQ(r.added, nullptr);

  // With no unit the fields are plain zeros instead of the unset marks, so a zero amount here
  // doesn't stand for a hit.
  const action_t::response_t empty{std::shared_ptr<unit_t>()};
  EXPECT_EQ(empty.amount, 0);
  EXPECT_EQ(empty.conditions_after, 0);
  EXPECT_EQ(empty.cell_after, (grid_t{0, 0}));

  // One record is made per unit, in the order given, and a unit already at 0 HP still gets its
  // own.
  const action_t::responses_t outcome({actor, std::static_pointer_cast<unit_t>(fallen)});
  ASSERT_EQ(outcome.responses.size(), 2u);
  EXPECT_EQ(outcome.responses[1].target.lock(), fallen);
  EXPECT_EQ(outcome.dear_after, kUnsetField);
  EXPECT_EQ(outcome.kill_count_after, kUnsetField);
  EXPECT_FALSE(outcome.miss || outcome.moved || outcome.chain_break);
}

}  // namespace
