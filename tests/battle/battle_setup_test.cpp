// Building a battle from its group file: the warnings of every malformed entry, the
// failures that end the set-up, enemy levels and waits, fixed and random placement, the
// off-guard start, the first camera and the start of the phase machine.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "battle/battle_port.h"
#include "battle/battle_system.h"
#include "battle/phase/root_phase.h"
#include "battle/placement.h"
#include "battle/presentation/condition_icons.h"
#include "battle/presentation/status_drawer.h"
#include "battle/unit/unit_kinds.h"
#include "gamedata/bt_tables.h"
#include "battle_fixture.h"

namespace {

using namespace velmora;
using namespace velmora::battle;

using BattleSetup = BattleFixture;

TEST_F(BattleSetup, GroupFilesWarnAndSkipWhatTheyCannotUse) {
  struct Case {
    const char* name;
    std::initializer_list<GroupValue> entries;
    const char* log;
    bool made;
  };
  const Case cases[] = {
      {"two field maps", {A(1, "field01"), A(1, "field01")}, "warning: Field maps can be loaded just once! Grp:40\r", true},
      {"two fronts", {A(2, 1, 1), A(2, 2, 2)}, "warning: Front is that you can setup just once! Grp:40\r", true},
      {"two waits", {A(3, 1), A(3, 2)}, "warning: Wait is that you can setup just once! Grp:40\r", true},
      {"two escapes", {A(4, true), A(4, false)}, "warning: Escape is that you can setup just once! Grp:40\r", true},
      {"two maps", {A(6, 2, 2), A(6, 1, 1)}, "warning: Map is that you can setup just once! Grp:40\r", true},
      {"unknown type", {A(14, 1)}, "warning: A type of the unknown! Grp:40 14\r", true},
      {"empty entry", {A()}, "warning: A short entry is skipped! Grp:40\r", true},
      {"map without a name", {A(1)}, "warning: A short entry is skipped! Grp:40 1\r", true},
      {"kind without a unit row", {A(7, 1, 1, A(1, 0, 0)), A(8, A(1, 999))}, "warning: There is no unit info.! Race:999\r", true},
      {"unit number twice",
       {A(7, 2, 1, A(1, 0, 0)), A(8, A(1, 257), A(1, 258, 0, 4))},
       "warning: Unit No overlap! Grp:40 Unit(1, 258, 4, -2147483648)\r",
       true},
      {"placement of an unknown number",
       {A(7, 2, 2, A(7, 0, 1)), A(8, A(1, 257))},
       "warning: There is undefined unit no! Grp:40 (7 (0,1))\r",
       true},
      {"area too large", {A(6, 500, 2)}, "warning: Map is too large! Grp:40 500\r", true},
      {"field map unknown", {A(1, "nomap")}, "error: Field map could not be loaded! Grp:40 nomap\r", false},
      {"field map outside the data", {A(1, "../field01")}, "error: Field map could not be loaded! Grp:40 ../field01\r", false},
      {"absolute field map", {A(1, "/field01")}, "error: Field map could not be loaded! Grp:40 /field01\r", false},
  };
  for (const Case& c : cases) {
    PutGroup(40, c.entries);
    EXPECT_EQ(battle::port_initialize(40, 1), c.made) << c.name;
    EXPECT_NE(LogText().find(std::string("battle\\btMain(")), std::string::npos) << c.name;
    EXPECT_NE(LogText().find(c.log), std::string::npos) << c.name << "\n" << LogText();
    // A failed set-up leaves no battle behind.
    EXPECT_EQ(Battle() != nullptr, c.made) << c.name;
    if (Battle()) battle::port_terminate();
  }
}

TEST_F(BattleSetup, UnreadableGroupFilesEndTheSetUp) {
  Put("data/btG00041.dat", std::string("\x09\x80", 2));  // an object root
  EXPECT_FALSE(battle::port_initialize(41, 1));
  EXPECT_NE(LogText().find("): error: Cannot deserialize the Group! Grp:41 "), std::string::npos) << LogText();
  EXPECT_NE(LogText().find("btG00041.dat: the root is no array\r"), std::string::npos) << LogText();
  EXPECT_FALSE(battle::port_initialize(42, 1));
  EXPECT_NE(LogText().find("): error: Group file cannot be loaded! Grp:42 "), std::string::npos) << LogText();
  EXPECT_NE(LogText().find("btG00042.dat\r"), std::string::npos) << LogText();
  EXPECT_FALSE(battle::port_initialize(-4, 1));
  EXPECT_NE(LogText().find("Group file cannot be loaded! Grp:-4\r"), std::string::npos) << LogText();
  EXPECT_EQ(ProcessCount(), 0u);
}

// A damaged group file is refused whole and named: read as far as it goes it would be another,
// shorter battle (which then failed on something else, without the file's name).
TEST_F(BattleSetup, DamagedGroupFilesAreNamedAndRefused) {
  PutGroup(43, {A(1, "field01"), A(3, 2), A(7, 2, 1, A(1, 0, 0)), A(8, A(1, 257))});
  const std::string whole = ScratchFolder::Read(Game() + "/data/btG00043.dat");
  ASSERT_TRUE(battle::port_initialize(43, 1)) << LogText();
  battle::port_terminate();
  const struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"cut after the field map", whole.substr(0, 14)},
      {"cut in the middle", whole.substr(0, whole.size() / 2)},
      {"without its last byte", whole.substr(0, whole.size() - 1)},
  };
  for (const Case& c : cases) {
    Put("data/btG00043.dat", c.bytes);
    ClearLogText();
    EXPECT_FALSE(battle::port_initialize(43, 1)) << c.what;
    const std::string log = LogText();
    EXPECT_NE(log.find("Cannot deserialize the Group! Grp:43 "), std::string::npos) << c.what << "\n" << log;
    EXPECT_NE(log.find("btG00043.dat: "), std::string::npos) << c.what << "\n" << log;
    EXPECT_EQ(log.find("Field map could not be loaded"), std::string::npos) << c.what << "\n" << log;
    EXPECT_EQ(Battle(), nullptr) << c.what;
  }
}

TEST_F(BattleSetup, EnemyLevelsAndWaitsFollowTheLevelBase) {
  struct Case {
    bool absolute;
    int level_base;
    int levels[2];  // with a level of 3, without one
  };
  const Case cases[] = {{false, 10, {13, 10}}, {true, 10, {3, 1}}};
  for (const Case& c : cases) {
    PutGroup(43, {A(7, 2, 1, A(1, 0, 0), A(2, 1, 0)), A(8, A(1, 257, 0, 3, 7), A(2, 258)), A(11, c.absolute)});
    ASSERT_TRUE(battle::port_initialize(43, c.level_base));
    auto enemies = Enemies();
    ASSERT_EQ(enemies.size(), 2u);
    EXPECT_EQ(enemies[0]->level, c.levels[0]);
    EXPECT_EQ(enemies[1]->level, c.levels[1]);
    // The waits become the activity counts; the front enemy gives its wait of 7 up to 1.
    EXPECT_EQ(std::static_pointer_cast<en_unit_t>(enemies[0])->activity, 1);
    EXPECT_EQ(std::static_pointer_cast<en_unit_t>(enemies[1])->activity, 1);  // the group's wait
    EXPECT_EQ(enemies[1]->cell_box, (box_t{10002, 0, 10002, 0}));
    battle::port_terminate();
  }
}

TEST_F(BattleSetup, TheDemoGroupBuildsUnitsMapGridAndTheFirstCamera) {
  Member(1);
  Member(2)->set_level(4);
  ASSERT_TRUE(battle::port_initialize(12, 5));
  system_t* b = Battle();
  ASSERT_NE(b, nullptr);
  // Entry 10 says: a normal start, no hook; the phase machine stands at the opening.
  EXPECT_EQ(b->start_mode, 1);
  ASSERT_NE(b->current_phase(), nullptr);
  EXPECT_EQ(b->current_phase()->id, 2);
  EXPECT_EQ(b->current_phase()->side, 1);
  EXPECT_TRUE(b->results_pending);
  EXPECT_EQ(b->group, 12);
  EXPECT_EQ(b->scene.map_name, "field01");
  EXPECT_EQ(b->wait, 2);
  EXPECT_TRUE(b->marked_only);  // unit 3 carries the key flag
  EXPECT_EQ(b->extra_drops.at(0x05000001).at(0.5f), 1);
  ASSERT_EQ(Enemies().size(), 3u);
  EXPECT_EQ(Enemies()[0]->level, 1);  // entry 11: the levels are absolute
  EXPECT_EQ(Enemies()[2]->cell_box, (box_t{10002, 0, 10003, 1}));  // a size-2 unit
  auto party = b->units()->living_party();
  ASSERT_EQ(party.size(), 2u);
  EXPECT_EQ(party[1]->level, 4);
  EXPECT_EQ(b->grid()->extent[side_enemy], (box_t{10001, 0, 10003, 2}));
  EXPECT_EQ(b->grid()->far_depth, 2);
  EXPECT_GE(b->party_reach, 1);
  EXPECT_EQ(Store().records().battle, 1);
  EXPECT_EQ(Store().records().max_enemy_rows, 3);
  EXPECT_TRUE(b->setup_done);
  // The intro camera frames the enemy side at once: field01's battle camera stands 40 away;
  // three rows (depth 2) keep 0.275 × 0.4 + 0.7 of the squared distance.
  EXPECT_FLOAT_EQ(b->scene.camera.target_x, b->enemy_side_camera().target_x);
  EXPECT_NEAR(b->scene.camera.distance, std::sqrt(40.0f * 40.0f * 0.81f), 1e-4f);
  // Created: at the bottom, hidden, inactive, undecided.
  EXPECT_FALSE(b->visible);
  EXPECT_FALSE(b->active);
  EXPECT_EQ(b->result, -3);
  EXPECT_EQ(b->judge_outcome(), -2);
}

TEST_F(BattleSetup, RandomPlacementKeepsEveryUnitOnItsOwnCells) {
  seed_setup_random(Xorshift128(1, 2, 3, 4));
  ASSERT_TRUE(battle::port_initialize(13, 1));
  std::set<grid_t> cells;
  for (const auto& unit : Enemies()) {
    EXPECT_TRUE(cells.insert({unit->cell_box.x0, unit->cell_box.y0}).second);
    EXPECT_GE(unit->cell_box.x0, 10001);
    EXPECT_LE(unit->cell_box.x1, Battle()->grid()->extent[side_enemy].x1);
    EXPECT_GE(unit->cell_box.y0, 0);
    EXPECT_LE(unit->cell_box.y0, 2);
  }
  EXPECT_EQ(cells.size(), 4u);
}

// The group's own case: five single-cell enemies on a 2 × 2 random map; the same seed gives
// the same battle.
TEST_F(BattleSetup, FiveEnemiesOnTwoByTwoAtRandomPlaceFour) {
  PutGroup(45, {A(1, "field01"), A(6, 2, 2), A(8, A(1, 257), A(2, 257), A(3, 258), A(4, 258), A(5, 257))});
  std::vector<std::pair<int, grid_t>> first;
  for (int run = 0; run < 2; ++run) {
    seed_setup_random(Xorshift128(9, 8, 7, 6));
    ASSERT_TRUE(battle::port_initialize(45, 1));
    std::vector<std::pair<int, grid_t>> placed;
    std::set<grid_t> cells;
    for (const auto& unit : Enemies()) {
      placed.push_back({unit->info.kind, {unit->cell_box.x0, unit->cell_box.y0}});
      cells.insert({unit->cell_box.x0, unit->cell_box.y0});
      // Rows stay on the area; a row that got more units than columns widens the area.
      EXPECT_TRUE(unit->cell_box.x0 >= 10001 && unit->cell_box.y0 >= 0 && unit->cell_box.y0 <= 1);
      EXPECT_LE(unit->cell_box.x1, Battle()->grid()->extent[side_enemy].x1);
    }
    EXPECT_EQ(placed.size(), 4u);  // the fifth is left out
    EXPECT_EQ(cells.size(), 4u);
    if (run == 0) first = placed;
    else EXPECT_EQ(placed, first);
    battle::port_terminate();
  }
}

TEST(RandomPlacement, FiveSingleUnitsOnTwoByTwoPlaceFourOnDistinctCells) {
  for (std::uint32_t seed = 1; seed <= 20; ++seed) {
    Xorshift128 random(seed, 7, 11, 13);
    const auto placed = place_at_random({1, 1, 1, 1, 1}, 2, 2, random);
    ASSERT_EQ(placed.size(), 4u) << seed;
    std::set<grid_t> cells;
    for (const auto& p : placed) {
      EXPECT_LT(p.unit, 4u);  // the fifth is left out
      // Rows stay on the area; columns may run past it where a row holds more units.
      EXPECT_TRUE(p.offset.x >= 0 && p.offset.x < 4 && p.offset.y >= 0 && p.offset.y < 2) << seed;
      cells.insert(p.offset);
    }
    EXPECT_EQ(cells.size(), 4u) << seed;
  }
  // The same seed places the same way.
  Xorshift128 a(5, 6, 7, 8), b(5, 6, 7, 8);
  const auto first = place_at_random({1, 2, 1}, 3, 3, a);
  const auto second = place_at_random({1, 2, 1}, 3, 3, b);
  ASSERT_EQ(first.size(), second.size());
  for (std::size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i].offset, second[i].offset);
}

TEST(RandomPlacement, LargeUnitsGoFirstAndNothingOverlaps) {
  for (std::uint32_t seed = 1; seed <= 20; ++seed) {
    Xorshift128 random(seed, 3, 5, 9);
    const std::vector<int> sizes = {1, 2, 1, 1};
    const auto placed = place_at_random(sizes, 3, 2, random);
    ASSERT_EQ(placed.size(), 4u);
    EXPECT_EQ(sizes[placed[0].unit], 2);
    std::set<grid_t> taken;
    for (const auto& p : placed)
      for (int dy = 0; dy < sizes[p.unit]; ++dy)
        for (int dx = 0; dx < sizes[p.unit]; ++dx)
          EXPECT_TRUE(taken.insert({p.offset.x + dx, p.offset.y + dy}).second) << seed;
    for (const grid_t& c : taken) EXPECT_TRUE(c.y >= 0 && c.y < 2);
  }
}

TEST_F(BattleSetup, MakingUnitsWithoutTheirRowsWarns) {
  PutGroup(44, {A(1, "field01")});
  ASSERT_TRUE(battle::port_initialize(44, 1));
  unit_row_t row{};
  row.kind = 999;
  row.size = 1;
  EXPECT_EQ(Battle()->make_enemy({10001, 0}, unit_record_t{999}, row), nullptr);
  EXPECT_NE(LogText().find("warning: There is no race info.! Race:999\r"), std::string::npos);
  EXPECT_EQ(Battle()->make_pc_unit(nullptr), nullptr);
  EXPECT_NE(LogText().find("error: There is no unit data.!\r"), std::string::npos);
}

// A unit made by the unit makers alone, as a battle script or a called enemy makes it, enters
// with its status drawer and its place among the over-unit condition icons: a party unit's
// panel and an enemy's plate, the poisoned member's icon shown once the command screens ask.
TEST_F(BattleSetup, UnitsMadeByTheMakersAloneGetTheirDrawersAndIcons) {
  PutGroup(45, {A(1, "field01")});
  ASSERT_TRUE(battle::port_initialize(45, 1));
  system_t* b = Battle();
  ASSERT_NE(b, nullptr);
  const race_row_t* slime_race = find_race_row(0x101);
  const unit_row_t* slime_row = find_btUnit(0x101);
  const unit_row_t* member_row = find_btUnit(1);
  ASSERT_TRUE(slime_race && slime_row && member_row);
  auto member = Member(1);
  member->set_poison(0.05f, 3);
  auto ari = battle::make_pc_unit(b, b, {-1, 0}, member, *member_row);
  auto slime = battle::make_en_unit(b, b, {10001, 0}, *slime_race, *slime_row, 1, 1, 0);
  ASSERT_TRUE(ari && slime);
  ASSERT_NE(ari->status_drawer, nullptr);
  ASSERT_NE(slime->status_drawer, nullptr);
  EXPECT_NE(dynamic_cast<pc_status_drawer_t*>(ari->status_drawer.get()), nullptr);
  EXPECT_NE(dynamic_cast<en_status_drawer_t*>(slime->status_drawer.get()), nullptr);
  // Both wait for the icons' first showing; the poisoned one then gets its entry.
  ASSERT_NE(b->raw_conditions_drawer, nullptr);
  EXPECT_EQ(b->raw_conditions_drawer->waiting.size(), 2u);
  const auto shown = b->conditions_display();
  ASSERT_EQ(b->raw_conditions_drawer->entries.size(), 1u);
  EXPECT_EQ(b->raw_conditions_drawer->entries[0]->unit.lock(), ari);
  EXPECT_EQ(b->raw_conditions_drawer->waiting.size(), 1u);
  ari.reset();
  slime.reset();
  battle::port_terminate();
}

TEST_F(BattleSetup, MapTestsLoadOnlyTheirMap) {
  EXPECT_FALSE(battle::port_initialize_for_maptest(nullptr));
  EXPECT_NE(LogText().find("error: Field map could not be loaded! \r"), std::string::npos) << LogText();
  EXPECT_FALSE(battle::port_initialize_for_maptest("..\\data\\field01"));
  ASSERT_TRUE(battle::port_initialize_for_maptest("field01"));
  EXPECT_EQ(Battle()->mode, 2);
  EXPECT_TRUE(Battle()->units()->units().empty());
  EXPECT_EQ(Battle()->current_phase(), nullptr);  // a map test starts no phase
  EXPECT_TRUE(Battle()->scene.map_test);
}

TEST(BattleNames, OnlyNamesInsideTheDataAreSafe) {
  for (const char* good : {"field01", "map/field01", "a..b"}) EXPECT_TRUE(is_safe_data_name(good)) << good;
  for (const char* bad : {"", "/etc/passwd", "\\x", "c:field", "..", "a/../b", "a\\..", "x\ny"})
    EXPECT_FALSE(is_safe_data_name(bad)) << bad;
}

}  // namespace
