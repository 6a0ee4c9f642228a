// The damage and recovery formulas against hand-computed tables: every kind, the rounding of
// battle numbers (halves to even, decided in single precision), the guard, the element terms,
// condition pairs (the largest value of each id, NaN skipped) and the variation's generator.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "battle/action/action.h"
#include "battle/action/formulas.h"
#include "battle/bare_unit.h"
#include "gamedata/heal_amount.h"

namespace {

using namespace velmora;
using namespace velmora::battle;
using velmora::battle::testing::bare_unit_t;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A unit with element rates of its own.
class element_unit_t : public bare_unit_t {
 public:
  using bare_unit_t::bare_unit_t;
  float element_offense(int i) const override { return i >= 0 && i < 6 ? offense[i] : 0.0f; }
  float element_defense(int i) const override { return i >= 0 && i < 6 ? defense[i] : 0.0f; }
  float offense[6] = {}, defense[6] = {};
};

TEST(BattleNumbers, RoundHalvesToEvenInSinglePrecision) {
  struct Case {
    float x;
    std::int32_t expected;
  };
  const Case cases[] = {{0.3f, 0},  {0.5f, 0},   {1.5f, 2},   {2.5f, 2},     {3.5f, 4},
                        {2.49f, 2}, {2.51f, 3},  {-2.5f, -2}, {-3.5f, -4},   {-0.3f, 0},
                        {kNaN, 0},  {1e10f, INT32_MAX},       {-1e10f, INT32_MIN},
                        // The float just above 2.5 is no tie: it rounds up.
                        {2.5f + 1.0f / 4194304.0f, 3}};
  for (const Case& c : cases) EXPECT_EQ(round_battle_number(c.x), c.expected) << c.x;
}

// Physical slots hold one set of values and magical slots another, so each kind is seen to
// read its own set; the tables give the hand-computed damage.
struct DamageFixture : ::testing::Test {
  element_unit_t actor{nullptr, side_party};
  element_unit_t target{nullptr, side_enemy};
  skill_row_t row{};

  void SetUp() override {
    // Kind 203: A = (1 + 0.25 + 0.25) x (20 + 4) + 6 = 42; D = (1 + 0.5 + (0.25 - 0.5)) x (16 + 4) x 0.5 = 12.5.
    actor.stats[0] = 20, actor.bonuses[0] = 4, actor.bonuses[4] = 0.25f;
    actor.conditions.add(21, kEndlessTurns, {0.0f, 0.25f});
    target.stats[1] = 16, target.bonuses[1] = 4, target.bonuses[5] = 0.5f;
    target.conditions.add(23, kEndlessTurns, {0.0f, 0.25f});
    target.conditions.add(5, kEndlessTurns, {0.0f, 0.5f});
    // B = 17 - 1 = (3 - 1, 0.25 - 0.5); T = 19 - 3 = (1 - 0.5, 0.25 - 0.125).
    actor.conditions.add(17, kEndlessTurns, {3.0f, 0.25f});
    actor.conditions.add(1, kEndlessTurns, {1.0f, 0.5f});
    target.conditions.add(19, kEndlessTurns, {1.0f, 0.25f});
    target.conditions.add(3, kEndlessTurns, {0.5f, 0.125f});
    // Kind 205: A = (1 + 0.5) x (30 + 2) + 6 = 54; D = (1 + 0) x (10 + 2) x 0.5 = 6; no pairs.
    actor.stats[2] = 30, actor.bonuses[2] = 2, actor.bonuses[6] = 0.5f;
    target.stats[3] = 10, target.bonuses[3] = 2;
    row.value = 6;
    row.factor = 0.5;
  }
  std::int32_t damage(std::int32_t kind, std::int32_t dear, float v) {
    row.effect = kind;
    return action_t::compute_damage(row, actor, target, actor_pairs_t::of_unit(actor), target_pairs_t::of_unit(target),
                                    dear, v);
  }
};

TEST_F(DamageFixture, EachKindReadsItsOwnStatsOffsetsAndPairs) {
  struct Case {
    const char* name;
    std::int32_t kind;
    std::int32_t dear;
    float v;
    bool guard;
    std::int32_t expected;
  };
  const Case cases[] = {
      // multiplier 1 - 0.25 + 0.5 + 0.1 = 1.35; (1.35 x 29.5 + 2) x 0.875 - 0.5 = 36.096875
      {"physical", 203, 10, 0.0f, false, 36},
      {"physical, variation +4 %", 203, 10, 0.04f, false, 38},       // 37.54
      {"physical, variation -5 %", 203, 10, -0.05f, false, 34},      // 34.29
      {"physical, guarded", 203, 10, 0.0f, true, 18},                // 18.05
      {"physical, no dear", 203, 0, 0.0f, false, 34},                // (1.25 x 29.5 + 2) x 0.875 - 0.5 = 33.52
      // multiplier 1 + 0.5 + 0.1 = 1.6; 1.6 x 48 = 76.8
      {"magical", 205, 10, 0.0f, false, 77},
      {"magical, guarded", 205, 10, 0.0f, true, 38},                 // 38.4
      // Fixed damage ignores stats, pairs, dear and variation: 6.
      {"fixed", 200, 50, 0.05f, false, 6},
      {"fixed, guarded: 3", 200, 0, 0.0f, true, 3},
      // Any other kind reads zeros: multiplier 1 + 0.5 (no pairs) + 0.1; 1.6 x 6 = 9.6.
      {"other kind", 100, 10, 0.0f, false, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    target.flags = c.guard ? 1u : 0u;
    EXPECT_EQ(damage(c.kind, c.dear, c.v), c.expected);
  }
}

TEST_F(DamageFixture, TheElementRelationAndTheUnitsElementRatesEnterTheMultiplier) {
  struct Case {
    const char* name;
    std::int32_t kind, element, target_element, actor_side, target_side;
    double value;
    std::int32_t expected;
  };
  const Case cases[] = {
      // Element 4 against 5: +0.5 from the party against an enemy, +0.25 the other way.
      {"fixed, party on enemy", 200, 4, 5, side_party, side_enemy, 10, 15},
      {"fixed, enemy on party", 200, 4, 5, side_enemy, side_party, 10, 12},  // 12.5: even
      {"fixed, weak element", 200, 1, 2, side_party, side_enemy, 10, 5},     // c = -0.5
      {"fixed, no element", 200, 0, 2, side_party, side_enemy, 10, 10},
      // Physical 42 - 12.5 = 29.5, multiplier 1.35 + (0.25 + 0.5 - 0.125) = 1.975:
      // (1.975 x 29.5 + 2) x 0.875 - 0.5 = 52.23
      {"physical with rates", 203, 4, 5, side_party, side_enemy, 6, 52},
  };
  actor.offense[4] = 0.25f;
  target.defense[4] = 0.125f;
  actor.offense[1] = 10.0f;  // rates of another element never count
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    row.power = c.element;
    row.value = c.value;
    actor.group = c.actor_side;
    target.group = c.target_side;
    target.race.element = c.target_element;
    EXPECT_EQ(damage(c.kind, 10, 0.0f), c.expected);
  }
}

TEST_F(DamageFixture, NothingBelowZeroAndAtLeastOneAbove) {
  row.factor = 0;
  struct Case {
    double value;
    bool guard;
    std::int32_t expected;
  };
  const Case cases[] = {{0.3, false, 1}, {2.5, false, 2}, {3.5, false, 4}, {5, true, 2},
                        {0.0, false, 0}, {-4, false, 0},  {0.5, true, 1}};
  for (const Case& c : cases) {
    row.value = c.value;
    target.flags = c.guard ? 1u : 0u;
    EXPECT_EQ(damage(200, 0, 0.0f), c.expected) << c.value << (c.guard ? " guarded" : "");
  }
  // Defence above attack: 0, not 1, whatever the guard.
  target.flags = 0;
  target.stats[1] = 500;
  EXPECT_EQ(damage(203, 10, 0.0f), 0);
}

TEST(ConditionPairs, TheLargestValueOfEachIdNaNSkipped) {
  bare_unit_t unit;
  EXPECT_EQ(condition_pair(unit, 19), (condition_pair_t{0.0f, 0.0f}));
  unit.conditions.add(19, kEndlessTurns, {1.0f, 0.2f});
  unit.conditions.add(19, kEndlessTurns, {kNaN, 0.3f});
  unit.conditions.add(19, kEndlessTurns, {0.5f, kNaN});
  EXPECT_EQ(condition_pair(unit, 19), (condition_pair_t{1.0f, 0.3f}));
  // Negative values never lower the pair below its start at 0.
  unit.conditions.add(20, kEndlessTurns, {-2.0f, -0.5f});
  EXPECT_EQ(condition_pair(unit, 20), (condition_pair_t{0.0f, 0.0f}));
  // The target's shield pair reads the difference of 19 and 3.
  unit.conditions.add(3, kEndlessTurns, {0.25f, 0.5f});
  const target_pairs_t pairs = target_pairs_t::of_unit(unit);
  EXPECT_EQ(pairs.of[0], (condition_pair_t{0.25f, 0.5f}));
  EXPECT_EQ(pairs.of[4], (condition_pair_t{1.0f, 0.3f}));
}

TEST(HealAmount, EachKindByHand) {
  struct Case {
    const char* name;
    std::int32_t kind;
    double value, factor;
    std::int32_t dear;
    float v;
    std::int32_t gauge, expected;
  };
  // Stats and offsets: magic 10 + 2 at rate 0.5; pairs: the second (3, 0.25); base 40, MP
  // cost 6, previous amount 9.
  const Case cases[] = {
      {"fixed HP", 300, 20, 0, 0, 0.0f, 0, 20},
      {"fixed MP, tie", 350, 7.5, 0, 0, 0.0f, 1, 8},
      {"share of the base", 301, 2, 0.25, 0, 0.0f, 0, 52},  // 1.25 x 40 + 2
      // (12 x 1.5 + 3 + 1) x (1 + 0.25 + 0.25 + 0.1) = 35.2
      {"magic HP", 307, 1, 0.25, 10, 0.0f, 0, 35},
      {"magic MP", 357, 1, 0.25, 10, 0.0f, 1, 35},
      {"magic, variation -5 %", 307, 1, 0.25, 10, -0.05f, 0, 33},  // 33.44
      {"the MP cost, tie", 359, 0.5, 1, 0, 0.0f, 1, 12},           // 12.5
      {"the previous amount, tie", 360, 1.5, 0, 0, 0.0f, 1, 10},   // 10.5
      {"unknown kind", 999, 50, 1, 0, 0.0f, -1, 1},
      {"half rounds to 0, raised to 1", 300, 0.5, 0, 0, 0.0f, 0, 1},
      {"one and a half", 300, 1.5, 0, 0, 0.0f, 0, 2},
      {"negative", 300, -5, 0, 0, 0.0f, 0, 1},
  };
  const float stats[4] = {0, 0, 10, 0};
  const float offsets[8] = {0, 0, 2, 0, 0, 0, 0.5f, 0};
  const float pairs[4] = {100, 100, 3, 0.25f};  // the first pair is never read
  const float base = 40;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    skill_row_t row{};
    row.effect = c.kind;
    row.value = c.value;
    row.factor = c.factor;
    std::int32_t gauge = 7;
    EXPECT_EQ(compute_heal_amount(row, gauge, {stats, offsets, pairs}, 3.0f, 6.0f, &base, 9.0f, c.dear, c.v),
              c.expected);
    EXPECT_EQ(gauge, c.gauge);
  }
}

TEST(Variation, TheTopTwentyFourBitsOfTheDedicatedState) {
  // (1, 2, 3, 4) steps to w = 2061; 2061 >> 8 = 8.
  Xorshift128 state(1, 2, 3, 4);
  EXPECT_EQ(random_unit_float(state), 8.0f / 16777216.0f);
  Xorshift128 top(0, 0, 0, 0xFFFFE000u);  // the next word is 0xFFFFFFFF
  EXPECT_EQ(random_unit_float(top), 16777215.0f / 16777216.0f);
  // The variation drawn for the formulas stays within [-0.05, 0.05) and leaves the shared
  // generator alone.
  const Xorshift128 shared = g_Random;
  for (int i = 0; i < 1000; ++i) {
    const float v = draw_variation();
    ASSERT_GE(v, -0.05f);
    ASSERT_LT(v, 0.05f);
  }
  EXPECT_EQ(g_Random.w, shared.w);
}

}  // namespace
