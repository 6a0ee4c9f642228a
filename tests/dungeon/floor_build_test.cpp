// Building a floor from piece files: the cells of the enlarged grid and their variants, the
// weight file, the second piece set, special pieces, water tiles, the environment, seeded
// determinism and missing files.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "dungeon/dun_unit.h"
#include "floor_build_fixture.h"
#include "graphics/d3d_texture.h"
#include "graphics/model/d3d_mesh.h"

namespace {

TEST_F(FloorBuildTest, OneByOneGridVisitsElevenRowsOfFifteenCells) {
  for (const char* name : {"tst_05a", "tst_05b", "tst_14a", "tst_14b", "tst_14c"}) Piece(name);
  // The weighted picks always give b for floors and c for walls; variant a means no draw.
  Put("mesh/map/tst_rmap.txt", "5 0 1\r\n14,0,0,1\r\n");
  for (const std::int32_t flags : {1, 0}) {
    SCOPED_TRACE(flags);
    CDunField& field = Field(1, 1, {Cell(3, flags)});
    ASSERT_TRUE(field.LoadFloor("tst", nullptr, nullptr));
    const std::vector<PlacedPiece> placed = Placed();
    ASSERT_EQ(placed.size(), 11u * 15u) << LogText();
    std::size_t i = 0;
    for (int z = -6; z <= 4; ++z) {
      for (int x = -7; x <= 7; ++x, ++i) {
        std::string expected = "tst_14c";
        if (x == 0 && z == 0) expected = flags ? "tst_05b" : "tst_05a";  // walkable: a draw
        else if (x == 0 || z == 0) expected = "tst_05a";  // outside the grid: never free
        EXPECT_EQ(placed[i], (PlacedPiece{expected, x, z})) << x << "," << z;
      }
    }
  }
}

TEST_F(FloorBuildTest, DefaultWeightsAndVariantFilesWithoutAGap) {
  // Piece 14 has a, b and c; piece 2 has a and c, so only a counts.
  for (const char* name : {"tst_05a", "tst_14a", "tst_14b", "tst_14c", "tst_02a", "tst_02c"}) Piece(name);
  g_Random = Xorshift128(11, 22, 33, 44);
  // A floor row under a wall row: the walls above the floor are piece 2.
  std::vector<FieldCell> cells;
  for (int i = 0; i < 20; ++i) cells.push_back(Cell(2, 0));
  for (int i = 0; i < 20; ++i) cells.push_back(Cell(3, 0));
  CDunField& field = Field(20, 2, cells);
  ASSERT_TRUE(field.LoadFloor("tst", nullptr, nullptr));
  std::map<std::string, int> counts;
  for (const PlacedPiece& p : Placed()) ++counts[p.model];
  // Above the floor row, and left and right of the wall row (whose edge cells are open to the south).
  EXPECT_EQ(counts["tst_02a"], 20 + 7 + 7);
  EXPECT_EQ(counts.count("tst_02c"), 0u);
  // [3, 1, 1]: a about 3/5 of the walls.
  const int walls = counts["tst_14a"] + counts["tst_14b"] + counts["tst_14c"];
  EXPECT_GT(counts["tst_14a"], walls / 2);
  EXPECT_GT(counts["tst_14b"], 0);
  EXPECT_GT(counts["tst_14c"], 0);
}

TEST_F(FloorBuildTest, MissingVariantNamedByTheWeightsLeavesTheCellEmpty) {
  Piece("tst_05a");
  Piece("tst_05b");
  Put("mesh/map/tst_rmap.txt", "5 0 0 1\n");  // variant c has no file
  CDunField& field = Field(1, 1, {Cell(3, 1)});
  ASSERT_TRUE(field.LoadFloor("tst", nullptr, nullptr));
  const std::vector<PlacedPiece> placed = Placed();
  EXPECT_EQ(placed.size(), 24u);  // the border floors (variant a); no walls; the grid cell empty
  EXPECT_EQ(std::count(placed.begin(), placed.end(), PlacedPiece{"tst_05a", 0, -1}), 1);
  for (const PlacedPiece& p : placed) EXPECT_FALSE(p.x == 0 && p.z == 0);
}

TEST_F(FloorBuildTest, SecondSetSpecialsWaterAndEnvironment) {
  for (const char* name : {"tst_05a", "tst_14a", "tst_water01a", "alt_05a"}) Piece(name);
  Piece("sp00", "mesh/obj");
  Piece("sp03", "mesh/obj");
  Put("mesh/map/tst_env.txt", "@camera 0 0 0 30 20 18\n@fog 60 220 96 112 128\n");
  // Row 0: a flagged floor, a slide floor, a floor moving west, a wall; row 1 floors.
  CDunField& field =
      Field(4, 2, {Cell(3, 3), Cell(5, 1), Cell(8, 1), Cell(2, 0), Cell(3, 1), Cell(3, 1), Cell(3, 1), Cell(3, 1)});
  ASSERT_TRUE(field.LoadFloor("tst", "alt", nullptr));
  std::map<std::pair<int, int>, std::string> at;
  std::vector<CFieldMap*> water;
  const std::vector<PlacedPiece> placed = Placed();
  for (std::size_t i = 0; i < FieldPieceList.size(); ++i) {
    const PlacedPiece& p = placed[i];
    if (p.model == "tst_water01a") water.push_back(FieldPieceList[i]);
    else at[{p.x, p.z}] = p.model;
  }
  EXPECT_EQ(at[std::make_pair(0, 0)], "alt_05a");  // its own flag
  EXPECT_EQ(at[std::make_pair(1, 0)], "sp00");
  EXPECT_EQ(at[std::make_pair(2, 0)], "sp03");
  // The wall (3, 0), open to the west and south, is piece 11, which the main set lacks.
  EXPECT_EQ(at.count(std::make_pair(3, 0)), 0u);
  EXPECT_EQ(at[std::make_pair(1, 1)], "tst_05a");
  // Special pieces run on the shared model clock.
  for (CFieldMap* map : FieldPieceList)
    EXPECT_EQ(map->model->object->name.rfind("sp0", 0) == 0, (map->model->flags & CModel::kSharedClock) != 0);
  // Water: rows -6, -3, 0, 3 and columns -7, -4, -1, 2, 5, 8 of the 2 x 4 grid's border, at half alpha.
  ASSERT_EQ(water.size(), 4u * 6u);
  const PlacedPiece first = placed[placed.size() - water.size()];
  EXPECT_EQ(first, (PlacedPiece{"tst_water01a", -7, -6}));
  int alpha = -1;
  D3D_EnumMeshContainers(nullptr, water[0]->model->object->rootFrame,
                         [](void*, D3DFrame*, D3DMesh* c, void* out) {
                           *static_cast<int*>(out) = static_cast<int>(c->alpha);
                           return 1;
                         },
                         &alpha);
  EXPECT_EQ(alpha, 128);
  // The environment beside the set, the fog following later zooms, the field's camera.
  EXPECT_EQ(CurrentFieldInfo().fogEnable, 1);
  EXPECT_FLOAT_EQ(CurrentFieldInfo().fogReference, 18.0f);
  EXPECT_FLOAT_EQ(field.GetCamera().distance, 18.0f);
  EXPECT_EQ(g_textureSizeDivisor, 1u);
  EXPECT_NE(DunMapLayer->picture, nullptr);
}

TEST_F(FloorBuildTest, MissingFilesAndRefusedNamesGiveAnEmptyFloor) {
  CDunField& field = Field(2, 2, {Cell(3, 1), Cell(2, 0), Cell(5, 1), Cell(9, 1)});
  for (const char* set : {"none", "../../outside", "%s%s%n%s", ""}) {
    SCOPED_TRACE(set);
    EXPECT_TRUE(field.LoadFloor(set, "..\\also", set));
    EXPECT_TRUE(FieldPieceList.empty());
  }
  EXPECT_TRUE(field.LoadFloor(nullptr, nullptr, nullptr));
  // Without a map layer nothing is built.
  field.Unload();
  EXPECT_FALSE(field.LoadFloor("tst", nullptr, nullptr));
}

std::vector<PlacedPiece> BuildSeeded(std::uint32_t seed, CDunField& field, const std::vector<FieldCell>& cells) {
  field.CreateMapLayer(8, 8, cells);  // drops the previous floor
  g_Random = Xorshift128(seed, 362436069, 521288629, 88675123);
  EXPECT_TRUE(field.LoadFloor("tst", nullptr, nullptr));
  return PlacedPieces();
}

TEST_F(FloorBuildTest, TheSameSeedGivesTheSameFloor) {
  for (const char* name : {"tst_05a", "tst_05b", "tst_05c", "tst_14a", "tst_14b", "tst_10a", "tst_10b", "tst_02a",
                           "tst_02b", "tst_04a", "tst_06a", "tst_08a", "tst_06b", "tst_08b", "tst_04b"})
    Piece(name);
  // An 8 x 8 room of walkable floor inside walls.
  std::vector<FieldCell> cells;
  for (int z = 0; z < 8; ++z)
    for (int x = 0; x < 8; ++x) cells.push_back((x == 0 || z == 0 || x == 7 || z == 7) ? Cell(2, 0) : Cell(3, 1));
  CDunField& field = Field(8, 8, cells);
  const std::vector<PlacedPiece> first = BuildSeeded(7, field, cells);
  // Each distinct model file is loaded once and shared by all its pieces.
  std::map<std::string, std::set<const void*>> objects;
  for (std::size_t i = 0; i < FieldPieceList.size(); ++i)
    objects[first[i].model].insert(FieldPieceList[i]->model->object);
  EXPECT_GT(objects.size(), 5u);
  for (const auto& [model, loaded] : objects) EXPECT_EQ(loaded.size(), 1u) << model;
  const std::vector<PlacedPiece> again = BuildSeeded(7, field, cells);
  EXPECT_EQ(first, again);
  EXPECT_NE(BuildSeeded(8, field, cells), first);
  // A unit standing on a walkable floor cell keeps it at variant a without a draw: every
  // later cell in scan order may change, no earlier one does.
  CDunUnit unit(nullptr);
  unit.SetCell(3, 2);
  const std::vector<PlacedPiece> withUnit = BuildSeeded(7, field, cells);
  ASSERT_EQ(withUnit.size(), first.size());
  std::size_t at = 0;
  while (at < first.size() && !(first[at].x == 3 && first[at].z == 2)) ++at;
  ASSERT_LT(at, first.size());
  for (std::size_t i = 0; i < at; ++i) EXPECT_EQ(withUnit[i], first[i]);
  EXPECT_EQ(withUnit[at].model, "tst_05a");
  EXPECT_NE(std::vector<PlacedPiece>(withUnit.begin() + static_cast<std::ptrdiff_t>(at) + 1, withUnit.end()),
            std::vector<PlacedPiece>(first.begin() + static_cast<std::ptrdiff_t>(at) + 1, first.end()));
}

}  // namespace

namespace {

// The demo's piece set "cave", staged with the content: a room with every kind of floor.
TEST_F(FloorBuildTest, DemoCaveSetBuildsEveryCell) {
  const std::filesystem::path stage = std::filesystem::path(VOSTREL_BINARY_DIR) / "content-stage";
  if (!std::filesystem::exists(stage / "mesh/map/cave_05a.x")) GTEST_SKIP() << "the demo content is not staged";
  ASSERT_TRUE(platform::SetProgramFolder(stage.string()));
  std::vector<FieldCell> cells;
  const char* rows[] = {"#######", "#..5..#", "#.6789#", "#.....#", "#######"};
  for (const char* row : rows)
    for (const char* c = row; *c; ++c)
      cells.push_back(*c == '#' ? Cell(2, 0) : *c == '.' ? Cell(3, 1) : Cell(*c - '0', 1));
  CDunField& field = Field(7, 5, cells);
  g_Random = Xorshift128(5, 6, 7, 8);
  ASSERT_TRUE(field.LoadFloor("cave", nullptr, nullptr));
  const std::vector<PlacedPiece> placed = PlacedPieces();
  // Every cell of the 15 x 21 enlarged grid has a piece (the set has every wall shape); they
  // seal the floor, so no water lies under it.
  EXPECT_EQ(placed.size(), 15u * 21u);
  std::set<std::string> specials;
  for (const PlacedPiece& p : placed)
    if (p.model.rfind("sp", 0) == 0) specials.insert(p.model);
  EXPECT_EQ(specials, (std::set<std::string>{"sp00", "sp01", "sp02", "sp03", "sp04"}));
  EXPECT_EQ(CurrentFieldInfo().fogEnable, 1);
  EXPECT_EQ(LogText().find("not found"), std::string::npos) << LogText();
}

}  // namespace

namespace {

// The demo cave's water sheets lie under its floor only where a view from above can reach
// them: a floor of still, opaque pieces covering every cell seals them, a still special floor
// piece among them too (drawn on its own, not batched); a cell without a piece does not.
TEST_F(FloorBuildTest, DemoCaveWaterOnlyUnderAFloorThatLetsAViewThrough) {
  const std::filesystem::path stage = std::filesystem::path(VOSTREL_BINARY_DIR) / "content-stage";
  if (!std::filesystem::exists(stage / "mesh/map/cave_water01a.x")) GTEST_SKIP() << "the demo content is not staged";
  ASSERT_TRUE(platform::SetProgramFolder(stage.string()));
  const struct {
    const char* name;
    const char* rows[3];
    bool water;
  } cases[] = {
      {"floors and walls", {"#####", "#...#", "#####"}, false},
      {"a cell without a piece", {"#####", "#.x.#", "#####"}, true},
      {"a slide floor", {"#####", "#.5.#", "#####"}, false},
      {"a slide floor and a cell without a piece", {"#####", "#5x.#", "#####"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<FieldCell> cells;
    for (const char* row : c.rows)
      for (const char* at = row; *at; ++at)
        cells.push_back(*at == '#' ? Cell(2, 0) : *at == '.' ? Cell(3, 1) : *at == 'x' ? Cell(1, 2) : Cell(*at - '0', 1));
    CDunField& field = Field(5, 3, cells);
    g_Random = Xorshift128(5, 6, 7, 8);
    ASSERT_TRUE(field.LoadFloor("cave", nullptr, nullptr));
    std::size_t water = 0;
    for (const PlacedPiece& p : PlacedPieces()) water += p.model == "cave_water01a";
    // The grid and its border, 19 x 13 cells, under sheets of 3 x 3.
    EXPECT_EQ(water, c.water ? 7u * 5u : 0u);
    field.Unload();
  }
}

}  // namespace
