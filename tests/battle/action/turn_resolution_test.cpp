// A side's turn through the record and the formulas: automatic actions are aimed as the turn
// is resolved, every living unit of the other side in the area at the target cell takes the
// formula's damage, recovery restores its gauge, a guard halves the damage taken until the
// guarding side's next turn, and presenting pops the numbers up.
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "battle/action/action.h"
#include "battle/phase/phase_test_battle.h"

namespace {

using namespace velmora;
using namespace velmora::battle;
using velmora::battle::testing::battle_holder_t;

// A 3 x 3 enemy block (columns 10001 to 10003, rows 0 to 2) and one party unit.
struct Turn {
  battle_holder_t h;
  std::shared_ptr<unit_t> actor;
  Turn() {
    h.battle->grid_manager.setup({3, 3}, 1, 1);
    actor = h.add_unit(side_party, {-1, 0, -1, 0});
  }
  static skill_row_t fixed(double value, std::int32_t reach = 1, AREA_ID area = area_origin_only) {
    skill_row_t row{};
    row.effect = 200;
    row.value = value;
    row.reach = reach;
    row.area = area;
    return row;
  }
  action_t attack(const std::shared_ptr<unit_t>& by, grid_t cell, const skill_row_t& row, bool automatic = false) {
    return action_t(by, D3DXVECTOR3(0, 0, 0), row, 1, cell, automatic, false, true, {0.0f, 0.0f}, nullptr);
  }
  action_list_t run(action_list_t actions, int side = side_party) {
    action_t::resolve(*h.battle, actions, side, false);
    action_t::apply(actions, *h.battle, side, false, h.battle->grid_manager.extent[side_enemy].x0);
    // The timelines show the outcomes at their hits: two seconds of battle clock.
    for (int i = 0; i < 120; ++i) h.frame(1.0 / 60.0);
    return actions;
  }
};

TEST(TurnResolution, AnAutomaticAttackAimsAtTheFirstLivingEnemyWithinItsReach) {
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
    Turn t;
    std::vector<std::shared_ptr<unit_t>> enemies;
    for (std::size_t i = 0; i < c.enemies.size(); ++i) enemies.push_back(t.h.add_unit(side_enemy, c.enemies[i], c.hp[i]));
    const action_list_t done = t.run({t.attack(t.actor, {0, 0}, Turn::fixed(7, c.reach), true)});
    for (std::size_t i = 0; i < enemies.size(); ++i)
      EXPECT_FLOAT_EQ(enemies[i]->points[0], c.hp[i] - (static_cast<int>(i) == c.hit ? 7.0f : 0.0f)) << i;
    // The number pops once, in the outcome display after the hit's damage reaction.
    EXPECT_EQ(std::count(t.h.battle->calls.begin(), t.h.battle->calls.end(), "pop 110 7"), c.hit >= 0 ? 1 : 0);
    ASSERT_NE(done[0].outcome, nullptr);
    EXPECT_EQ(done[0].outcome->responses.size(), c.hit >= 0 ? 1u : 0u);
    if (c.hit >= 0) {
      const action_t::response_t& r = done[0].outcome->responses[0];
      EXPECT_EQ(r.target.lock(), enemies[static_cast<std::size_t>(c.hit)]);
      EXPECT_EQ(r.amount, 7);
      EXPECT_EQ(r.hp_after, r.hp_before - 7);
      EXPECT_EQ(r.flags, action_t::response_t::kDamageRow | action_t::response_t::kConnects |
                             action_t::response_t::kDamageDealt);
    }
  }
}

// The given target keeps its place relative to the first enemy column; the area at the
// target cell decides who is hurt: every living enemy in it, none of the party.
TEST(TurnResolution, AnAttackHurtsTheLivingEnemiesInItsArea) {
  constexpr AREA_ID kColumn = 0x11000010;  // the target cell and the cells above and below it
  Turn t;
  t.h.battle->grid_manager.areas[kColumn] = area_shape_t{0, {{0, -1}, {0, 0}, {0, 1}}};
  auto top = t.h.add_unit(side_enemy, {10001, 0, 10001, 0});
  auto bottom = t.h.add_unit(side_enemy, {10001, 2, 10001, 2});
  auto fallen = t.h.add_unit(side_enemy, {10002, 1, 10002, 1}, 0);
  auto beside = t.h.add_unit(side_enemy, {10002, 0, 10002, 0});
  t.run({t.attack(t.actor, {10001, 1}, Turn::fixed(7, 1, kColumn))});
  EXPECT_FLOAT_EQ(top->points[0], 3);
  EXPECT_FLOAT_EQ(bottom->points[0], 3);
  EXPECT_FLOAT_EQ(fallen->points[0], 0);
  EXPECT_FLOAT_EQ(beside->points[0], 10);

  t.run({t.attack(t.actor, {10001, 1}, Turn::fixed(7))});  // the middle cell alone: empty
  EXPECT_FLOAT_EQ(top->points[0], 3);

  // The first column moves up before the next action is resolved: the action made against
  // column 10002 hits what stands one column behind the first one.
  action_t later = t.attack(t.actor, {10002, 0}, Turn::fixed(2));
  t.h.battle->grid_manager.extent[side_enemy].x0 = 10002;
  t.run({later});
  EXPECT_FLOAT_EQ(beside->points[0], 10);
  auto behind = t.h.add_unit(side_enemy, {10003, 0, 10003, 0});
  t.run({later});
  EXPECT_FLOAT_EQ(behind->points[0], 8);
}

// A guard halves the damage its unit takes until its side's next turn; recovery restores its
// gauge up to the maximum and pops the amount up; a fallen unit does not act.
TEST(TurnResolution, GuardRecoveryAndFallenActors) {
  Turn t;
  auto enemy = t.h.add_unit(side_enemy, {10001, 0, 10001, 0}, 20);
  skill_row_t guard{};
  guard.effect = 2;
  guard.flags_b = 0x14;  // the user's own side, the user alone
  t.run({t.attack(t.actor, {-1, 0}, guard)});
  EXPECT_EQ(t.actor->flags & 1u, 1u);
  t.run({t.attack(enemy, {-1, 0}, Turn::fixed(9))}, side_enemy);
  EXPECT_FLOAT_EQ(t.actor->points[0], 10 - 4);  // 4.5 rounds to 4
  t.run({}, side_party);
  EXPECT_EQ(t.actor->flags & 1u, 0u);  // its side's next turn ends the guard

  skill_row_t heal{};
  heal.effect = 300;
  heal.value = 200;
  heal.flags_b = 0x4;
  t.h.battle->calls.clear();
  t.run({t.attack(t.actor, {-1, 0}, heal)});
  EXPECT_FLOAT_EQ(t.actor->points[0], 100);  // the maximum
  EXPECT_EQ(t.h.battle->calls, (std::vector<std::string>{"pop 120 200"}));
  // A healing skill with its own hit effect shows it on the unit it restores, at the hit,
  // before the outcome display pops the number.
  t.actor->points[0] = 50;
  heal.preeffect = 2000;
  t.h.battle->calls.clear();
  t.run({t.attack(t.actor, {-1, 0}, heal)});
  EXPECT_EQ(t.h.battle->calls, (std::vector<std::string>{"hit effect 2000", "pop 120 200"}));

  enemy->points[0] = 0;
  t.run({t.attack(enemy, {-1, 0}, Turn::fixed(9))}, side_enemy);
  EXPECT_FLOAT_EQ(t.actor->points[0], 100);
}

}  // namespace
