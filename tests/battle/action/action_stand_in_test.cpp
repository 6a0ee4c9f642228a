// The least action execution of a side's turn: automatic actions (auto battle, confusion)
// are aimed when the turn is resolved, and an attack hurts every living unit of the other
// side that stands in its area at the target cell.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/action/action.h"
#include "battle/phase/phase_test_battle.h"

namespace {

using namespace velmora::battle;
using velmora::AREA_ID;
using velmora::battle::testing::battle_holder_t;

// A 3 x 3 enemy block (columns 10001 to 10003, rows 0 to 2) and one party unit.
struct turn_t {
  battle_holder_t h;
  std::shared_ptr<unit_t> actor;
  turn_t() {
    h.battle->grid_manager.setup({3, 3}, 1, 1);
    actor = h.add_unit(side_party, {-1, 0, -1, 0});
  }
  action_t attack(grid_t cell, std::int32_t reach, AREA_ID area = area_origin_only, bool automatic = false) {
    action_t a;
    a.system = h.battle;
    a.subject = actor;
    a.row.power = 7;
    a.row.reach = reach;
    a.row.area = area;
    a.target = {cell, area};
    a.automatic = automatic;
    return a;
  }
  void run(action_list_t actions) {
    resolve_actions(*h.battle, actions, side_party, false);
    apply_actions(actions, *h.battle, side_party, false, h.battle->grid_manager.extent[side_enemy].x0);
  }
};

TEST(BattleActionStandIn, AnAutomaticAttackAimsAtTheFirstLivingEnemyWithinItsReach) {
  struct Case {
    const char* name;
    std::int32_t reach;
    std::vector<box_t> enemies;
    std::vector<float> hp;  // each enemy's HP before the attack
    int hit;                // the enemy hurt, -1 none
  };
  const Case cases[] = {
      {"smallest column, then row", 2, {{10002, 0, 10002, 0}, {10001, 2, 10001, 2}, {10001, 1, 10001, 1}},
       {10, 10, 10}, 2},
      {"a fallen enemy is passed over", 2, {{10001, 0, 10001, 0}, {10002, 1, 10002, 1}}, {0, 10}, 1},
      {"a big enemy is found by its box", 0, {{10002, 0, 10002, 0}, {10001, 1, 10002, 2}}, {10, 10}, 1},
      {"nobody within reach", 0, {{10002, 0, 10002, 0}, {10003, 2, 10003, 2}}, {10, 10}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    turn_t t;
    std::vector<std::shared_ptr<unit_t>> enemies;
    for (std::size_t i = 0; i < c.enemies.size(); ++i) enemies.push_back(t.h.add_unit(side_enemy, c.enemies[i], c.hp[i]));
    t.run({t.attack({0, 0}, c.reach, area_origin_only, true)});
    for (std::size_t i = 0; i < enemies.size(); ++i)
      EXPECT_FLOAT_EQ(enemies[i]->points[0], c.hp[i] - (static_cast<int>(i) == c.hit ? 7.0f : 0.0f)) << i;
    EXPECT_EQ(t.h.battle->calls.empty() ? "" : t.h.battle->calls.front(), c.hit >= 0 ? "pop 110 7" : "");
  }
}

// A given target is kept as it is: an automatic aim never moves a player's choice.
TEST(BattleActionStandIn, AGivenTargetIsNotAimedAgain) {
  turn_t t;
  auto near = t.h.add_unit(side_enemy, {10001, 0, 10001, 0});
  auto far = t.h.add_unit(side_enemy, {10003, 2, 10003, 2});
  t.run({t.attack({10003, 2}, 3)});
  EXPECT_FLOAT_EQ(near->points[0], 10);
  EXPECT_FLOAT_EQ(far->points[0], 3);
}

// The area at the target cell decides who is hurt: every living enemy standing in it, none
// of the party, and nobody when the target cell alone is empty.
TEST(BattleActionStandIn, AnAttackHurtsTheLivingEnemiesInItsArea) {
  constexpr AREA_ID kColumn = 0x11000010;  // the target cell and the cells above and below it
  turn_t t;
  t.h.battle->grid_manager.areas[kColumn] = area_shape_t{0, {{0, -1}, {0, 0}, {0, 1}}};
  auto top = t.h.add_unit(side_enemy, {10001, 0, 10001, 0});
  auto bottom = t.h.add_unit(side_enemy, {10001, 2, 10001, 2});
  auto fallen = t.h.add_unit(side_enemy, {10002, 1, 10002, 1}, 0);
  auto beside = t.h.add_unit(side_enemy, {10002, 0, 10002, 0});
  t.run({t.attack({10001, 1}, 1, kColumn)});
  EXPECT_FLOAT_EQ(top->points[0], 3);
  EXPECT_FLOAT_EQ(bottom->points[0], 3);
  EXPECT_FLOAT_EQ(fallen->points[0], 0);
  EXPECT_FLOAT_EQ(beside->points[0], 10);

  t.run({t.attack({10001, 1}, 1)});  // the middle cell alone: empty
  EXPECT_FLOAT_EQ(top->points[0], 3);
  EXPECT_FLOAT_EQ(bottom->points[0], 3);
}

}  // namespace
