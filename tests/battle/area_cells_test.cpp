// The area table read from a binary value document and the cells areas cover: golden
// cell lists for both sides, the side modes, the party's line rule, reductions and the
// limit, and the limit boxes of `cell_kind`.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/grid/area_table.h"
#include "battle/grid/raw_grid_manager.h"
#include "core/files/files_fixture.h"
#include "core/value/binary_value_writer.h"
#include "gamedata/game_tables_fixture.h"

namespace {

using namespace velmora::battle;
using binary_value::writer_t;

// Compares decoded area shapes and the cells they give with literal lists, so the order of the
// cells counts as well as their set. One hand-built document feeds the table tests, the golden
// cell cases and the file test, and changing a member of it can shift expectations in each of
// them. The ids here are hexadecimal while the document's keys are decimal text: 0x11000004 is the
// key "285212676". Grids are built inside each test, so an extent or limit set in one does not
// reach another.
constexpr velmora::AREA_ID kCross = 0x11000004, kAhead = 0x11000005, kNearest = 0x11000006, kRows = 0x11000007,
                           kOdd = 0x11000008, kMixed = 0x11000009, kTwice = 0x1100000A;

// Writes one area as a flat array: the first value is the reduction, and the rest are column and
// row offsets in pairs. {0, 2, 0, 1, 0, 1, 1} is reduction 0 with the offsets (2, 0), (1, 0) and
// (1, 1).
void ints(writer_t& w, const char* key, std::initializer_list<int> values) {
  writer_t a = w.begin_member_array(key);
  for (int v : values) a.write_int(v);
}

// The fixture table, with malformed members among the good ones.
std::vector<std::uint8_t> AreaDocument() {
  writer_t w;
  ints(w, "285212675", {0, 1, 0, 2, 0});                      // the line area's table offsets
  ints(w, "285212676", {0, 0, -1, -1, 0, 0, 0, 1, 0, 0, 1});  // cross
  ints(w, "285212677", {0, 2, 0, 1, 0, 1, 1});                // ahead (written unsorted)
  ints(w, "285212678", {1, 1, 0, 2, 0, 3, 0, 0, 1, 0, 2});    // nearest, reducing
  ints(w, "285212679", {2, 0, -2, 0, 2, 1, 0});               // rows
  ints(w, "285212680", {1, 2, 0, 3});                         // trailing element ignored
  {
    // Built by hand because `ints` can write only integers. The leading 0 is the reduction, so the
    // pairs are (1, "x"), (2, 3) and (4, [5]).
    writer_t a = w.begin_member_array("285212681");  // unconvertible pair elements
    a.write_int(0);
    a.write_int(1);
    a.write_string("x");
    a.write_int(2);
    a.write_int(3);
    a.write_int(4);
    a.begin_array().write_int(5);
  }
  ints(w, "285212682", {0, 0, 1});
  ints(w, "0285212682", {0, 0, -1});  // the same id a second time
  // Neither "0" nor "area" gives a usable id, so these two well-formed arrays must leave no entry
  // in the table.
  ints(w, "0", {0, 1, 1});
  ints(w, "area", {0, 1, 1});
  // Key and value are written as two plain values here, since `begin_member_array` would make the
  // value an array.
  w.write_string("285212683");
  w.write_string("not an array");
  w.write_string("285212684");
  w.write_int(7);
  return w.finish();
}

area_table_t FixtureTable() {
  const std::vector<std::uint8_t> bytes = AreaDocument();
  return read_area_table(bytes.data(), bytes.size());
}

TEST(AreaTable, MembersBecomeSortedOffsetsAndMalformedOnesAreSkipped) {
  const area_table_t table = FixtureTable();
  std::vector<velmora::AREA_ID> ids;
  for (const auto& [id, shape] : table) ids.push_back(id);
  // The ids come out in ascending order, and this exact list also proves that the malformed
  // members left nothing behind.
  EXPECT_EQ(ids, (std::vector<velmora::AREA_ID>{0x11000003, kCross, kAhead, kNearest, kRows, kOdd, kMixed, kTwice}));
  // Offsets are sorted by row first, then by column: (1, 1) follows (2, 0) although its column is
  // smaller.
  EXPECT_EQ(table.at(kAhead).offsets, (cell_list_t{{1, 0}, {2, 0}, {1, 1}}));
  EXPECT_EQ(table.at(kNearest).reduction, 1);
  EXPECT_EQ(table.at(kRows).reduction, 2);
  EXPECT_EQ(table.at(kOdd).reduction, 1);
  EXPECT_EQ(table.at(kOdd).offsets, (cell_list_t{{2, 0}}));
  // (1, "x") is dropped, (2, 3) kept, (4, [5]) dropped.
  EXPECT_EQ(table.at(kMixed).offsets, (cell_list_t{{2, 3}}));
  // Both spellings of the key parse to one id, and their offsets are merged and sorted rather than
  // one member replacing the other.
  EXPECT_EQ(table.at(kTwice).offsets, (cell_list_t{{0, -1}, {0, 1}}));
}

TEST(AreaTable, EveryTruncationOfTheDocumentReadsWithinIt) {
  const std::vector<std::uint8_t> bytes = AreaDocument();
  for (std::size_t size = 0; size < bytes.size(); ++size) {
    // The copy has exactly the cut length, so a read past the end leaves the allocation, where a
    // memory checker can notice it, instead of landing on the rest of the document.
    std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
    const area_table_t table = read_area_table(cut.data(), cut.size());
    // A cut document may still yield some areas; the test asks only that none of them has the id
    // 0.
    for (const auto& [id, shape] : table) EXPECT_NE(id, 0);
  }
  EXPECT_TRUE(read_area_table(nullptr, 0).empty());
}

struct area_case_t {
  const char* name;
  grid_t origin;
  velmora::AREA_ID area;
  int mode;
  // -1 means no limit, whereas 0 is a real limit that leaves no cells.
  int limit;
  cell_list_t cells;
};

// Mode 0 clips to the origin's own side; modes 1 and 2 also let through cells outside both sides.
// Enemy origins mirror the column offsets, and at the neutral origin the mode picks the facing.
// The line area from (-1, 7) clamps to row 5 and gives rows 2 and 5; from (2, 1) its offsets
// mirror to (1, 1) and (0, 1), and clipping drops the second. For a party origin a limit replaces
// the area's reduction: limit 5 keeps all five cells of `kNearest`, though its reduction is 1.
TEST(AreaCells, GoldenListsForBothSides) {
  raw_grid_manager_t grid(FixtureTable(), 0);
  // Boxes are left, top, right, bottom with inclusive edges, so this enemy side spans columns 1 to
  // 3 and rows 0 to 3.
  grid.extent[side_enemy] = {1, 0, 3, 3};
  const area_case_t cases[] = {
      {"party cross clipped to the party column", {-1, 2}, kCross, 0, -1, {{-1, 1}, {-1, 2}, {-1, 3}}},
      {"party cross at the top row", {-1, 0}, kCross, 0, -1, {{-1, 0}, {-1, 1}}},
      {"enemy cross mirrored", {2, 1}, kCross, 0, -1, {{2, 0}, {1, 1}, {2, 1}, {3, 1}, {2, 2}}},
      {"enemy cross in mode 2 crosses sides", {1, 0}, kCross, 2, -1, {{1, -1}, {0, 0}, {1, 0}, {2, 0}, {1, 1}}},
      {"party ahead in mode 0 stays on its side", {-1, 1}, kAhead, 0, -1, {}},
      {"party ahead in mode 1 reaches the enemy", {-1, 1}, kAhead, 1, -1, {{0, 1}, {1, 1}, {0, 2}}},
      {"neutral origin, mode 0", {0, 0}, kAhead, 0, -1, {{0, 0}}},
      {"neutral origin, mode 1 unmirrored", {0, 0}, kAhead, 1, -1, {{1, 0}, {2, 0}, {1, 1}}},
      {"neutral origin, mode 2 mirrored", {0, 0}, kAhead, 2, -1, {{-2, 0}, {-1, 0}, {-1, 1}}},
      {"unknown area", {-1, 3}, 0x11000099, 1, -1, {{-1, 3}}},
      {"origin-only id", {-1, 3}, 0x11000001, 1, -1, {{-1, 3}}},
      {"small id at the neutral origin", {0, 0}, 0x10000000, 2, -1, {{0, 0}}},
      {"line from row 3", {-1, 3}, 0x11000003, 1, -1, {{-1, 0}, {-1, 3}}},
      {"line from row 7 is clamped to 5", {-1, 7}, 0x11000003, 1, -1, {{-1, 2}, {-1, 5}}},
      {"line from row 1", {-1, 1}, 0x11000003, 0, -1, {{-1, 1}, {-1, 4}}},
      {"line from the enemy side uses its offsets", {2, 1}, 0x11000003, 0, -1, {{1, 1}}},
      {"nearest two", {-1, 2}, kNearest, 1, 2, {{0, 2}, {-1, 3}}},
      {"limit 0 empties", {-1, 2}, kNearest, 1, 0, {}},
      {"limit at the count keeps all", {-1, 2}, kNearest, 1, 5, {{0, 2}, {1, 2}, {2, 2}, {-1, 3}, {-1, 4}}},
      {"no limit: column reduction", {-1, 2}, kNearest, 1, -1, {{-1, 3}, {-1, 4}}},
      {"enemy side ignores the limit", {2, 1}, kNearest, 2, 1, {{1, 1}, {2, 2}, {2, 3}}},
      {"row reduction", {2, 1}, kRows, 2, -1, {{1, 1}, {2, 3}}},
      {"trailing element ignored", {-1, 0}, kOdd, 1, -1, {}},
  };
  for (const area_case_t& c : cases)
    EXPECT_EQ(grid.compute_area_cells(c.origin, c.area, c.mode, c.limit), c.cells) << c.name;

  // The flag chooses between the unclipped cells and those on the origin's own side, matching the
  // mode 1 and mode 0 cases of the same area above.
  EXPECT_EQ(grid.area_cells({-1, 1}, kAhead, true), (cell_list_t{{0, 1}, {1, 1}, {0, 2}}));
  EXPECT_EQ(grid.area_cells({-1, 1}, kAhead, false), cell_list_t{});
  EXPECT_EQ(grid.area_cells(areal_grid_t{{2, 1}, kRows}), (cell_list_t{{1, 1}, {2, 3}}));
}

TEST(AreaCells, CellKindHonoursLiveLimitBoxesOnly) {
  raw_grid_manager_t grid(area_table_t{}, 3);
  grid.extent[side_enemy] = {1, 0, 4, 3};
  EXPECT_EQ(grid.cell_kind({0, 0}), side_none);
  // The party side is the single column -1 with rows 0 to 5, whatever the enemy extent is.
  EXPECT_EQ(grid.cell_kind({-1, 5}), side_party);
  EXPECT_EQ(grid.cell_kind({-1, 6}), side_none);
  EXPECT_EQ(grid.cell_kind({-2, 0}), side_none);
  EXPECT_EQ(grid.cell_kind({4, 3}), side_enemy);

  // A cell must lie in every live box: columns 1 to 3 and 2 to 4 leave only 2 and 3, so columns 1
  // and 4 are refused although the extent holds them.
  auto wide = std::make_shared<box_t>(box_t{1, 0, 3, 3});
  auto narrow = std::make_shared<box_t>(box_t{2, 0, 4, 3});
  grid.limits[side_enemy].push_back(wide);
  grid.limits[side_enemy].push_back(narrow);
  EXPECT_EQ(grid.cell_kind({1, 1}), side_none);
  EXPECT_EQ(grid.cell_kind({4, 1}), side_none);
  EXPECT_EQ(grid.cell_kind({2, 1}), side_enemy);
  EXPECT_EQ(grid.cell_kind({-1, 1}), side_party);  // party cells ignore enemy boxes

  // The list does not keep its boxes alive; dropping the owner's pointer lifts the limit. The next
  // `cell_kind` call also removes the dead entry, so the size is checked after it.
  narrow.reset();
  EXPECT_EQ(grid.cell_kind({1, 1}), side_enemy);
  EXPECT_EQ(grid.limits[side_enemy].size(), 1u);
  wide.reset();
  EXPECT_EQ(grid.cell_kind({4, 1}), side_enemy);
  EXPECT_TRUE(grid.limits[side_enemy].empty());
}

class AreaFile : public FilesFixture {};

TEST_F(AreaFile, TheGridLoadsTheGameDataFileOrStaysEmpty) {
  // This must run before the file is put in place, because the constructor is what loads it.
  EXPECT_TRUE(raw_grid_manager_t(0).areas.empty());
  const std::vector<std::uint8_t> bytes = AreaDocument();
  Put("data/btArea.dat", std::string(bytes.begin(), bytes.end()));
  raw_grid_manager_t grid(2);
  EXPECT_EQ(grid.areas.size(), 8u);
  // The constructor's argument becomes the last row of a one-column enemy side, here rows 0 to 2.
  EXPECT_EQ(grid.extent[side_enemy], (box_t{1, 0, 1, 2}));
  EXPECT_EQ(grid.extent[side_party], (box_t{-1, 0, -1, 5}));
  EXPECT_EQ(grid.compute_area_cells({-1, 2}, kCross, 0, -1), (cell_list_t{{-1, 1}, {-1, 2}, {-1, 3}}));
}

class DemoArea : public GameTablesFixture {};

TEST_F(DemoArea, TheDemoTableLoadsWhole) {
  // Without the demo content the test is skipped, not failed.
  if (!PutDemoTables()) GTEST_SKIP() << "the demo content is not staged";
  raw_grid_manager_t grid(0);
  EXPECT_EQ(grid.areas.size(), 7u);
  // Unclipped, the cross keeps (-2, 2) and (0, 2), which belong to neither side; the next call
  // drops both.
  EXPECT_EQ(grid.area_cells({-1, 2}, kCross, true), (cell_list_t{{-1, 1}, {-2, 2}, {-1, 2}, {0, 2}, {-1, 3}}));
  EXPECT_EQ(grid.area_cells({-1, 2}, kCross, false), (cell_list_t{{-1, 1}, {-1, 2}, {-1, 3}}));
}

}  // namespace
