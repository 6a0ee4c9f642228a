/*
 * Checks the lookups over the game tables and the small calculations beside them. Rows are written
 * in a deliberately mixed order, and the lookups then answer from a table sorted by key, where
 * rows with equal keys keep their file order and file_position remembers where each one stood.
 * Some results are derived on the way: relative races have a base row added, experience totals
 * become a level index, and weapon attacks get an id packed from several fields. The remaining
 * tests need no table and work on plain values or a row built in place.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "gamedata/bt_utility.h"
#include "gamedata/game_tables_fixture.h"

namespace {

using namespace velmora;

// Here power serves as a tag that tells the ranks apart. The first test uses 0 for "no row", so
// its rows need a power other than 0.
skill_row_t Skill(std::int32_t id, std::int32_t level, std::int32_t power = 0) {
  skill_row_t row{};
  row.id = id;
  row.level = level;
  row.power = power;
  return row;
}

race_row_t Race(std::int32_t id, std::uint32_t flags, std::int32_t level, float hp) {
  race_row_t row{};
  row.id = id;
  row.flags = flags;
  row.base_level = level;
  row.base[0] = hp;
  return row;
}

// The id sits in the row's head, unlike in the other rows; holes is the tag that tells duplicates
// apart.
weapon_row_t Weapon(std::int32_t id, std::int32_t holes) {
  weapon_row_t row{};
  row.head.id = id;
  row.holes = holes;
  return row;
}

exp_row_t Exp(std::int32_t level, std::int32_t total) { return exp_row_t{level, total, 0.0, 0.0}; }

using BtTables = GameTablesFixture;

// The search starts at the last row of the id and stops at the first rank not above the level, so
// it goes by position, not by value. With the order 5, 1, 10, level 9 fails on 10 and stops at 1,
// never trying 5. The answer is the highest rank reached only where a file lists its ranks in
// ascending order.
TEST_F(BtTables, SkillRanksAnswerTheHighestRankReached) {
  // Ranks in file order 1, 5, 10 of one skill; a second skill with a single rank at 7.
  PutTable<skill_row_t>("btSkill", {Skill(0x6000002, 5, 2), Skill(0x6000009, 7, 9), Skill(0x6000002, 1, 1),
                                    Skill(0x6000002, 10, 3)});
  // Note: the stable sort keeps file order within an id, so ranks read 5, 1, 10 here.
  struct Case {
    std::int32_t id, level, power;  // power 0: no row
  } cases[] = {
      {0x6000002, 0, 2},    // below every rank: the first row of the id
      {0x6000002, 1, 1},    // walking back from the last row: 10 no, 1 yes
      {0x6000002, 9, 1},    {0x6000002, 10, 3}, {0x6000002, 99, 3},
      {0x6000009, 1, 9},    // a single rank answers whatever the level
      {0x6000003, 50, 0},
  };
  for (const Case& c : cases) {
    const skill_row_t* row = find_skill_row_for_level(c.id, c.level);
    if (c.power == 0) {
      EXPECT_EQ(row, nullptr) << c.id;
    } else {
      ASSERT_NE(row, nullptr) << c.id << " at " << c.level;
      EXPECT_EQ(row->power, c.power) << c.id << " at " << c.level;
    }
  }
  ASSERT_NE(find_skill_row(0x6000002), nullptr);
  // Without a level the first row of the id answers, here rank 5, because it comes first in the
  // file.
  EXPECT_EQ(find_skill_row(0x6000002)->power, 2);
  EXPECT_EQ(get_skill_row(0x6000002)->file_position, 0);
  EXPECT_EQ(find_skill_row(0x6000009)->file_position, 1);
  EXPECT_EQ(skill_ranks(0x6000002).size(), 3u);
}

TEST_F(BtTables, DuplicateIdsKeepFileOrderAndTheFirstAnswers) {
  std::vector<weapon_row_t> rows = {Weapon(0x1000003, 4), Weapon(0x1000001, 0), Weapon(0x1000003, 2)};
  PutTable("btWeapon", rows);
  const weapon_row_t* row = find_weapon_row(0x1000003);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->holes, 4);
  EXPECT_EQ(row->file_position, 0);
  // Equal ids lie next to each other after sorting, so the next duplicate can be reached from the
  // returned pointer. The sorted file positions are 1, 0, 2.
  EXPECT_EQ((row + 1)->holes, 2);
  EXPECT_EQ((row + 1)->file_position, 2);
  EXPECT_EQ(find_weapon_row(0x1000001)->file_position, 1);
  EXPECT_EQ(find_weapon_row(0x1000002), nullptr);
}

// Flag value 2 adds the kRaceBase0 row and flag value 4 adds kRaceBase1. For race 0x101 the level
// is 1 + 2 = 3 and the first stat 5 + 10 = 15; the addends and multipliers are summed as well. The
// base rows may stand anywhere in the file, here both before and after the rows that use them.
TEST_F(BtTables, RelativeRacesAddTheirBaseRow) {
  race_row_t base0 = Race(kRaceBase0, 0, 2, 10.0f);
  base0.add[0] = 1.0f;
  base0.mul[0] = 0.5f;
  race_row_t base1 = Race(kRaceBase1, 0, 4, 100.0f);
  race_row_t rel0 = Race(0x101, 2, 1, 5.0f);
  race_row_t rel1 = Race(0x102, 6, 1, 5.0f);  // bit 2 wins over bit 1
  race_row_t plain = Race(1, 1, 3, 7.0f);
  PutTable<race_row_t>("btRace", {rel0, base0, plain, rel1, base1});

  const race_row_t* r0 = find_race_row(0x101);
  ASSERT_NE(r0, nullptr);
  EXPECT_EQ(r0->base_level, 3);
  EXPECT_FLOAT_EQ(r0->base[0], 15.0f);
  EXPECT_FLOAT_EQ(r0->add[0], 1.0f);
  EXPECT_FLOAT_EQ(r0->mul[0], 0.5f);
  // The flags are cleared once the base is added, so a resolved row no longer counts as relative
  // and cannot have its base added twice.
  EXPECT_EQ(r0->flags, 0u);
  EXPECT_EQ(r0->file_position, 0);
  const race_row_t* r1 = find_race_row(0x102);
  EXPECT_EQ(r1->base_level, 5);
  EXPECT_FLOAT_EQ(r1->base[0], 105.0f);
  EXPECT_EQ(find_race_row(1)->base_level, 3);
  EXPECT_NE(find_party_race_row(1), nullptr);
  // Race 0x101 exists but is not a party race, and 0x999 has no row at all; both answer null.
  EXPECT_EQ(find_party_race_row(0x101), nullptr);
  EXPECT_EQ(find_party_race_row(0x999), nullptr);
}

// The file holds a relative race but no base row, so built-in values are added instead and the
// race is still resolved.
TEST_F(BtTables, WithoutBaseRowsTheDefaultStandsIn) {
  race_row_t rel = Race(0x101, 2, 4, 5.0f);
  rel.base[1] = 3.0f;
  rel.mul[2] = 0.25f;
  PutTable<race_row_t>("btRace", {rel});
  const race_row_t* row = find_race_row(0x101);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->base_level, 5);            // level + 1
  EXPECT_FLOAT_EQ(row->base[0], 6.0f);      // stats + 1.0
  EXPECT_FLOAT_EQ(row->base[1], 3.0f);      // max MP + 0
  EXPECT_FLOAT_EQ(row->add[0], 0.0f);
  EXPECT_FLOAT_EQ(row->mul[2], 1.25f);      // multipliers + 1.0
}

// INT32_MAX + 7 and INT32_MIN - 7 do not fit the field, and signed overflow is undefined in C++,
// so the sum must be held at the limit and not wrap to the other sign.
TEST_F(BtTables, ABaseLevelSumBeyondTheFieldIsHeldToItsRange) {
  race_row_t base0 = Race(kRaceBase0, 0, INT32_MAX, 1.0f);
  race_row_t base1 = Race(kRaceBase1, 0, INT32_MIN, 1.0f);
  PutTable<race_row_t>("btRace", {base0, base1, Race(0x101, 2, 7, 1.0f), Race(0x102, 4, -7, 1.0f)});
  EXPECT_EQ(find_race_row(0x101)->base_level, INT32_MAX);
  EXPECT_EQ(find_race_row(0x102)->base_level, INT32_MIN);
}

TEST_F(BtTables, TheLevelIndexSkipsNegativeTotals) {
  PutTable<exp_row_t>("btExp", {Exp(3, 30), Exp(1, 0), Exp(2, 10), Exp(4, -1), Exp(5, 100)});
  const auto& index = exp_level_index();
  // Each entry pairs a level's total with the level below it, and the last one closes the list.
  // The lookup takes the first entry whose total is greater than the experience: 29 stops at {30,
  // 2} and gives level 2, while 30 passes it, stops at {100, 4} and gives level 4. INT32_MAX has
  // no greater entry and gives 0.
  const std::vector<std::pair<std::int32_t, std::int32_t>> expected = {
      {0, 0}, {10, 1}, {30, 2}, {100, 4}, {INT32_MAX, 5}};
  EXPECT_EQ(index, expected);
  struct Case {
    std::int32_t exp, level;
  } cases[] = {{0, 1}, {9, 1}, {10, 2}, {29, 2}, {30, 4}, {99, 4}, {100, 5}, {INT32_MAX, 0}};
  // Level 4 has no index entry, so the search passes from level 3's total to level 5's.
  for (const Case& c : cases) EXPECT_EQ(level_for_exp(c.exp), c.level) << c.exp;

  EXPECT_EQ(get_exp_for_level(0), 0);    // level 1
  EXPECT_EQ(get_exp_for_level(3), 30);
  EXPECT_EQ(get_exp_for_level(4), 0);    // a negative total counts as 0
  EXPECT_EQ(get_exp_for_level(6), 0);    // no row
  // Level 4 is left out of the index only; its row stays in the table.
  ASSERT_NE(find_exp_row(4), nullptr);
}

// Only the closing entry remains, so any experience below INT32_MAX gives level 1.
TEST_F(BtTables, AnEmptyExpTableClosesTheIndexAtLevelOne) {
  const auto& index = exp_level_index();
  ASSERT_EQ(index.size(), 1u);
  EXPECT_EQ(index[0], std::make_pair(INT32_MAX, 1));
  EXPECT_EQ(level_for_exp(0), 1);
  EXPECT_EQ(get_exp_for_level(1), 0);
}

// The id is 0x12000000 plus the low byte of the skill id shifted by 16, the low four bits of the
// reach shifted by 12, and the low twelve bits of the area. Skill 0x6000010 with reach 0x13 and
// area 0x11000FFF gives 0x10, 3 and 0xFFF, so 0x12103FFF. If all three parts are 0 the id is plain
// 0.
TEST_F(BtTables, WeaponAttacksAreNamedByTheirSkillReachAndArea) {
  skill_row_t attack = Skill(0x6000010, 1, 12);
  attack.reach = 7;
  attack.area = 0x123;
  PutTable<skill_row_t>("btSkill", {attack, Skill(0x6000100, 1, 5)});
  struct Case {
    std::int32_t skill, reach, area, id, power;
  } cases[] = {
      {0x6000010, 1, 0x11000001, 0x12101001, 12},
      {0x6000010, 0x13, 0x11000FFF, 0x12103FFF, 12},  // reach and area masked
      {0x6000100, 0, 0, 0, 5},                         // low byte 0, no reach, no area: id 0
      {0x6000100, 2, 0, 0x12002000, 5},
      {0x6000077, 1, 1, 0x12771001, 0},                // no row: an all-zero row around the values
  };
  for (const Case& c : cases) {
    weapon_row_t weapon = Weapon(0x1000001, 0);
    weapon.attack_skill = c.skill;
    weapon.reach = c.reach;
    weapon.area = c.area;
    // Filled with 99 beforehand so that leftovers show: where the skill has no row, the power must
    // come out as 0.
    skill_row_t out = Skill(99, 99, 99);
    make_weapon_skill(out, weapon);
    EXPECT_EQ(static_cast<std::uint32_t>(out.id), static_cast<std::uint32_t>(c.id)) << std::hex << c.skill;
    EXPECT_EQ(out.power, c.power);
    // The masks apply only to the id. The row keeps the weapon's full reach and area, which also
    // replace the 7 and 0x123 of the skill row.
    EXPECT_EQ(out.reach, c.reach);
    EXPECT_EQ(out.area, c.area);
  }
}

// The answer is the lowest threshold strictly above the value, whatever the file order: 9 gives
// 10, but 10 already gives 30. From the highest threshold on there is no next step and the answer
// is null.
TEST_F(BtTables, DearStepsAnswerTheNextThreshold) {
  PutTable<dear_row_t>("btDear", {{30, 0.5f}, {10, 0.8f}, {60, 0.3f}});
  struct Case {
    std::int32_t value, threshold;  // -1: none
  } cases[] = {{-5, 10}, {0, 10}, {9, 10}, {10, 30}, {29, 30}, {30, 60}, {59, 60}, {60, -1}, {1000, -1}};
  for (const Case& c : cases) {
    const dear_row_t* row = find_dear_row(c.value);
    if (c.threshold < 0) {
      EXPECT_EQ(row, nullptr) << c.value;
    } else {
      ASSERT_NE(row, nullptr) << c.value;
      EXPECT_EQ(row->threshold, c.threshold) << c.value;
    }
  }
}

// A finite value is brought into the range from 0 up to but not including the period: 725 is two
// turns of 360 and 5, and -720 gives 0, not 360. A period of 0 or less gives 0. Infinite values
// end at the bounds, the only case here that returns the period itself.
TEST(BtUtility, CyclicWrap) {
  const float inf = INFINITY;
  struct Case {
    float period, value, expected;
  } cases[] = {{360, -1, 359},      {360, -720, 0},  {360, 725, 5},  {360, 0, 0},      {360, 360, 0},
               {0, 5, 0},           {-1, 5, 0},      {360, -inf, 0}, {360, inf, 360}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(cyclic_t{c.period}(c.value), c.expected) << c.period << " " << c.value;
  EXPECT_TRUE(std::isnan(cyclic_t{360}(NAN)));
  EXPECT_TRUE(std::isnan(cyclic_t{NAN}(1)));
  EXPECT_TRUE(std::isnan(cyclic_t{inf}(1)));
}

// Elements 1, 2 and 3 form a cycle in which swapping the two sides flips the sign: 1 against 2 is
// -1, 2 against 1 is +1. Elements 4 and 5 are +1 against each other both ways, and 0 is neutral to
// all. The unit r is 0.5 for the arguments 1, 2 and 0.25 for 0, 2.
TEST(BtUtility, ElementalRelationMatrix) {
  // Rows e1 = 0..5, columns e2 = 0..5, in units of r.
  const int matrix[6][6] = {{0, 0, 0, 0, 0, 0},  {0, 0, -1, 1, 0, 0}, {0, 1, 0, -1, 0, 0},
                            {0, -1, 1, 0, 0, 0}, {0, 0, 0, 0, 0, 1},  {0, 0, 0, 0, 1, 0}};
  for (int e1 = 0; e1 < 6; ++e1) {
    for (int e2 = 0; e2 < 6; ++e2) {
      EXPECT_DOUBLE_EQ(elemental_relation_rate(e1, e2, 1, 2), 0.5 * matrix[e1][e2]) << e1 << "," << e2;
      EXPECT_DOUBLE_EQ(elemental_relation_rate(e1, e2, 0, 2), 0.25 * matrix[e1][e2]) << e1 << "," << e2;
    }
  }
  // Elements outside 0 to 5 count as unrelated and give 0.
  EXPECT_DOUBLE_EQ(elemental_relation_rate(6, 1, 1, 2), 0.0);
  EXPECT_DOUBLE_EQ(elemental_relation_rate(-1, 4, 1, 2), 0.0);
}

TEST(BtUtility, ConditionKindsAndBits) {
  const std::pair<int, int> kinds[] = {{1, 15}, {2, 17}, {5, 16}, {6, 18}, {22, 12}, {10, 20}, {15, 25},
                                       {21, 10}, {23, 11}, {24, 13}, {25, 26}, {27, 14}, {0, 0}, {7, 0}, {31, 0}};
  // Ids without a display kind of their own, such as 7 and 31, give 0.
  for (const auto& [id, kind] : kinds) EXPECT_EQ(condition_display_kind(id), kind) << id;
  EXPECT_TRUE(test_bit(0x80000000u, 31));
  // Bit numbers wrap at 32, so 33 tests bit 1, which is set in 0x2.
  EXPECT_TRUE(test_bit(0x2u, 33));
  EXPECT_FALSE(test_bit(0x2u, 2));
}

}  // namespace

namespace {

// The value is carried from the base level one level at a time. Each level up is value * mul +
// add, so 100 becomes 210 and then 430; each level down is (value - add) / mul, so 100 becomes 45
// and then 17.5. The order of the two operations matters, and going down must reverse it for the
// steps to cancel out.
TEST(RaceStats, LevelsAboveTheBaseMultiplyThenAddAndLevelsBelowUndoIt) {
  race_row_t race{};
  race.base_level = 5;
  race.base[0] = 100.0f;
  race.add[0] = 10.0f;
  race.mul[0] = 2.0f;
  race.base[2] = 7.0f;
  race.mul[2] = 1.0f;
  struct Case {
    int stat;
    std::int32_t level;
    float value;
  } cases[] = {
      {0, 5, 100.0f},   // the row value itself
      {0, 6, 210.0f},   // 100 * 2 + 10 (not (100 - 10) / 2)
      {0, 7, 430.0f},   // 210 * 2 + 10
      {0, 4, 45.0f},    // (100 - 10) / 2
      {0, 3, 17.5f},    // (45 - 10) / 2
      {2, 99, 7.0f},    // multiplier 1, addend 0
      {6, 5, 0.0f},     // no such stat
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(race_stat_at_level(race, c.stat, c.level), c.value) << c.level;
}

}  // namespace
