// Planes: the CPU transform, vertex formats, the update pass, overlays and device resets.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "graphics/d3d_plane.h"
#include "graphics/d3d_plane_slots.h"
#include "graphics_fixture.h"

namespace {

struct Vertex {
  float x, y, z, rhw;
  D3DCOLOR colour;
  float u, v;
};

class PlaneTest : public GraphicsTest {
 protected:
  // A quad of w x h with its own vertex colours, from (-0.5, -0.5) like the loaders make.
  D3DPlane* Quad(float w, float h, D3DCOLOR colour = 0xFFFFFFFF) {
    auto* plane = new D3DPlane();
    Vertex quad[4] = {{-0.5f, -0.5f, 0, 1, colour, 0, 0},
                      {w - 0.5f, -0.5f, 0, 1, colour, 1, 0},
                      {-0.5f, h - 0.5f, 0, 1, colour, 0, 1},
                      {w - 0.5f, h - 0.5f, 0, 1, colour, 1, 1}};
    EXPECT_EQ(plane->CreateVB(D3DPT_TRIANGLESTRIP, D3DPLANE_FVF_TEX1, quad, 4, 0, D3DPOOL_SYSTEMMEM), S_OK);
    return plane;
  }
  // The transformed vertices in the plane's buffer.
  static std::vector<Vertex> Buffer(D3DPlane* plane) {
    void* data = nullptr;
    EXPECT_EQ(plane->vertexBuffer->Lock(0, 0, &data, 0), D3D_OK);
    std::vector<Vertex> out(plane->vertexCount);
    for (UINT i = 0; i < plane->vertexCount; ++i)
      std::memcpy(&out[i], static_cast<std::uint8_t*>(data) + i * plane->vertexStride, sizeof(Vertex));
    plane->vertexBuffer->Unlock();
    return out;
  }
  static void Place(D3DPlane* p, float x, float y, float px, float py, float sx, float sy, float angle) {
    p->position[0] = x, p->position[1] = y;
    p->pivot[0] = px, p->pivot[1] = py;
    p->scale[0] = sx, p->scale[1] = sy;
    p->rotation = angle;
    p->flags |= D3DPLANE_GEOMETRYCHANGED;
  }
};

TEST_F(PlaneTest, TransformAppliesPivotMirrorScaleRotationAndPosition) {
  struct Case {
    const char* name;
    float sx, sy, angle;
    float expected[4][2];  // top-left, top-right, bottom-left, bottom-right
  } cases[] = {
      // A 4 x 2 quad with its pivot at its centre (1.5, 0.5), placed at (10, 20).
      {"identity", 1, 1, 0, {{8, 19}, {12, 19}, {8, 21}, {12, 21}}},
      {"mirrored in place", -1, 1, 0, {{12, 19}, {8, 19}, {12, 21}, {8, 21}}},
      {"upside down", 1, -1, 0, {{8, 21}, {12, 21}, {8, 19}, {12, 19}}},
      {"both: a half turn", -1, -1, 0, {{12, 21}, {8, 21}, {12, 19}, {8, 19}}},
      {"half turn by rotation", 1, 1, static_cast<float>(M_PI), {{12, 21}, {8, 21}, {12, 19}, {8, 19}}},
      {"doubled and turned", 2, 2, static_cast<float>(M_PI / 2), {{12, 16}, {12, 24}, {8, 16}, {8, 24}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    D3DPlane* plane = Quad(4, 2);
    Place(plane, 10, 20, 1.5f, 0.5f, c.sx, c.sy, c.angle);
    ASSERT_EQ(plane->Transform(FALSE), S_OK);
    EXPECT_EQ(plane->flags & D3DPLANE_GEOMETRYCHANGED, 0u);
    auto v = Buffer(plane);
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(v[i].x, c.expected[i][0], 1e-4) << i;
      EXPECT_NEAR(v[i].y, c.expected[i][1], 1e-4) << i;
      EXPECT_NEAR(v[i].z, 0.0f, 1e-5);
      minX = std::min(minX, v[i].x), maxX = std::max(maxX, v[i].x);
      minY = std::min(minY, v[i].y), maxY = std::max(maxY, v[i].y);
    }
    EXPECT_EQ(plane->bounds[0], minX);
    EXPECT_EQ(plane->bounds[1], minY);
    EXPECT_EQ(plane->bounds[2], maxX);
    EXPECT_EQ(plane->bounds[3], maxY);
    delete plane;
  }
}

TEST_F(PlaneTest, ColourAndAlphaChanges) {
  D3DPlane* plane = Quad(2, 2, 0xFF112233);
  plane->colour = 0xFF808080;
  plane->flags |= D3DPLANE_COLORCHANGED;
  plane->Transform(FALSE);
  for (const auto& v : Buffer(plane)) EXPECT_EQ(v.colour, 0xFF808080u);
  // Alpha alone keeps each vertex's own red, green and blue (those of its copy).
  plane->SetAlpha(0x40);
  EXPECT_EQ(plane->colour, 0x40808080u);
  plane->Transform(FALSE);
  for (const auto& v : Buffer(plane)) EXPECT_EQ(v.colour, 0x40112233u);
  // Both flags: the alpha rule is applied last and wins.
  plane->flags |= D3DPLANE_COLORCHANGED | D3DPLANE_ALPHACHANGED;
  plane->Transform(FALSE);
  for (const auto& v : Buffer(plane)) EXPECT_EQ(v.colour, 0x40112233u);
  delete plane;
}

TEST_F(PlaneTest, VertexFormats) {
  D3DPlane* plane = Quad(2, 2);
  Vertex quad[4] = {};
  ClearLog();
  EXPECT_EQ(plane->CreateVB(D3DPT_TRIANGLESTRIP, 0x44, quad, 4, 0, D3DPOOL_SYSTEMMEM), E_INVALIDARG);
  EXPECT_NE(LogText().find("D3DPlane::CreateVB: invalid fvf format.\r\n"
                           "D3DPlane::CreateVB: E_INVALIDARG \"no name\""),
            std::string::npos)
      << LogText();
  EXPECT_EQ(plane->flags & D3DPLANE_VERTEXBUFFER, 0u);
  EXPECT_EQ(plane->GetVertices(nullptr, nullptr), S_FALSE);
  EXPECT_EQ(plane->RemakeVB_TVertex2(), E_FAIL);

  delete plane;
  plane = Quad(3, 5);
  ASSERT_EQ(plane->RemakeVB_TVertex2(), S_OK);
  EXPECT_EQ(plane->fvf, D3DPLANE_FVF_TEX2);
  EXPECT_EQ(plane->vertexStride, 36u);
  EXPECT_EQ(plane->primitiveType, static_cast<DWORD>(D3DPT_TRIANGLESTRIP));
  void* copy = nullptr;
  UINT count = 0;
  ASSERT_EQ(plane->GetVertices(&copy, &count), S_OK);
  ASSERT_EQ(count, 4u);
  for (UINT i = 0; i < count; ++i) {
    const float* f = reinterpret_cast<const float*>(static_cast<std::uint8_t*>(copy) + i * 36);
    EXPECT_EQ(f[5], f[7]);
    EXPECT_EQ(f[6], f[8]);
  }
  EXPECT_EQ(plane->RemakeVB_TVertex2(), S_OK);  // already two sets
  delete plane;
}

struct UpdateLog {
  std::vector<D3DPlane*> called;
  D3DPlane* victim = nullptr;
  std::size_t victimAtCall = 1;  // the callback that deletes the victim
  bool spawn = false;
  std::vector<D3DPlane*> spawned;
};

BOOL Record(D3DPlane* plane, double step, void* context) {
  auto* log = static_cast<UpdateLog*>(context);
  log->called.push_back(plane);
  if (log->victim && log->called.size() == log->victimAtCall) {
    delete log->victim;
    log->victim = nullptr;
  }
  if (log->spawn && log->spawned.empty()) {
    auto* fresh = new D3DPlane();
    fresh->updateCallback = Record;
    fresh->updateContext = log;
    log->spawned.push_back(fresh);
  }
  return step >= 0;
}

TEST_F(PlaneTest, UpdatePassSurvivesCallbacksThatDeleteAndCreatePlanes) {
  UpdateLog log;
  D3DPlane* a = new D3DPlane();
  D3DPlane* b = new D3DPlane();
  D3DPlane* c = new D3DPlane();
  new D3DPlane();  // no callback
  for (D3DPlane* p : {a, b, c}) p->updateCallback = Record, p->updateContext = &log;
  log.victim = c;  // the first callback deletes the third plane
  log.spawn = true;
  D3D_UpdatePlanes(1.0 / 60);
  // Each plane that had a callback at the start and still lives is called once; the new
  // plane waits for the next pass.
  EXPECT_EQ(log.called, (std::vector<D3DPlane*>{a, b}));
  log.called.clear();
  D3D_UpdatePlanes(1.0 / 60);
  EXPECT_EQ(log.called, (std::vector<D3DPlane*>{a, b, log.spawned[0]}));
  for (const D3DPlane* p : D3D_PlaneList()) EXPECT_EQ(p->flags & D3DPLANE_UPDATEPENDING, 0u);

  // A callback that fails is logged with the plane's name.
  b->SetName("bee");
  ClearLog();
  D3D_UpdatePlanes(-1);
  EXPECT_NE(LogText().find("D3DPlane::Update: E_FAIL \"bee\""), std::string::npos);
  EXPECT_EQ(b->Update(-1), E_FAIL);
  EXPECT_EQ(b->Update(1), S_OK);
}

TEST_F(PlaneTest, UpdatePassKeepsItsPlaceWhenAnEarlierPlaneGoes) {
  UpdateLog log;
  D3DPlane* a = new D3DPlane();
  D3DPlane* b = new D3DPlane();
  D3DPlane* c = new D3DPlane();
  D3DPlane* d = new D3DPlane();
  for (D3DPlane* p : {a, b, c, d}) p->updateCallback = Record, p->updateContext = &log;
  log.victim = a;  // the second callback deletes the first plane, already updated
  log.victimAtCall = 2;
  D3D_UpdatePlanes(1.0 / 60);
  EXPECT_EQ(log.called, (std::vector<D3DPlane*>{a, b, c, d}));
  log.called.clear();
  D3D_UpdatePlanes(1.0 / 60);
  EXPECT_EQ(log.called, (std::vector<D3DPlane*>{b, c, d}));
}

TEST_F(PlaneTest, OverlayPlanesDrawWithTheirBlendAndFilter) {
  D3DTexture* texture = nullptr;
  ASSERT_EQ(D3D_CreateTexture(&texture, 2, 2, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED), S_OK);
  D3DLOCKED_RECT locked;
  ASSERT_EQ(texture->texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
  auto* texels = static_cast<std::uint32_t*>(locked.pBits);
  texels[0] = 0xFFFF0000u, texels[1] = 0xFF00FF00u;
  auto* row1 = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(locked.pBits) + locked.Pitch);
  row1[0] = 0xFF0000FFu, row1[1] = 0xFFFFFFFFu;
  texture->texture->UnlockRect(0);

  D3DPlane *overlay = nullptr, *hidden = nullptr;
  ASSERT_EQ(D3D_CreateTexturePlane(texture, &overlay, nullptr), S_OK);
  ASSERT_EQ(D3D_CreateTexturePlane(texture, &hidden, nullptr), S_OK);
  EXPECT_EQ(texture->refCount, 3);
  texture->Release();
  // 2 x 2 texels scaled by 8 with point filtering, mirrored, half transparent.
  Place(overlay, 8, 8, 0, 0, -8, 8, 0);
  overlay->position[0] = 24;
  overlay->filter = D3DTEXF_POINT;
  overlay->SetAlpha(0x80);
  overlay->flags |= D3DPLANE_OVERLAY;
  Place(hidden, 40, 40, 0, 0, 8, 8, 0);
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
  device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  D3D_DrawOverlayPlanes();
  // Mirrored about x = 24 - 4 (the quad runs from 28 back to 12): green is on the left now,
  // red on the right; each at half strength.
  EXPECT_EQ(Pixel(16, 8) & 0xFFFFFF, 0x008000u);
  EXPECT_EQ(Pixel(25, 8) & 0xFFFFFF, 0x800000u);
  EXPECT_EQ(Pixel(16, 17) & 0xFFFFFF, 0x808080u);
  EXPECT_EQ(Pixel(25, 17) & 0xFFFFFF, 0x000080u);
  EXPECT_EQ(Pixel(10, 8) & 0xFFFFFF, 0u);
  EXPECT_EQ(Pixel(44, 44) & 0xFFFFFF, 0u);  // not an overlay
  DWORD filter = 0;
  device->GetSamplerState(0, D3DSAMP_MAGFILTER, &filter);
  EXPECT_EQ(filter, static_cast<DWORD>(D3DTEXF_POINT));
}

TEST_F(PlaneTest, StripsOfEveryLengthDrawWhatTheirBufferHolds) {
  // A strip of `count` vertices in columns 4 pixels apart and 4 high, in each case's colour;
  // quads keep their transformed vertices inside the plane, longer strips elsewhere, and one
  // plane goes from quads to long strips and back. Every quad of the strip must be drawn.
  struct Case {
    DWORD fvf;
    UINT count;
    D3DCOLOR colour;
  } cases[] = {{D3DPLANE_FVF_TEX1, 4, 0xFFFF0000u},  {D3DPLANE_FVF_TEX2, 4, 0xFF00FF00u},
               {D3DPLANE_FVF_TEX1, 6, 0xFF0000FFu},  {D3DPLANE_FVF_TEX2, 6, 0xFFFFFF00u},
               {D3DPLANE_FVF_TEX1, 10, 0xFF00FFFFu}, {D3DPLANE_FVF_TEX1, 4, 0xFFFF00FFu}};
  auto* plane = new D3DPlane();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "fvf " << c.fvf << ", " << c.count << " vertices");
    const UINT stride = c.fvf == D3DPLANE_FVF_TEX1 ? 28 : 36;
    std::vector<std::uint8_t> strip(static_cast<std::size_t>(c.count) * stride);
    for (UINT i = 0; i < c.count; ++i) {
      Vertex v{4.0f * static_cast<float>(i / 2) - 0.5f, (i % 2) ? 3.5f : -0.5f, 0, 1, c.colour, 0, 0};
      std::memcpy(strip.data() + static_cast<std::size_t>(i) * stride, &v, sizeof v);
    }
    ASSERT_EQ(plane->CreateVB(D3DPT_TRIANGLESTRIP, c.fvf, strip.data(), c.count, 0, D3DPOOL_SYSTEMMEM), S_OK);
    plane->position[0] = 8, plane->position[1] = 8;
    plane->flags |= D3DPLANE_GEOMETRYCHANGED;
    ASSERT_EQ(plane->Transform(FALSE), S_OK);
    ASSERT_EQ(plane->transformed.size(), strip.size());
    void* held = nullptr;
    ASSERT_EQ(plane->vertexBuffer->Lock(0, 0, &held, 0), D3D_OK);
    EXPECT_EQ(std::memcmp(plane->transformed.data(), held, strip.size()), 0);
    plane->vertexBuffer->Unlock();

    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    ASSERT_EQ(plane->Draw(TRUE), S_OK);
    const int quads = static_cast<int>(c.count / 2 - 1);
    for (int q = 0; q < quads; ++q) EXPECT_EQ(Pixel(8 + 4 * q + 2, 10) & 0xFFFFFF, c.colour & 0xFFFFFF) << "quad " << q;
    EXPECT_EQ(Pixel(8 + 4 * quads + 1, 10) & 0xFFFFFF, 0u);  // past the strip
  }
  delete plane;
}

TEST_F(PlaneTest, LoadedPicturesAndNamesAndFailures) {
  std::vector<std::uint32_t> picture(5 * 3, 0xFF00FF00u);
  std::string path = folder_.File("pic.png");
  ASSERT_TRUE(platform::WritePngFile(path, 5, 3, picture.data()));
  D3DPlane* plane = nullptr;
  ASSERT_EQ(D3D_LoadPlane(path.c_str(), &plane, TRUE, D3DPLANE_MIRRORED, D3DFMT_UNKNOWN, D3DPOOL_MANAGED), S_OK);
  EXPECT_STREQ(plane->name, "pic.png");
  EXPECT_EQ(plane->width, 5u);
  EXPECT_EQ(plane->height, 3u);
  EXPECT_TRUE(plane->flags & D3DPLANE_MIRRORED);
  auto v = Buffer(plane);
  EXPECT_EQ(v[0].u, 5.0f / 8.0f);  // mirrored: the left vertices take the right edge
  EXPECT_EQ(v[1].u, 0.0f);
  EXPECT_EQ(v[3].y, 2.5f);

  D3DPlane* missing = nullptr;
  ClearLog();
  EXPECT_TRUE(FAILED(D3D_LoadPlane(folder_.File("none.png").c_str(), &missing, TRUE, 0, D3DFMT_UNKNOWN,
                                   D3DPOOL_MANAGED)));
  ASSERT_NE(missing, nullptr);  // kept in `out` for its owner to release
  EXPECT_NE(LogText().find("D3DPlane::LoadTexture: E_FAIL"), std::string::npos);
  EXPECT_EQ(missing->flags & (D3DPLANE_TEXTURE | D3DPLANE_VERTEXBUFFER), 0u);
  EXPECT_EQ(missing->Release(), 0);
}

TEST_F(PlaneTest, DefaultPoolSurfacesComeBackAfterAReset) {
  std::vector<std::uint32_t> picture(4 * 4, 0xFF336699u);
  std::string path = folder_.File("cursor.png");
  ASSERT_TRUE(platform::WritePngFile(path, 4, 4, picture.data()));
  ASSERT_EQ(D3D_CreateHardwareCursorPlane(4, 4, D3DFMT_A8R8G8B8), S_OK);
  ASSERT_NE(g_hardwareCursorPlane, nullptr);
  D3DPlane* cursor = g_hardwareCursorPlane;
  ASSERT_NE(cursor->surfaceBackup, nullptr);
  ASSERT_EQ(cursor->LoadSurface(path.c_str(), D3DFMT_UNKNOWN, D3DPOOL_MANAGED), S_OK);
  ASSERT_EQ(g_d3dApp->Reset(nullptr), S_OK);
  ASSERT_NE(cursor->surface, nullptr);
  D3DLOCKED_RECT locked;
  ASSERT_EQ(cursor->surface->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  EXPECT_EQ(*static_cast<std::uint32_t*>(locked.pBits), 0xFF336699u);
  cursor->surface->UnlockRect();
  // A surface without a backup cannot come back.
  D3DPlane plain;
  plain.surfacePool = D3DPOOL_DEFAULT;
  ClearLog();
  EXPECT_EQ(plain.RestoreSurface(), E_FAIL);
  EXPECT_NE(LogText().find("D3DPlane::RestoreSurface: E_FAIL \"no name\""), std::string::npos);
  delete cursor;
  EXPECT_EQ(g_hardwareCursorPlane, nullptr);
}

TEST_F(PlaneTest, TeardownDestroysPlanesWhateverTheirCounts) {
  D3DPlane* held = Quad(2, 2);
  held->refCount = 5;
  new D3DPlane();
  EXPECT_EQ(D3D_PlaneList().size(), 2u);
  GpuTest::TearDown();  // the device's teardown drains the list
  EXPECT_TRUE(D3D_PlaneList().empty());
  GpuTest::SetUp();
}

// A subclass of another size, as the scenario's layers are.
struct WidePlane : D3DPlane {
  char extra[200] = {};
};

TEST_F(PlaneTest, PlanesMadeInARowLieInARowAndFreedSlotsAreReused) {
  if (!d3d_plane_slots::Pooled()) GTEST_SKIP() << "planes come from the heap in this build";
  const std::size_t blocks = d3d_plane_slots::BlockCount(sizeof(D3DPlane));
  // Slots left free by earlier planes go first; the planes from a new block follow each
  // other one slot apart, in the order they were made.
  std::vector<D3DPlane*> made;
  while (d3d_plane_slots::BlockCount(sizeof(D3DPlane)) == blocks) {
    made.push_back(new D3DPlane());
    ASSERT_LT(made.size(), 100000u) << "planes are not taken from the slots";
  }
  const std::size_t first = made.size() - 1;
  while (made.size() - first < d3d_plane_slots::kBlockSlots) made.push_back(new (std::nothrow) D3DPlane());
  const auto address = [&](std::size_t i) { return reinterpret_cast<std::uintptr_t>(made[i]); };
  const std::uintptr_t step = address(first + 1) - address(first);
  EXPECT_GE(step, sizeof(D3DPlane));
  EXPECT_LT(step, sizeof(D3DPlane) + d3d_plane_slots::kAlignment);
  for (std::size_t i = first; i + 1 < made.size(); ++i) ASSERT_EQ(address(i + 1) - address(i), step) << i;
  for (D3DPlane* plane : made) EXPECT_EQ(reinterpret_cast<std::uintptr_t>(plane) % alignof(D3DPlane), 0u);

  // Released planes' slots are taken again, lowest address first: planes made after others
  // went lie in the order they are made, whatever order the others went in, and making and
  // dropping planes holds no more blocks.
  const std::size_t held = d3d_plane_slots::BlockCount(sizeof(D3DPlane));
  std::vector<D3DPlane*> before(made.begin() + static_cast<std::ptrdiff_t>(first), made.end());
  for (int round = 0; round < 20; ++round) {
    for (std::size_t i = first; i < made.size(); ++i)
      made[round % 2 ? i : made.size() - 1 - (i - first)]->Release();
    for (std::size_t i = first; i < made.size(); ++i) made[i] = new D3DPlane();
  }
  EXPECT_EQ(std::vector<D3DPlane*>(made.begin() + static_cast<std::ptrdiff_t>(first), made.end()), before);
  EXPECT_EQ(d3d_plane_slots::BlockCount(sizeof(D3DPlane)), held);

  // A subclass of another size has blocks of its own and goes back to them when destroyed
  // through the base class.
  D3DPlane* wide = new WidePlane();
  EXPECT_EQ(std::count(before.begin(), before.end(), wide), 0);
  EXPECT_GE(d3d_plane_slots::BlockCount(sizeof(WidePlane)), 1u);
  wide->Release();
  D3DPlane* plain = new D3DPlane();
  EXPECT_NE(plain, wide);
  D3DPlane* again = new WidePlane();
  EXPECT_EQ(again, wide);

  // A slot given back without its size (a plane whose construction threw) is found by address.
  void* slot = d3d_plane_slots::Take(sizeof(WidePlane));
  d3d_plane_slots::Give(slot);
  EXPECT_EQ(d3d_plane_slots::Take(sizeof(WidePlane)), slot);
  d3d_plane_slots::Give(slot, sizeof(WidePlane));
}

}  // namespace
