// The list operations of the actions: the shuffle on the shared generator (its draws and
// rejections), the order of reinforcement cells, the queries over the unit list and the
// filters, orderings and point helpers with their exact tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "battle/action/list_helpers.h"
#include "battle/phase/phase_test_battle.h"

namespace {

using namespace velmora;
using namespace velmora::battle;
using velmora::battle::testing::battle_holder_t;

// A state whose first two words are 0xFFFFFFFF (rejected for three entries), then 0xFFFFE000.
Xorshift128 TwoTopWords() { return Xorshift128(0, 0xF8FF1FE0u, 0, 0xFFFFE000u); }
// The fourth word follows by hand. The oldest word is then 0xFFFFE000, so t = 0xFFFFE000 ^
// 0xFF000000 = 0x00FFE000 and t ^ (t >> 8) = 0x00FF1FE0. The last word 0xFFFFE000 folds to
// 0xFFFFFFFF, and the two XOR to 0xFF00E01F.
constexpr std::uint32_t kTwoTopWordsFourth = 0xFF00E01Fu;

TEST(ShuffleEntries, DrawsAndSwapsAsTheTableSays) {
  struct Case {
    const char* name;
    Xorshift128 state;
    std::vector<int> expected;
    int draws;
  };
  // For the i-th entry, counting from 1, a kept word modulo i gives the index j it swaps with.
  // State (1, 2, 3, 4) yields 2061, odd, so entry 1 stays; then 6175, whose remainder by 3 is 1,
  // so entries 2 and 1 swap: {0, 2, 1}.
  const Case cases[] = {
      {"one entry draws nothing", Xorshift128(1, 2, 3, 4), {0}, 0},
      {"two, odd word 0x80D: kept", Xorshift128(1, 2, 3, 4), {0, 1}, 1},
      {"two, even word 0xDCA345EA: swapped", Xorshift128(123456789, 362436069, 521288629, 88675123), {1, 0}, 1},
      {"three", Xorshift128(1, 2, 3, 4), {0, 2, 1}, 2},
      {"three", Xorshift128(123456789, 362436069, 521288629, 88675123), {2, 0, 1}, 2},
      {"five", Xorshift128(5, 6, 7, 8), {3, 4, 1, 0, 2}, 4},
      {"five", Xorshift128(11, 22, 33, 44), {3, 4, 2, 0, 1}, 4},
      // i = 2 takes 0xFFFFFFFF (odd: kept); i = 3 rejects it and takes 0xFFFFE000 (j = 2).
      {"three with a rejected word", TwoTopWords(), {0, 1, 2}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<grid_t> entries;
    for (std::size_t i = 0; i < c.expected.size(); ++i) entries.push_back({static_cast<int>(i), 100 + static_cast<int>(i)});
    // The reference starts from the same state and is stepped by hand below, so equal next words
    // show how many words the shuffle drew.
    Xorshift128 state = c.state, reference = c.state;
    shuffle_entries(entries.begin(), entries.end(), state);
    for (std::size_t i = 0; i < entries.size(); ++i) {
      EXPECT_EQ(entries[i].x, c.expected[i]) << i;
      EXPECT_EQ(entries[i].y, 100 + c.expected[i]) << i;  // both words move together
    }
    // A rejected word counts as a draw too: the last case spends 3 words on two swaps.
    for (int i = 0; i < c.draws; ++i) reference.Next();
    EXPECT_EQ(state.Next(), reference.Next());
  }
  // The table compares the generator only with itself; this run checks the position after three
  // draws against a fixed word.
  Xorshift128 state = TwoTopWords();
  std::vector<grid_t> three(3);
  shuffle_entries(three.begin(), three.end(), state);
  EXPECT_EQ(state.Next(), kTwoTopWordsFourth);
}

TEST(ShuffleEntries, EveryOrderOfThreeComesUp) {
  // One state runs through all the rounds. Seeding it inside the loop would repeat the same order
  // 200 times.
  Xorshift128 state(7, 8, 9, 10);
  std::set<std::vector<int>> seen;
  for (int round = 0; round < 200; ++round) {
    std::vector<int> v{0, 1, 2};
    shuffle_entries(v.begin(), v.end(), state);
    seen.insert(v);
  }
  EXPECT_EQ(seen.size(), 6u);
}

TEST(ReinforcementCells, OneCellOfEveryRowFirstThenTheOthers) {
  // Box bounds are inclusive, so this extent has the three rows 0 to 2. The column range passed to
  // the order is half open: (4, 5) means column 4 alone.
  const box_t extent{4, 0, 9, 2};
  for (std::uint32_t seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    Xorshift128 state = Xorshift128::FromSeedWord(seed);
    // One vacated column: its three cells in some order.
    const cell_list_t one = reinforcement_cell_order(4, 5, extent, state);
    ASSERT_EQ(one.size(), 3u);
    std::set<int> rows;
    for (const grid_t& c : one) {
      EXPECT_EQ(c.x, 4);
      rows.insert(c.y);
    }
    EXPECT_EQ(rows.size(), 3u);
    // Two vacated columns: one cell of every row, then the other three.
    const cell_list_t two = reinforcement_cell_order(4, 6, extent, state);
    // Stops the test here if cells are short, since the loops below index two[0] to two[5].
    ASSERT_EQ(two.size(), 6u);
    std::set<int> first_rows, later_rows;
    for (int i = 0; i < 3; ++i) first_rows.insert(two[i].y);
    for (int i = 3; i < 6; ++i) later_rows.insert(two[i].y);
    EXPECT_EQ(first_rows.size(), 3u);
    EXPECT_EQ(later_rows.size(), 3u);
    // The row sets alone would accept a cell given twice, once in each half; six distinct cells
    // rule that out.
    std::set<std::pair<int, int>> cells;
    for (const grid_t& c : two) cells.insert({c.x, c.y});
    EXPECT_EQ(cells.size(), 6u);
  }
  Xorshift128 state(1, 2, 3, 4);
  // Equal bounds span no column, so the list is empty.
  EXPECT_TRUE(reinforcement_cell_order(5, 5, extent, state).empty());
  // One grid row: the candidates in the shuffled and reversed order, with no second shuffle.
  EXPECT_EQ(reinforcement_cell_order(1, 4, {1, 0, 9, 0}, state).size(), 3u);
}

// The test framework builds a new fixture for each test, so units added in one test never show up
// in another.
struct UnitQueries : ::testing::Test {
  battle_holder_t h;
  unit_manager_t& units() { return h.battle->unit_list; }
};

TEST_F(UnitQueries, LivingFallenExcludedAndSides) {
  auto party = h.add_unit(side_party, {-1, 0, -1, 0});
  auto fallen_party = h.add_unit(side_party, {-1, 1, -1, 1}, 0.0f);
  auto near = h.add_unit(side_enemy, {2, 1, 2, 1});
  // Half a hit point counts as fallen: the queries for the living below pass this unit over just
  // as they do one at 0.
  auto fallen = h.add_unit(side_enemy, {1, 0, 1, 0}, 0.5f);
  // Covers columns 3 and 4 while the area ends at column 3, so overlapping the area is enough to
  // be found.
  auto big = h.add_unit(side_enemy, {3, 0, 4, 1});
  const area_t area(box_t{1, 0, 3, 2});

  EXPECT_EQ(living_party_units(units()), (unit_refs_t{party}));
  EXPECT_EQ(living_enemies_in_area(units(), area), (unit_refs_t{near, big}));
  EXPECT_EQ(first_enemy_in_area(units(), near.get(), area), big);
  EXPECT_EQ(first_unit_in_area(units(), nullptr, area_t(box_t{-1, 0, 2, 2})), party);
  EXPECT_EQ(first_unit_in_area(units(), party.get(), area_t(box_t{-1, 0, 2, 2})), near);
  EXPECT_EQ(first_unit_in_area(units(), nullptr, area_t(box_t{1, 0, 1, 0})), nullptr);  // only the fallen

  // The query only lowers the value it is given, so the caller starts it at the largest integer.
  // Column 1 holds just a fallen enemy, which leaves 2.
  std::int32_t column = 0x7FFFFFFF;
  first_enemy_column(units(), column);
  EXPECT_EQ(column, 2);
  near->points[0] = 0;
  big->points[0] = 0;
  column = 0x7FFFFFFF;
  first_enemy_column(units(), column);
  EXPECT_EQ(column, 0x7FFFFFFF);  // no living enemy: unchanged

  fallen->display_box = {1, 0, 1, 0};
  // This lookup does not filter on hit points: the fallen enemy is returned.
  EXPECT_EQ(unit_at_display_cell(units(), {1, 0}), fallen);
  EXPECT_EQ(unit_at_display_cell(units(), {7, 7}), nullptr);

  weak_unit_refs_t living, all;
  collect_living_party(units(), living);
  collect_party(units(), all);
  EXPECT_EQ(living.size(), 1u);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[1].lock(), fallen_party);
  int count = 0;
  for_each_party_unit(units(), [&](unit_t&) { ++count; });
  EXPECT_EQ(count, 2);
  // The count runs on from the party walk: 2 party units plus all 5 units make 7.
  for_each_unit(units(), [&](unit_t&) { ++count; });
  EXPECT_EQ(count, 7);
  EXPECT_EQ(units().depth(), 0);  // every walk let go of the list
}

TEST_F(UnitQueries, SnapshotsRefreshMasksAndClearTheActingSidesFlags) {
  auto party = h.add_unit(side_party, {-1, 0, -1, 0});
  auto enemy = h.add_unit(side_enemy, {1, 0, 1, 0});
  party->flags = enemy->flags = 1;
  party->conditions.add(10, 3);
  // The masks are refreshed for both sides, whichever side acts: the party unit's mask gains bit
  // 10, for condition id 10, during the enemy's snapshot, while its flags stay.
  snapshot_conditions(units(), side_enemy);
  EXPECT_EQ(party->flags, 1u);
  EXPECT_EQ(enemy->flags, 0u);
  EXPECT_EQ(party->conditions.mask, 1u << 10);
  snapshot_conditions(units(), side_party);
  EXPECT_EQ(party->flags, 0u);
}

TEST_F(UnitQueries, PartyPointsCellsAndPositions) {
  auto a = h.add_unit(side_party, {-1, 2, -1, 2});
  auto b = h.add_unit(side_party, {-1, 4, -1, 4}, 0.0f);
  a->position = D3DXVECTOR3(1, 2, 3);
  target_info_t record;
  // Only the living unit is recorded; the fallen one at row 4 adds neither a cell nor a point.
  party_points_and_cells(units(), record);
  EXPECT_EQ(record.cells, (cell_list_t{{-1, 2}}));
  EXPECT_EQ(record.points, (std::vector<D3DXVECTOR3>{D3DXVECTOR3(1, 2, 3)}));

  a->display_box = a->cell_box;
  b->display_box = b->cell_box;
  action_t::party_positions_t positions;
  record_party_positions(units(), h.battle->grid_manager, positions);
  ASSERT_EQ(positions.size(), 2u);  // fallen ones too
  EXPECT_EQ(positions[a], h.battle->grid_manager.cell_to_world({-1, 2}, false));

  // Target points: a recorded party unit's position, the cell's own world position otherwise.
  h.battle->grid_manager.set_cell_offset({-1, 2}, D3DXVECTOR3(0, 0, 2));
  // A place far from the cell's own, so the first expected point can come only from the recorded
  // position.
  positions[a] = D3DXVECTOR3(50, 0, 60);
  cell_records_t records;
  records[{-1, 2}] = {true, a};
  records[{-1, 4}] = {false, b};
  const std::shared_ptr<unit_t> unplaced = h.make_unit();
  records[{-1, 3}] = {true, unplaced};  // a party unit without a recorded position
  target_info_t aimed;
  const cell_list_t cells{{-1, 2}, {-1, 3}, {2, 1}};
  auto& grid = h.battle->grid_manager;
  target_points(cells, records, &positions, grid, aimed);
  // Points are appended: three from the first call and one from this. With no position map, and a
  // record marked false, the cell's plain world position is used.
  target_points({{-1, 4}}, records, nullptr, grid, aimed);
  ASSERT_EQ(aimed.points.size(), 4u);
  EXPECT_EQ(aimed.points[0],
            D3DXVECTOR3(50, 0, 60) + grid.cell_to_world({-1, 2}, true) - grid.cell_to_world({-1, 2}, false));
  // Keeps the check on the first point meaningful: were both positions equal, the added difference
  // would be zero and go unnoticed.
  EXPECT_NE(grid.cell_to_world({-1, 2}, true), grid.cell_to_world({-1, 2}, false));
  EXPECT_EQ(aimed.points[1], grid.cell_to_world({-1, 3}, true));
  EXPECT_EQ(aimed.points[2], grid.cell_to_world({2, 1}, false));
  EXPECT_EQ(aimed.points[3], grid.cell_to_world({-1, 4}, false));
}

TEST_F(UnitQueries, FiltersAndOrderings) {
  auto a = h.add_unit(side_enemy, {4, 0, 4, 0});
  auto b = h.add_unit(side_enemy, {3, 4, 3, 4}, 0.0f);
  auto c = h.add_unit(side_party, {-1, 2, -1, 2});
  auto d = h.add_unit(side_enemy, {3, 1, 3, 1});
  const unit_refs_t all{a, b, c, d};

  unit_refs_t list = all;
  remove_living(list);
  EXPECT_EQ(list, (unit_refs_t{b}));
  list = all;
  remove_fallen(list);
  EXPECT_EQ(list, (unit_refs_t{a, c, d}));
  list = all;
  remove_units_if(list, [](const unit_t& u) { return u.is_party(); });
  EXPECT_EQ(list, (unit_refs_t{a, b, d}));
  // A repeated unit shows that both helpers treat every entry: keeping it retains both, removing
  // it drops both.
  list = {a, b, a};
  keep_only_unit(list, a.get());
  EXPECT_EQ(list, (unit_refs_t{a, a}));
  remove_unit(list, a.get());
  EXPECT_TRUE(list.empty());

  EXPECT_EQ(*first_by_cell(all), c);
  const unit_refs_t enemies{a, d, b};
  EXPECT_EQ(*first_by_cell(enemies), d);  // column 3, then row 1
  // A named list, because the returned iterator may only be compared with the end of the same
  // container.
  const unit_refs_t none;
  EXPECT_EQ(first_by_cell(none), none.end());

  // (3, 4) lies 5 from (0, 0), (4, 0) only 4.
  b->cell_box = {3, 4, 3, 4};
  unit_refs_t sorted{a, b};
  // The farthest unit sorts first, and a fallen one is ordered like the others.
  std::sort(sorted.begin(), sorted.end(), farther_from_cell{{0, 0}});
  EXPECT_EQ(sorted, (unit_refs_t{b, a}));
  EXPECT_FLOAT_EQ(farther_from_cell::distance(*b, {0, 0}), 5.0f);
}

TEST(ListPredicates, ColumnsConditionIdsAndPoints) {
  // The window takes first columns from 5 - 2 = 3 up to but not including 5; the box's last
  // column, 9, plays no part.
  const column_window window{5, 2};
  for (int first : {3, 4}) EXPECT_TRUE(window(box_t{first, 0, 9, 0})) << first;
  for (int first : {2, 5}) EXPECT_FALSE(window(box_t{first, 0, 9, 0})) << first;
  // Only the first column is compared, and strictly: a box over columns 4 to 8 passes although it
  // reaches beyond 5.
  EXPECT_TRUE(column_before{5}(box_t{4, 0, 8, 0}));
  EXPECT_FALSE(column_before{5}(box_t{5, 0, 5, 0}));

  // Ids 17 and 29 go while their neighbours 16 and 30 stay, which fixes both ends of the dropped
  // range.
  std::vector<std::int32_t> good{16, 17, 29, 30};
  drop_good_condition_ids(good);
  EXPECT_EQ(good, (std::vector<std::int32_t>{16, 30}));
  // The dropped range here is 1 to 15; 0, 16 and negative ids stay, in their order.
  std::vector<std::int32_t> bad{0, 1, 15, 16, 7, -2};
  drop_bad_condition_ids(bad);
  EXPECT_EQ(bad, (std::vector<std::int32_t>{0, 16, -2}));

  std::vector<D3DXVECTOR3> out;
  lift_points({}, out);
  EXPECT_TRUE(out.empty());
  // Each point's y rises by 10, from 2 to 12 and from -5 to 5; x and z are kept.
  lift_points({D3DXVECTOR3(1, 2, 3), D3DXVECTOR3(4, -5, 6)}, out);
  EXPECT_EQ(out, (std::vector<D3DXVECTOR3>{D3DXVECTOR3(1, 12, 3), D3DXVECTOR3(4, 5, 6)}));
}

}  // namespace
