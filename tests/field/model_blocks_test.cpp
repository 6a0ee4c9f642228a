// The draw walks' blocks: the walks draw exactly the models that a test of every model
// against the camera accepts, in list order, whatever the camera and however the models
// move; and models out of the camera's reach are not even visited.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "field/field_model_fixture.h"
#include "field/model_blocks.h"
#include "graphics/d3d_camera.h"

namespace {

std::vector<CModel*> g_drawn;
int RecordModel(CModel* model, D3DMesh*, SModelSubsetInfo*, void*) {
  g_drawn.push_back(model);
  return 1;
}

struct Camera {
  const char* name;
  D3DXVECTOR3 eye, at;
  float fov, nearPlane, farPlane;
  bool mirrored = false;     // the water's mirrored pass turns the projection upside down
  float shiftX = 0, shiftY = 0;  // an off-centre projection
  DWORD x = 0, y = 0, width = 640, height = 480;  // the viewport in a 640 x 480 back buffer
};

// Floor pieces on a grid, each its own model of one shared file, with a camera of its own.
class ModelBlocksTest : public FieldModelTest {
 protected:
  void SetUp() override {
    FieldModelTest::SetUp();
    saved_ = g_d3dApp;
    g_d3dApp = &app_;
    app_.presentParams.BackBufferWidth = 640;
    app_.presentParams.BackBufferHeight = 480;
    first_ = Recorded(LoadQuads({{0, 0, 0}}, "piece.x"));
    path_ = WriteFile(QuadsX({{0, 0, 0}}), "piece.x");
  }
  void TearDown() override {
    g_d3dApp = saved_;
    FieldModelTest::TearDown();
  }

  // Draws of the model's object are recorded.
  static CModel* Recorded(CModel* model) {
    model->ForEachSubset(nullptr, [](void*, CModel*, D3DFrame*, D3DMesh*, SModelSubsetInfo* s) -> int {
      if (s) s->draw = RecordModel;
      return 1;
    });
    return model;
  }
  // A piece of the shared file at (x, y, z); the first one is moved there.
  CModel* Piece(float x, float y, float z) {
    CModel* model = placed_++ == 0 ? first_ : new CModel;
    if (model != first_) {
      EXPECT_EQ(model->Load(path_.c_str(), nullptr, nullptr, false), S_OK);
    }
    Move(model, x, y, z);
    return model;
  }
  static void Move(CModel* model, float x, float y, float z) {
    D3DXMATRIX at;
    D3DXMatrixTranslation(&at, x, y, z);
    model->SetMatrix(at);
  }
  // side x side pieces 5 apart from (x0, z0) along +x and -z, as a dungeon floor lies.
  void Floor(int side, float x0 = 0, float z0 = 0) {
    for (int z = 0; z < side; ++z)
      for (int x = 0; x < side; ++x) Piece(x0 + 5.0f * x, 0, z0 - 5.0f * z);
  }
  void Look(const Camera& c) {
    app_.viewport = {c.x, c.y, c.width, c.height, 0.0f, 1.0f};
    const D3DXVECTOR3 up(0, 1, 0);
    D3D_SetView(&c.eye, &c.at, &up);
    D3D_SetProjection(c.fov, static_cast<float>(c.width) / static_cast<float>(c.height), c.nearPlane, c.farPlane);
    if (c.mirrored) app_.projection._22 = -app_.projection._22;
    app_.projection._31 = c.shiftX;
    app_.projection._32 = c.shiftY;
    D3D_UpdateTransforms();
  }
  // The drawable models that pass the camera's test, in list order.
  static std::vector<CModel*> EveryVisibleModel() {
    std::vector<CModel*> visible;
    for (CModel* model : CModel::Models())
      if ((model->flags & CModel::kDrawable) && model->object && model->IsVisible()) visible.push_back(model);
    return visible;
  }
  // Both walks draw exactly those (each subset of them), the plain one in list order.
  static void ExpectTheWalksDrawEveryVisibleModel() {
    const std::vector<CModel*> visible = EveryVisibleModel();
    g_drawn.clear();
    CModel::DrawGroup(1, kAllLayers, 1, nullptr);
    g_drawn.erase(std::unique(g_drawn.begin(), g_drawn.end()), g_drawn.end());
    EXPECT_EQ(g_drawn, visible);
    g_drawn.clear();
    CModel::DrawGroupSorted(false, 1, kAllLayers, 1, nullptr);
    std::vector<CModel*> expected = visible;
    std::sort(g_drawn.begin(), g_drawn.end());
    g_drawn.erase(std::unique(g_drawn.begin(), g_drawn.end()), g_drawn.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(g_drawn, expected);
  }

  D3DApplication app_;
  D3DApplication* saved_ = nullptr;
  CModel* first_ = nullptr;
  std::string path_;
  int placed_ = 0;
};

const Camera kCameras[] = {
    {"the dungeon's camera over a corner", {-60, 60, 40}, {-40, 0, 20}, 0.2f, 1, 1000},
    {"low along the floor, the far plane near", {0, 2, 140}, {0, 2, 0}, 0.8f, 1, 60},
    {"the near plane far out", {0, 5, 0}, {40, 0, -40}, 0.6f, 50, 500},
    {"the mirrored pass", {50, -40, -50}, {60, 0, -60}, 0.4f, 1, 1000, true},
    {"an off-centre projection", {20, 30, 20}, {30, 0, -10}, 0.5f, 1, 1000, false, 0.6f, -0.4f},
    {"a viewport inside the back buffer", {-100, 50, 100}, {-80, 0, 60}, 0.3f, 1, 1000, false, 0, 0, 200, 120, 300, 200},
    {"from below the floor", {0, -80, 0}, {10, 0, -10}, 0.7f, 1, 1000},
    {"a wide angle", {0, 20, 0}, {0, 0, -30}, 2.6f, 0.5f, 1000},
    {"straight down", {-50, 200, 50}, {-50, 0, 50.001f}, 0.3f, 1, 1000},
    {"beside the floor looking away", {200, 10, 0}, {400, 0, 0}, 0.5f, 1, 1000},
};


TEST_F(ModelBlocksTest, TheWalksDrawWhatEveryModelsOwnTestAccepts) {
  Floor(48, -120, 120);
  // Pieces high above, a piece larger than a block, one far outside any block, one that is
  // not drawn.
  Piece(-40, 35, 10);
  Piece(7, 22, -3);
  CModel* large = Recorded(LoadQuads({{0, 0, 0}, {60, 0, 0}, {0, 60, 0}}, "large.x"));
  Move(large, -70, 0, 30);
  CModel* far = Piece(3e9f, 0, 0);
  Piece(-30, 0, 30)->flags &= ~CModel::kDrawable;
  for (const Camera& c : kCameras) {
    SCOPED_TRACE(c.name);
    Look(c);
    ExpectTheWalksDrawEveryVisibleModel();
  }
  // Cameras of every kind round the floor (a fixed sequence).
  std::uint32_t seed = 12345;
  auto next = [&seed](float lo, float hi) {
    seed = seed * 1664525u + 1013904223u;
    return lo + (hi - lo) * static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
  };
  for (int i = 0; i < 60; ++i) {
    SCOPED_TRACE(i);
    Camera c{"random", {next(-200, 200), next(-100, 150), next(-200, 200)}, {next(-150, 150), next(-20, 20), next(-150, 150)},
             next(0.1f, 2.0f), next(0.1f, 20), next(50, 600), i % 5 == 0};
    Look(c);
    ExpectTheWalksDrawEveryVisibleModel();
  }
  // Moving pieces between blocks, into the view and out of it, and a piece added later.
  Look(kCameras[0]);
  ExpectTheWalksDrawEveryVisibleModel();
  EXPECT_LT(ModelBlocks::LastStats().blocksSeen, ModelBlocks::LastStats().blocks) << "the view leaves blocks out";
  Move(far, -40, 0, 20);
  Move(CModel::Models()[5], 3000, 0, 3000);
  Move(large, -40, 10, 20);
  Piece(-45, 0, 25);
  ExpectTheWalksDrawEveryVisibleModel();
  EXPECT_NE(std::find(g_drawn.begin(), g_drawn.end(), far), g_drawn.end());
}

TEST_F(ModelBlocksTest, ModelsOutOfTheCamerasReachAreNotVisited) {
  // A steep camera over a 16 x 16 floor; then the rest of a 64 x 64 floor, out of its reach
  // (from a block beyond the first one's, four cells on), and a thousand pieces far away.
  const Camera camera{"over the floor", {37.5f, 60, -20}, {37.5f, 0, -37.5f}, 0.2f, 1, 1000};
  Floor(16);
  Look(camera);
  ExpectTheWalksDrawEveryVisibleModel();
  const std::size_t drawn = g_drawn.size(), visited = ModelBlocks::LastStats().candidates;
  EXPECT_GT(drawn, 0u);
  EXPECT_LE(visited, 16u * 16u);
  for (int z = 0; z < 64; ++z)
    for (int x = 0; x < 64; ++x)
      if (x >= 20 || z >= 20) Piece(5.0f * x, 0, -5.0f * z);
  for (int i = 0; i < 1000; ++i) Piece(2000.0f + (i % 40) * 5.0f, 0, (i / 40) * 5.0f);
  ExpectTheWalksDrawEveryVisibleModel();
  EXPECT_EQ(g_drawn.size(), drawn);
  EXPECT_EQ(ModelBlocks::LastStats().candidates, visited) << "no piece beyond the view is visited";
  EXPECT_GT(CModel::Models().size(), 10 * visited);
}

}  // namespace
