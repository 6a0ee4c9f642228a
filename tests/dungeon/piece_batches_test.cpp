// A floor's still pieces drawn in batches: which pieces join (and which stay drawn on their
// own), the batches' blocks and draw states, the same picture as the pieces drawn one by
// one in far fewer draws, and the batches going with the floor.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>

#include "../field/field_map_fixture.h"
#include "dungeon/piece_batches.h"
#include "floor_build_fixture.h"
#include "graphics/model/d3d_mesh.h"
#include "platform/gpu/gl_draw_count.h"

namespace {

// A one-quad piece (material m0) of the colour "r;g;b;a".
std::string ColouredPiece(const char* colour) {
  std::string x = NamedQuadsX({{0, 0, 0}});
  const std::string white = "1.0;1.0;1.0;1.0;;";
  x.replace(x.find(white), white.size(), std::string(colour) + ";;");
  return x;
}

struct BatchMesh {
  D3DXVECTOR3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
  DWORD faces = 0;
  std::set<std::string> colours;
};

BatchMesh Inspect(CFieldMap* map) {
  BatchMesh out;
  D3D_EnumMeshContainers(nullptr, map->model->object->rootFrame, [](void*, D3DFrame*, D3DMesh* c, void* user) -> int {
    auto& b = *static_cast<BatchMesh*>(user);
    d3dx::Mesh& mesh = *c->MeshData.pMesh;
    b.faces += mesh.GetNumFaces();
    void* v = nullptr;
    mesh.LockVertexBuffer(d3dx::D3DLOCK_READONLY, &v);
    for (DWORD i = 0; i < mesh.GetNumVertices(); ++i) {
      D3DXVECTOR3 p;
      std::memcpy(&p, static_cast<const std::uint8_t*>(v) + std::size_t{i} * mesh.GetNumBytesPerVertex(), sizeof p);
      D3DXVec3Minimize(&b.lo, &b.lo, &p);
      D3DXVec3Maximize(&b.hi, &b.hi, &p);
    }
    mesh.UnlockVertexBuffer();
    for (const auto& m : c->Materials)
      b.colours.insert(std::to_string(m.MatD3D.Diffuse.r) + "," + std::to_string(m.MatD3D.Diffuse.g));
    return 1;
  }, &out);
  return out;
}

bool Drawn(const CFieldMap* map) { return (map->model->flags & CModel::kDrawable) != 0; }

TEST_F(FloorBuildTest, StillPiecesAreDrawnInBatchesOfOneDrawStateAndBlock) {
  Put("mesh/map/tst_05a.x", ColouredPiece("0.8;0.7;0.5;1.0"));
  Put("mesh/map/tst_14a.x", ColouredPiece("0.3;0.3;0.4;1.0"));
  const std::size_t modelsBefore = CModel::Models().size();
  // One walkable cell: floors on its row and column of the enlarged 15 x 11 grid, walls elsewhere.
  CDunField& field = Field(1, 1, {Cell(3, 1)});
  ASSERT_TRUE(field.LoadFloor("tst", nullptr, nullptr));
  ASSERT_EQ(FieldPieceList.size(), 15u * 11u) << LogText();
  for (CFieldMap* piece : FieldPieceList) EXPECT_FALSE(Drawn(piece));
  // The floors lie in three of the four blocks the cells -7..7 x -6..4 touch, the walls in all four.
  ASSERT_EQ(FieldPieceBatchList.size(), 3u + 4u);
  DWORD faces = 0;
  std::set<std::string> states;
  std::size_t changes = 0;
  std::string last;
  for (std::size_t i = 0; i < FieldPieceBatchList.size(); ++i) {
    CFieldMap* batch = FieldPieceBatchList[i];
    SCOPED_TRACE(i);
    EXPECT_TRUE(Drawn(batch));
    const BatchMesh mesh = Inspect(batch);
    faces += mesh.faces;
    ASSERT_EQ(mesh.colours.size(), 1u);  // one draw state
    const std::string& state = *mesh.colours.begin();
    if (i > 0 && state != last) ++changes;
    last = state;
    states.insert(state);
    // The copies stand where their pieces stand (a unit quad about each cell's centre),
    // inside one block of 8 x 8 cells.
    const float block = kPieceBatchCells * 5.0f;
    EXPECT_EQ(std::floor((mesh.lo.x + 0.5f) / block), std::floor((mesh.hi.x - 0.5f) / block));
    EXPECT_EQ(std::floor(-mesh.hi.z / block), std::floor(-mesh.lo.z / block));
    EXPECT_FLOAT_EQ(std::fmod(mesh.lo.x + 0.5f, 5.0f), 0.0f);
  }
  EXPECT_EQ(faces, 2u * 15u * 11u);  // every piece's quad, once
  // The batches of one state come one after another (the device joins their draws).
  EXPECT_EQ(states.size(), 2u);
  EXPECT_EQ(changes, 1u);
  // The batches go with the floor.
  field.Unload();
  EXPECT_TRUE(FieldPieceBatchList.empty());
  EXPECT_EQ(CModel::Models().size(), modelsBefore);
}

TEST_F(FloorBuildTest, PiecesThatFadeOrRunOnTheSharedClockStayDrawnOnTheirOwn) {
  Put("mesh/map/tst_05a.x", ColouredPiece("0.8;0.7;0.5;1.0"));
  Put("mesh/map/tst_14a.x", ColouredPiece("0.3;0.3;0.4;1.0"));
  Put("mesh/map/tst_14a.txt", "@material m0 @trans 0.5 80\n");  // the walls fade when in the way
  Put("mesh/obj/sp00.x", ColouredPiece("0.9;0.9;0.9;1.0"));
  // A slide floor (special piece 0) beside the walkable cell.
  CDunField& field = Field(2, 1, {Cell(3, 1), Cell(5, 1)});
  ASSERT_TRUE(field.LoadFloor("tst", nullptr, nullptr));
  int floors = 0, walls = 0, specials = 0;
  for (CFieldMap* piece : FieldPieceList) {
    const std::string& name = piece->model->object->name;
    SCOPED_TRACE(name);
    const bool floor = name == "tst_05a.x";
    floors += floor;
    walls += name == "tst_14a.x";
    specials += name == "sp00.x";
    EXPECT_EQ(Drawn(piece), !floor);
  }
  EXPECT_GT(floors, 0);
  EXPECT_GT(walls, 0);
  EXPECT_EQ(specials, 1);
  for (CFieldMap* batch : FieldPieceBatchList) EXPECT_EQ(Inspect(batch).colours.size(), 1u);
  DWORD faces = 0;
  for (CFieldMap* batch : FieldPieceBatchList) faces += Inspect(batch).faces;
  EXPECT_EQ(faces, 2u * static_cast<DWORD>(floors));
}

// The demo's cave set: a room seen by the floor's own camera, drawn from the batches and then
// from the pieces one by one.
TEST_F(FloorBuildTest, TheBatchesDrawTheDemoCaveAsItsPiecesDoInFewerDraws) {
  const std::filesystem::path stage = std::filesystem::path(VOSTREL_BINARY_DIR) / "content-stage";
  if (!std::filesystem::exists(stage / "mesh/map/cave_05a.x")) GTEST_SKIP() << "the demo content is not staged";
  ASSERT_TRUE(platform::SetProgramFolder(stage.string()));
  ResizeBackBuffer(320, 180);
  std::vector<FieldCell> cells;
  const char* rows[] = {"#######", "#.....#", "#.#.#.#", "#.....#", "#######"};
  for (const char* row : rows)
    for (const char* c = row; *c; ++c) cells.push_back(*c == '#' ? Cell(2, 0) : Cell(3, 1));
  CDunField& field = Field(7, 5, cells);
  g_Random = Xorshift128(5, 6, 7, 8);
  ASSERT_TRUE(field.LoadFloor("cave", nullptr, nullptr));
  ASSERT_FALSE(FieldPieceBatchList.empty());
  // Steeply down on the room's middle from far enough to see all of it and the border.
  field.SetCameraAll({15.0f, 0.0f, -10.0f, 0.3f, 1.0f, 70.0f}, 0);
  auto draw = [&](std::uint64_t* draws) {
    field.Update(1.0 / 60.0);
    const std::uint64_t before = platform::gpu::g_glDrawCount;
    const RECT whole{0, 0, 320, 180};
    field.Draw(&whole);
    device->FlushBatch();
    *draws = platform::gpu::g_glDrawCount - before;
    return Frame();
  };
  std::uint64_t batchedDraws = 0, pieceDraws = 0;
  const std::vector<std::uint32_t> batched = draw(&batchedDraws);
  for (CFieldMap* piece : FieldPieceList) piece->model->flags |= CModel::kDrawable;
  for (CFieldMap* batch : FieldPieceBatchList) batch->model->flags &= ~CModel::kDrawable;
  const std::vector<std::uint32_t> pieces = draw(&pieceDraws);
  ASSERT_EQ(batched.size(), pieces.size());
  // The room is seen: rock, flagstones and the fog's colour, in many shades.
  EXPECT_GT(std::set<std::uint32_t>(pieces.begin(), pieces.end()).size(), 20u);
  // Only a pixel on a triangle's edge here and there may round the other way.
  std::size_t differing = 0;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    int most = 0;
    for (int shift : {0, 8, 16})
      most = std::max(most, std::abs(static_cast<int>((batched[i] >> shift) & 0xFF) -
                                     static_cast<int>((pieces[i] >> shift) & 0xFF)));
    if (most > 2) ++differing;
  }
  EXPECT_LE(differing, pieces.size() / 2000) << differing << " pixels differ";
  EXPECT_LT(batchedDraws * 3, pieceDraws) << batchedDraws << " draws from the batches, " << pieceDraws
                                          << " from the pieces";
}

}  // namespace
