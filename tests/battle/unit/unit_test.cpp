/*
 * Checks single battle units by setting their state directly and reading it back after one call or
 * a few clock steps. Small helpers build a unit data row, a bare unit on given cells and an
 * advance context; enemy and party units are built through their own constructors or factory where
 * their behaviour differs. The later tests follow a party member's HP, MP and poison from its
 * stored record into the battle unit and back. Group 1 is the party side and group 2 the enemy
 * side throughout, and several rules differ between them.
 */
#include <gtest/gtest.h>

#include "battle/phase/phase_test_battle.h"
#include "battle/unit/unit_kinds.h"
#include "gamedata/party_fixture.h"
#include "gamedata/unit_data.h"

namespace velmora::battle {
namespace {

using testing::bare_unit_t;
using testing::battle_holder_t;

// The row starts zeroed, so a test depends only on the size and a scale of 1.
unit_row_t row_of_extent(int extent) {
  unit_row_t row{};
  row.size = extent;
  row.scale = 1.0f;
  return row;
}

// The box includes both corners, hence the - 1: extent 2 at (3, 1) covers (3, 1) to (4, 2). The
// row gets the same extent so that size and box agree. The unit is not added to the battle's list;
// the caller holds it.
std::shared_ptr<bare_unit_t> unit_at(core_t* battle, int group, grid_t cell, int extent) {
  auto unit = std::make_shared<bare_unit_t>(battle, group);
  unit->info = row_of_extent(extent);
  unit->cell_box = {cell.x, cell.y, cell.x + extent - 1, cell.y + extent - 1};
  return unit;
}

// With the clock stopped the elapsed time is still passed on, so a test can show that the unit
// ignores it.
advancer::advance_context_t clocked(double elapsed, bool clock = true) {
  advancer::advance_context_t context;
  context.flags = clock ? advancer::advance_context_t::kClockRuns : 0;
  context.elapsed = elapsed;
  return context;
}

// An enemy's centre lies (extent - 1) / 2 cells from its origin in whole numbers: size 3 at (3, 1)
// gives (4, 2), while size 2 stays at (3, 1). Party units answer with their origin at every size
// tried.
TEST(BattleUnitTest, CenterCellOfEachSize) {
  struct case_t {
    grid_t origin;
    int extent;
    grid_t centre;
  } cases[] = {
      {{0, 2}, 1, {0, 2}},   {{-1, 3}, 2, {-1, 3}}, {{-2, 0}, 3, {-2, 0}},  // the party side: the origin
      {{3, 1}, 1, {3, 1}},   {{3, 1}, 2, {3, 1}},   {{3, 1}, 3, {4, 2}},
      {{10001, 0}, 3, {10002, 1}},
  };
  for (const case_t& c : cases) {
    // The side follows from the column: an origin below 1 makes a party unit, any other an enemy.
    auto unit = unit_at(nullptr, c.origin.x < 1 ? 1 : 2, c.origin, c.extent);
    EXPECT_EQ(unit->center_cell(), c.centre) << c.origin.x << "," << c.origin.y << " size " << c.extent;
  }
}

// Only the enemy larger than one cell gets an occupancy box here. It must follow set_cell together
// with cell_box, or the grid would go on blocking the cells the unit has left.
TEST(BattleUnitTest, LargeUnitsKeepAnOccupancyBoxOnTheGrid) {
  battle_holder_t h;
  const race_row_t race{};
  en_unit_t small(h.battle, h.battle, {3, 1}, race, row_of_extent(1), 1, 1, 0);
  en_unit_t large(h.battle, h.battle, {3, 1}, race, row_of_extent(2), 1, 1, 0);
  EXPECT_FALSE(small.occupancy);
  ASSERT_TRUE(large.occupancy);
  EXPECT_EQ(*large.occupancy, (box_t{3, 1, 4, 2}));
  large.set_cell({5, 0});
  EXPECT_EQ(large.cell_box, (box_t{5, 0, 6, 1}));
  EXPECT_EQ(*large.occupancy, large.cell_box);
  EXPECT_EQ(large.display_box, (box_t{3, 1, 4, 2}));  // the drawn box moves on its own
  EXPECT_EQ(large.center_offset, D3DXVECTOR3(0.5f, 0.0f, 0.5f));
}

// Conditions go when HP is below 1 before or after the change. So 0.5 to 0.9 clears them although
// the unit stays down, while 10 to 4 and 1 to 1 keep them.
TEST(BattleUnitTest, FallingOrRevivingClearsTheConditions) {
  struct case_t {
    float before, after;
    bool cleared;
  } cases[] = {{10, 0.5f, true}, {0, 1, true}, {0.5f, 0.9f, true}, {10, 4, false}, {1, 1, false}};
  for (const case_t& c : cases) {
    bare_unit_t unit;
    unit.points[0] = c.before;
    unit.conditions.add(10, 3, {0.0f, 0.05f}, true);
    // The mask is built before the change, so the check below compares a mask that was really set
    // with one that was cleared.
    unit.conditions.recompute_mask();
    unit.set_points({c.after, 7});
    EXPECT_EQ(unit.conditions.empty(), c.cleared) << c.before << " -> " << c.after;
    EXPECT_EQ(unit.conditions.mask == 0, c.cleared) << c.before << " -> " << c.after;
    EXPECT_EQ(unit.points[1], 7.0f);
  }
}

// Splitting halves the HP of both units but leaves at least 1: 1 / 2 is raised to 1, while 9
// becomes 4.5. The new half also takes over the first unit's activity and conditions, mask
// included.
TEST(BattleUnitTest, EnemiesSplitIntoHalves) {
  battle_holder_t h;
  race_row_t race{};
  race.activity = 3;
  en_unit_t whole(h.battle, h.battle, {3, 1}, race, row_of_extent(1), 1, 2, 0);
  whole.max_points[0] = 1.0f;
  whole.points[0] = 1.0f;
  whole.conditions.add(19, 2, {0.5f, 0.0f});
  en_unit_t half(h.battle, h.battle, {4, 1}, race, row_of_extent(1), 1, 0, 0);
  half.max_points[0] = 9.0f;
  half.points[0] = 9.0f;
  half.split_from(whole);
  EXPECT_EQ(whole.points[0], 1.0f);  // half of 1 is kept at 1
  EXPECT_EQ(half.points[0], 4.5f);
  EXPECT_TRUE(whole.shared_defeat && half.shared_defeat);
  EXPECT_EQ(half.activity, 2);
  EXPECT_TRUE(half.conditions.has(19));
  EXPECT_EQ(half.conditions.mask, 1u << 19);
  half.set_activity(0);
  EXPECT_EQ(half.activity, 3);  // the race's refill
  // With this flag set, a refill from 0 gives 1, although the race's activity is still 3.
  race.flags = 1;
  en_unit_t flagged(h.battle, h.battle, {5, 1}, race, row_of_extent(1), 1, 0, 0);
  flagged.set_activity(0);
  EXPECT_EQ(flagged.activity, 1);
}

// A shake of 0.4 seconds has four phases of 0.1, which scale the offset by 1, -1, 0.3 and -0.3.
// With an offset of 0.1 around y = 2 that gives 2.1, 1.9, 2.03 and 1.97.
TEST(BattleUnitTest, ShakesPlaceTheBodyInFourPhases) {
  bare_unit_t unit;
  unit.position = D3DXVECTOR3(1, 2, 3);
  unit.update_model_position();
  unit.push_position_modifier(0.4, D3DXVECTOR3(0, 0.1f, 0));
  unit.update_model_position();
  EXPECT_FLOAT_EQ(unit.model_position.y, 2.1f);
  const float expected[] = {1.9f, 2.03f, 1.97f};
  for (float y : expected) {
    unit.advance(clocked(0.05, false));  // a stopped clock holds the shake
    unit.advance(clocked(0.1));
    EXPECT_NEAR(unit.model_position.y, y, 1e-5f);
  }
  unit.advance(clocked(0.1));
  EXPECT_FALSE(unit.position_modifiers);  // released after phase 3
  // Only the four running steps of 0.1 count towards the age; the three stopped steps of 0.05 add
  // nothing.
  EXPECT_DOUBLE_EQ(unit.age, 0.4);
}

// A jump fills move_b and leaves move_a empty, so a slide can run beside it, and the prediction
// adds up both: x from the slide, y from the jump. A straight move takes both slots with one
// movement.
TEST(BattleUnitTest, MovementsFillTheirSlotsAndPredictions) {
  battle_holder_t h;
  auto unit = unit_at(h.battle, 2, {3, 1}, 1);
  unit->position = D3DXVECTOR3(0, 0, 0);
  unit->start_parabola_move({1.0, 0.0, 2.0});
  // Holding the jump here also keeps its address from being reused, so the last comparison really
  // tells the old movement from the new one.
  const auto jump = unit->move_b.lock();
  ASSERT_TRUE(jump);
  EXPECT_TRUE(unit->move_a.expired());
  EXPECT_FALSE(unit->is_settled());  // a movement runs, the queue is empty
  unit->start_horizontal_move({1.0, D3DXVECTOR3(4, 0, 0), curve_t{}});
  EXPECT_EQ(unit->move_b.lock(), jump);  // a slide keeps the jump
  EXPECT_EQ(unit->predict_position(0.0), unit->position);
  const D3DXVECTOR3 ahead = unit->predict_position(0.5);
  EXPECT_GT(ahead.x, 0.0f);
  EXPECT_GT(ahead.y, 0.0f);
  EXPECT_EQ(unit->position, D3DXVECTOR3(0, 0, 0));  // predicting moves nothing
  unit->start_straight_move({1.0, D3DXVECTOR3(1, 1, 1), curve_t{}});
  EXPECT_EQ(unit->move_a.lock(), unit->move_b.lock());  // a straight move replaces both
  EXPECT_NE(unit->move_b.lock(), jump);
}

// The offset is taken off after multiplying by the scale and a factor for the side: 7.5 in x and 8
// in z for enemies, 6 in z for the party. At scale 2 an enemy's z offset of 0.75 becomes -12.
TEST(BattleUnitTest, RemovingTheCentreOffset) {
  bare_unit_t enemy(nullptr, 2);
  enemy.center_offset = D3DXVECTOR3(0.5f, 0, 0.75f);
  const D3DXVECTOR3 p = enemy.remove_center_offset(D3DXVECTOR3(0, 0, 0), 1.0f);
  EXPECT_FLOAT_EQ(p.x, -0.5f * 7.5f);
  EXPECT_FLOAT_EQ(p.z, -0.75f * 8.0f);
  EXPECT_FLOAT_EQ(enemy.remove_center_offset(D3DXVECTOR3(0, 0, 0), 2.0f).z, -1.5f * 8.0f);
  bare_unit_t member(nullptr, 1);
  member.center_offset = D3DXVECTOR3(0.5f, 0, 0.25f);
  const D3DXVECTOR3 q = member.remove_center_offset(D3DXVECTOR3(0, 0, 0), 1.0f);
  EXPECT_FLOAT_EQ(q.x, 0.0f);  // the party side keeps its x
  EXPECT_FLOAT_EQ(q.z, -0.25f * 6.0f);
}

// Both calls share one token, and it lives as long as either handle does. The inner block drops
// the two handles, so the last check sees it gone.
TEST(BattleUnitTest, DepthTokenLivesWhileHeld) {
  EXPECT_FALSE(depth_token_held());
  {
    auto first = acquire_depth_token();
    auto second = acquire_depth_token();
    EXPECT_EQ(first, second);
    EXPECT_TRUE(depth_token_held());
  }
  EXPECT_FALSE(depth_token_held());
}

class PartyUnitTest : public PartyFixture {};

// Entering raises 0 HP to 1 but leaves 0 MP alone, and the stored poison becomes condition 10 with
// the same rate and turns.
TEST_F(PartyUnitTest, EntersWithClampedValuesAndWritesBackOnce) {
  battle_holder_t h;
  std::shared_ptr<unit_data_t> member = Member(1);
  ASSERT_TRUE(member);
  member->set_hp_mp(0.0f, 0.0f);
  member->set_poison(0.05f, 4);
  auto unit = make_pc_unit(h.battle, h.battle, {-1, 2}, member, row_of_extent(1));
  ASSERT_TRUE(unit);
  EXPECT_EQ(unit->points[0], 1.0f);  // 0 HP enters with 1
  EXPECT_EQ(unit->points[1], 0.0f);
  EXPECT_GT(unit->max_points[0], 1.0f);
  EXPECT_TRUE(unit->write_back_pending);
  EXPECT_EQ(unit->conditions.max_turns(10), 4);
  EXPECT_FLOAT_EQ(unit->conditions.fold(10, {0.0f, 0.0f}).second, 0.05f);
  EXPECT_EQ(h.battle->unit_list.units().size(), 1u);  // entering lists the unit

  // A fallen unit with a little MP: 1 HP and 0 MP go back, and the poison with its turns.
  unit->points[0] = 0.0f;
  unit->points[1] = 0.5f;
  removed_ids_t removed;
  // One tick uses up a turn, so the poison that entered with 4 goes back with 3.
  unit->conditions.tick(true, removed);
  unit->write_back();
  EXPECT_EQ(member->hp(), 1.0f);
  EXPECT_EQ(member->mp(), 0.0f);
  EXPECT_EQ(member->poison_turns(), 3);
  EXPECT_FLOAT_EQ(member->poison_rate(), 0.05f);
  EXPECT_FALSE(unit->write_back_pending);
  // The first write-back cleared the pending flag, so this new HP must not reach the record.
  unit->points[0] = 5.0f;
  unit->write_back();  // once only
  EXPECT_EQ(member->hp(), 1.0f);
}

TEST_F(PartyUnitTest, WriteBackKeepsValuesWithinTheMaxima) {
  struct case_t {
    float hp, mp;
    bool poisoned;
    float want_hp, want_mp;
  } cases[] = {{3.0f, 2.5f, false, 3.0f, 2.5f}, {1e6f, 1e6f, false, -1, -1}, {0.9f, 0.99f, true, 1.0f, 0.0f}};
  for (const case_t& c : cases) {
    battle_holder_t h;
    std::shared_ptr<unit_data_t> member = Member(1);
    // Clears the stored poison first, so that any found after the write-back must have come from
    // the unit's conditions.
    member->set_poison(0.0f, 0);
    auto unit = make_pc_unit(h.battle, h.battle, {-1, 0}, member, row_of_extent(1));
    const max_hp_mp_t max = member->max_hp_mp();
    unit->points[0] = c.hp;
    unit->points[1] = c.mp;
    if (c.poisoned) unit->conditions.add(10, 0, {0.0f, 0.05f});  // run out: nothing carried
    unit->write_back();
    EXPECT_FLOAT_EQ(member->hp(), c.want_hp < 0 ? max.hp : c.want_hp) << c.hp;
    EXPECT_FLOAT_EQ(member->mp(), c.want_mp < 0 ? max.mp : c.want_mp) << c.mp;
    EXPECT_EQ(member->poison_turns(), 0);
    EXPECT_EQ(member->poison_rate(), 0.0f);
  }
}

}  // namespace
}  // namespace velmora::battle
