// Reinforcements: the candidates of a kind, the free-box search on the enemy side, the
// hidden new unit and its leap, at once or after a delay.
#include <gtest/gtest.h>

#include <set>

#include "battle/bare_unit.h"
#include "../phase/phase_test_battle.h"
#include "battle/enemy/reinforcements.h"
#include "battle/unit/unit_manager.h"
#include "gamedata/game_tables_fixture.h"

namespace {

using namespace velmora;
using namespace velmora::battle;
using namespace velmora::battle::testing;

// The entries further down fill this by position, so kind and level must stay the first two
// members; wait and flags keep their zeros there.
struct record_t {
  std::int32_t kind = 0, level = 0, wait = 0, flags = 0;
};
struct descriptor_t {
  std::int32_t number;
  record_t record;
};

class ReinforcementsTest : public GameTablesFixture {};

TEST_F(ReinforcementsTest, CandidatesComeFromTheCallingKindsList) {
  unit_row_t wolf{}, bat{};
  wolf.kind = 0x02000010;
  bat.kind = 0x02000011;
  PutTable("btUnit", std::vector<unit_row_t>{wolf, bat});
  load_btUnit();
  // Traced through the entries: 1 gives level 3, 2 names a kind without a unit row, 3 gives level
  // 5 from its first entry, 9 has no entry and 4 gives level 7. Three candidates remain.
  const std::map<std::int32_t, std::vector<std::int32_t>> lists{{0x02000001, {1, 2, 3, 9, 4}}};
  const std::vector<descriptor_t> entries{{1, {0x02000010, 3}}, {2, {0x02000099, 4}},  // no btUnit row
                                          {3, {0x02000011, 5}}, {3, {0x02000010, 6}},  // the first of 3 counts
                                          {4, {0x02000010, 7}}};
  std::set<std::vector<std::int32_t>> orders;
  // One call cannot show a shuffle, so the orders of thirty calls are gathered and at least two
  // must differ.
  for (int round = 0; round < 30; ++round) {
    const auto candidates = reinforcement_candidates(lists, entries, 0x02000001);
    ASSERT_EQ(candidates.size(), 3u);
    std::vector<std::int32_t> levels;
    for (const auto& [row, record] : candidates) {
      EXPECT_EQ(row->kind, record.kind);
      levels.push_back(record.level);
    }
    // The order varies, so the levels are compared as a set; with the size already fixed at 3,
    // this also rules out a candidate that appears twice.
    EXPECT_EQ(std::set<std::int32_t>(levels.begin(), levels.end()), (std::set<std::int32_t>{3, 5, 7}));
    orders.insert(levels);
  }
  EXPECT_GT(orders.size(), 1u);  // shuffled
  EXPECT_TRUE(reinforcement_candidates(lists, entries, 0x02000002).empty());
}

TEST(FreeBoxSearch, FirstFreeBoxFromTheCellUpwards) {
  struct case_t {
    const char* name;
    grid_t cell;
    int size;
    std::vector<box_t> living, fallen;
    std::optional<grid_t> expected;
  };
  const box_t extent{1, 0, 6, 2};  // three rows
  // A unit of size n needs n columns and n rows from its start cell. Size 2 at (3, 2) would need
  // row 3, so it starts at row 1. The search goes only towards row 0: size 2 at (3, 0) gives up
  // when (4, 1) is taken, and size 1 gives up on its own taken cell although the row above is
  // free.
  const std::vector<case_t> cases = {
      {"free cell", {2, 1}, 1, {}, {}, grid_t{2, 1}},
      {"taken cell", {2, 1}, 1, {{2, 1, 2, 1}}, {}, std::nullopt},
      {"a fallen unit does not block", {2, 1}, 1, {}, {{2, 1, 2, 1}}, grid_t{2, 1}},
      {"size 2 at row 0 starts at row 0", {3, 0}, 2, {}, {}, grid_t{3, 0}},
      {"size 2 at row 0 blocked below", {3, 0}, 2, {{4, 1, 4, 1}}, {}, std::nullopt},
      {"size 2 at the last row moves up", {3, 2}, 2, {}, {}, grid_t{3, 1}},
      {"size 2 at row 1 moves up when blocked", {3, 1}, 2, {{3, 2, 3, 2}}, {}, grid_t{3, 0}},
      {"size 3 fits only from row 0", {1, 2}, 3, {}, {}, grid_t{1, 0}},
      {"size 4 never fits three rows", {1, 2}, 4, {}, {}, std::nullopt},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh manager for each case keeps the boxes of earlier cases from blocking later ones.
    unit_manager_t units;
    for (const box_t& box : c.living) {
      auto unit = std::make_shared<::velmora::battle::testing::bare_unit_t>();
      unit->cell_box = box;
      unit->points[0] = 5;
      units.add(unit);
    }
    for (const box_t& box : c.fallen) {
      auto unit = std::make_shared<::velmora::battle::testing::bare_unit_t>();
      unit->cell_box = box;
      unit->points[0] = 0;
      units.add(unit);
    }
    const std::optional<grid_t> found = find_free_box(units, extent, c.cell, c.size);
    // This must be an ASSERT: once it holds, a found cell implies an expected one, so both can be
    // dereferenced below.
    ASSERT_EQ(found.has_value(), c.expected.has_value());
    if (found) { EXPECT_EQ(*found, *c.expected); }
  }
}

TEST(Reinforcements, SpawnedUnitIsHiddenAndLeapsInAfterItsDelay) {
  battle_holder_t holder;
  unit_manager_t units;
  std::vector<std::pair<grid_t, std::int32_t>> made;
  // Stands in for the unit factory and records the cell and level it is asked for, which is how
  // the test sees what the spawn worked out.
  auto make = [&](grid_t cell, std::int32_t level) {
    made.push_back({cell, level});
    auto unit = holder.make_unit(2);
    unit->cell_box = {cell.x, cell.y, cell.x, cell.y};
    unit->points[0] = 10;
    unit->display_flags = 0x1F;
    return unit;
  };
  // The level 12 is relative here, so the base 5 is taken off and the factory is asked for 7.
  spawned_t spawned = spawn_in_free_box(units, {1, 0, 4, 2}, {2, 2}, 1, 12, true, false, 5, make);
  ASSERT_TRUE(spawned.unit);
  EXPECT_EQ(made.back(), (std::pair<grid_t, std::int32_t>{{2, 2}, 7}));  // relative levels lose the base
  EXPECT_EQ(*spawned.opacity, 0.0f);
  // The factory set 0x1F; hiding the unit clears the bits 0x13 and leaves 0x0C.
  EXPECT_EQ(spawned.unit->display_flags, 0x0C);
  // The same cell is still free for this second call, because spawning does not itself enter the
  // unit in units.
  spawn_in_free_box(units, {1, 0, 4, 2}, {2, 2}, 1, 12, true, true, 5, make);
  EXPECT_EQ(made.back().second, 12);  // absolute group levels stay

  // A delayed leap waits for the running clock, then queues the leap.
  whelp_enemy(*holder.battle, spawned.unit, spawned.opacity, 0.5);
  EXPECT_FALSE(spawned.unit->jobs.busy());
  // This frame's clock stands, so its 0.3 must not count. The next brings the wait to 0.3 of 0.5,
  // and the one after to 0.6, which ends it.
  holder.frame(0.3, false);
  holder.frame(0.3);
  EXPECT_FALSE(spawned.unit->jobs.busy());
  holder.frame(0.3);
  EXPECT_TRUE(spawned.unit->jobs.busy());
  holder.frame(0.1);
  EXPECT_EQ(*spawned.opacity, 1.0f);

  // A unit that falls before its delay ends stays put; the delay object still goes.
  auto late = make({3, 0}, 1);
  auto waiting = std::make_shared<whelp_delay_t>(late, late->push_alpha(0.0f), 0.2);
  holder.battle->advancables.add(waiting);
  holder.battle->owned.add(waiting);
  // Once the local pointer is reset, a weak pointer can show that the battle has let go of the
  // delay object.
  const std::weak_ptr<whelp_delay_t> watch = waiting;
  waiting.reset();
  late->points[0] = 0;
  holder.frame(0.3);
  // The 0.2 delay has run out in the frame before; this one adds no time, only another pass,
  // before the object must be gone.
  holder.frame(0.0);
  EXPECT_FALSE(late->jobs.busy());
  EXPECT_TRUE(watch.expired());

  // No delay: at once; no unit: nothing.
  auto quick = make({4, 0}, 1);
  // No frame is run before the check, so the leap must be queued inside the call itself. A null
  // opacity is accepted too.
  whelp_enemy(*holder.battle, quick, nullptr, 0);
  EXPECT_TRUE(quick->jobs.busy());
  whelp_enemy(*holder.battle, nullptr, nullptr, 0);
}

}  // namespace
