// Status figures of party members: the maximum HP and MP rule, non-compounding rates,
// level scaling in both directions, element values and the bonus map.
#include <gtest/gtest.h>

#include <cfloat>

#include "gamedata/game_tables_fixture.h"
#include "gamedata/unit_status.h"

namespace {

using namespace velmora;

// A race whose figures are the same at every level: multipliers of 1 and addends of 0. Tests then
// set only the fields they are about.
race_row_t Race(float hp, float mp = 0.0f) {
  race_row_t race{};
  race.id = 1;
  race.flags = 1;
  race.base_level = 1;
  race.base[0] = hp;
  race.base[1] = mp;
  for (float& m : race.mul) m = 1.0f;
  return race;
}

// The type decides how the bonus numbers are read, so their positions mean different things from
// one type to the next. Numbers left out stay 0, and the list must not be longer than the row's
// bonus array.
lapis_row_t Lapis(std::int32_t id, std::int32_t type, std::initializer_list<float> bonus) {
  lapis_row_t row{};
  row.head.id = id;
  row.head.flags = 2;
  row.head.stock_limit = 9;
  row.head.bonus_type = type;
  int i = 0;
  for (float b : bonus) row.head.bonus[i++] = b;
  return row;
}

using UnitStatus = GameTablesFixture;

// The row value is rounded with halves going to the even number, so 2.5 gives 2 and 3.5 gives 4.
// It is then raised to at least 1 for HP or 0 for MP, and 0.49 is added last: 0.2 HP becomes 1.49,
// -3 MP becomes 0.49.
TEST_F(UnitStatus, MaxHpRoundsHalvesToEvenAndKeepsPointFortyNine) {
  struct Case {
    float row_hp, max_hp;
    float row_mp, max_mp;
  } cases[] = {{2.5f, 2.49f, 0.0f, 0.49f}, {3.5f, 4.49f, 1.5f, 2.49f}, {0.2f, 1.49f, 0.4f, 0.49f},
               {-7.0f, 1.49f, -3.0f, 0.49f}, {120.0f, 120.49f, 10.0f, 10.49f}};
  for (const Case& c : cases) {
    const max_hp_mp_t max = compute_max_hp_mp(1, 0, {}, Race(c.row_hp, c.row_mp));
    EXPECT_FLOAT_EQ(max.hp, c.max_hp) << c.row_hp;
    EXPECT_FLOAT_EQ(max.mp, c.max_mp) << c.row_mp;
  }
  // FLT_MAX as current HP and MP is cut to the maximum. The status shows whole numbers, so 4.49
  // appears as 4.
  const unit_status_t s = compute_unit_status(Race(3.5f), 1, 0, 0, {}, FLT_MAX, FLT_MAX, {});
  EXPECT_EQ(s.max_hp, 4.0);
  EXPECT_EQ(s.hp, 4);
  EXPECT_EQ(s.max_mp, 0.0);
  EXPECT_EQ(s.mp, 0);
}

TEST_F(UnitStatus, RatesApplyToTheLevelBaseAndNeverCompound) {
  // Type 1 reads HP addend, MP addend, HP rate, MP rate. Type 2 reads four combat addends, then
  // their four rates.
  PutTable<lapis_row_t>("btLapis", {Lapis(0x3000001, 1, {0, 0, 0.1f, 0.5f}), Lapis(0x3000002, 1, {5, 1, 0.1f, 0}),
                                    Lapis(0x3000003, 2, {1, 2, 3, 4, 0.5f, 0, 0, 1})});
  const std::uint32_t two[] = {0x3000001, 0, 0x3000002};
  // Both HP rates of 0.1 take 10 from the base of 100; compounding would make the second one 11.
  // The id 0 between them is an empty slot and adds nothing.
  const max_hp_mp_t max = compute_max_hp_mp(1, 0, two, Race(100.0f, 10.0f));
  EXPECT_FLOAT_EQ(max.hp, 125.49f);  // 100 + 10 + (10 + 5)
  EXPECT_FLOAT_EQ(max.mp, 16.49f);   // 10 + 5 + 1
  // A lapis id in the weapon slot counts for HP and MP but adds no element offense.
  EXPECT_FLOAT_EQ(compute_max_hp_mp(1, 0x3000001, {}, Race(100.0f)).hp, 110.49f);

  race_row_t race = Race(10.0f);
  race.base[2] = 20.0f;
  const std::uint32_t combat[] = {0x3000003};
  const unit_status_t s = compute_unit_status(race, 1, 0, 0, combat, 1.0f, 0.0f, {});
  // Attack is 20 * 0.5 + 1 + 20 = 31. For the shield a rate of 1 on a base of 0 gives nothing,
  // which leaves the addend 4.
  EXPECT_DOUBLE_EQ(s.attack, 20.0 * 0.5 + 1.0 + 20.0);
  EXPECT_DOUBLE_EQ(s.shield, 0.0 * 1.0 + 4.0 + 0.0);
}

// Each level steps from the result of the level before: 7 is 210 * 2 + 10 = 430. Going down, the
// addend must come off before the division to undo a step. The 0.49 is added once, after the last
// step.
TEST_F(UnitStatus, LevelsScaleUpByMultiplierThenAddendAndDownByTheInverse) {
  race_row_t race = Race(100.0f);
  race.base_level = 5;
  race.add[0] = 10.0f;
  race.mul[0] = 2.0f;
  race.base[2] = 8.0f;
  race.add[2] = 1.0f;
  race.mul[2] = 1.5f;
  struct Case {
    std::int32_t level;
    float hp, attack;
  } cases[] = {
      {5, 100.49f, 8.0f},
      {6, 210.49f, 13.0f},   // up: 100 * 2 + 10; 8 * 1.5 + 1
      {7, 430.49f, 20.5f},
      {4, 45.49f, 14.0f / 3.0f},  // down: (100 - 10) / 2; (8 - 1) / 1.5
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(compute_max_hp_mp(c.level, 0, {}, race).hp, c.hp) << c.level;
    EXPECT_FLOAT_EQ(compute_combat_base(race, c.level)[0], c.attack) << c.level;
  }
}

TEST_F(UnitStatus, ElementsAndTheBonusMap) {
  weapon_row_t weapon{};
  weapon.head.id = 0x1000001;
  weapon.head.bonus_type = 3;
  weapon.head.bonus[1] = 0.25f;
  weapon.element_offense[2] = 0.5f;
  weapon.element_defense[1] = 0.125f;
  PutTable<weapon_row_t>("btWeapon", {weapon});
  PutTable<lapis_row_t>("btLapis", {Lapis(0x3000003, 3, {0, 0, 0.1f}), Lapis(0x3000005, 5, {7, 0.5f, 7, 0.25f, 0, 1, 3, 0})});

  race_row_t race = Race(10.0f);
  race.element = 2;
  const std::uint32_t lapis[] = {0x3000003, 0x3000005, 0x3000005};
  // Element 2 gets 0.5 from the weapon and 0.1 from the race's own element. Bonus type 3 feeds
  // defense alone, so the weapon's 0.25 is missing from offense[1] and turns up in defense[1] as
  // 0.125 + 0.25.
  const auto offense = compute_element_offense(race, 0x1000001, 0);
  EXPECT_FLOAT_EQ(offense[2], 0.6f);
  EXPECT_FLOAT_EQ(offense[1], 0.0f);
  const auto defense = compute_element_defense(0x1000001, lapis);
  EXPECT_FLOAT_EQ(defense[1], 0.375f);
  EXPECT_FLOAT_EQ(defense[2], 0.1f);

  race.id = 10;
  // Element 5 rises by 0.05 for each of the first two points and stays at 0.1 for 5.
  for (auto [almighty, value] : {std::pair{2, 0.1f}, {1, 0.05f}, {5, 0.1f}, {0, 0.0f}}) {
    const auto all = compute_element_offense(race, 0, almighty);
    EXPECT_FLOAT_EQ(all[0], 0.0f);
    EXPECT_FLOAT_EQ(all[5], value) << almighty;
  }

  unit_status_t status{};
  status.element_offense[5] = 0.5;
  EXPECT_EQ(element_at(status.element_offense, 5), 0.5);
  EXPECT_EQ(element_at(status.element_offense, 6), 0.0);
  EXPECT_EQ(element_at(status.element_offense, -1), 0.0);

  // Type 5 holds key and value pairs. Key 7 comes twice per stone, 0.5 + 0.25, and the stone sits
  // in two slots, which makes 1.5. The type 3 stone adds no entry.
  const auto map = compute_bonus_map(0, lapis);
  ASSERT_EQ(map.size(), 1u);  // key 0 and value 0 are skipped
  EXPECT_FLOAT_EQ(map.at(7), 1.5f + FLT_EPSILON);
}

TEST_F(UnitStatus, ShownHpAndTheFirstEightSlots) {
  const std::uint32_t nine[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  struct Case {
    float hp;
    std::int32_t shown;
  } cases[] = {{0.5f, 0}, {250.0f, 120}, {1.0f, 1}, {60.7f, 60}};
  // Current HP is limited to the maximum and then cut, not rounded: 250 shows 120, 60.7 shows 60
  // and 0.5 shows 0. The ninth lapis id is passed over.
  for (const Case& c : cases) {
    const unit_status_t s = compute_unit_status(Race(120.0f), 1, 0, 0, nine, c.hp, 0.0f, {});
    EXPECT_EQ(s.hp, c.shown) << c.hp;
    EXPECT_EQ(s.lapis[7], 8u);
  }
}

}  // namespace
