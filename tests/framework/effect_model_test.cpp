// Grid models of the effects: grid indices, dome and cone shapes, gradients, buffer resize,
// the model effect's colour channels and drawing, and shattering into triangles.
#include <gtest/gtest.h>

#include <vector>

#include "effect_quad_fixture.h"
#include "framework/effect/effect_model.h"

namespace {

class EffectModel : public EffectQuadTest {
 protected:
  // Copies the vertices out while the buffer is locked, since the locked pointer must not be used
  // after Unlock. A lock of offset 0 and size 0 covers the whole buffer.
  std::vector<GridVertex> Vertices(C3DModel& m) {
    void* data = nullptr;
    EXPECT_EQ(m.mesh->vertices.buffer->Lock(0, 0, &data, 0), S_OK);
    std::vector<GridVertex> out(static_cast<GridVertex*>(data), static_cast<GridVertex*>(data) + m.VertexCount());
    m.mesh->vertices.buffer->Unlock();
    return out;
  }
  std::vector<std::uint16_t> Indices(C3DModel& m) {
    void* data = nullptr;
    EXPECT_EQ(m.mesh->indices.buffer->Lock(0, 0, &data, 0), S_OK);
    std::vector<std::uint16_t> out(static_cast<std::uint16_t*>(data),
                                   static_cast<std::uint16_t*>(data) + m.IndexCount());
    m.mesh->indices.buffer->Unlock();
    return out;
  }
};

TEST_F(EffectModel, GridOfFourByTwo) {
  C3DModel m;
  // Four by two cells need 5 x 3 = 15 vertices and 4 * 2 * 2 triangles * 3 = 48 indices.
  ASSERT_TRUE(m.CreateGrid(4, 2));
  EXPECT_EQ(m.mesh->vertices.count, 15u);
  EXPECT_EQ(m.mesh->indices.count, 48u);
  const auto idx = Indices(m);
  const std::vector<std::uint16_t> first(idx.begin(), idx.begin() + 6);
  // A row holds 5 vertices, so vertex 5 lies below vertex 0. The last cell has its first corner at
  // 1 * 5 + 3 = 8, its second triangle is 9, 14, 13, and the list therefore ends in 13.
  EXPECT_EQ(first, (std::vector<std::uint16_t>{0, 1, 5, 1, 6, 5}));
  EXPECT_EQ(idx.back(), 13);
}

TEST_F(EffectModel, DomeTubeAndCone) {
  C3DModel dome;
  ASSERT_TRUE(dome.CreateSphere(8, 4, -D3DX_PI / 2, 0));
  auto v = Vertices(dome);
  EXPECT_NEAR(v[0].y, 0.0f, 1e-6);  // the first row is the equator
  EXPECT_NEAR(v[0].x * v[0].x + v[0].z * v[0].z, 1.0f, 1e-5);
  EXPECT_NEAR(v[0].z, -1.0f, 1e-6);  // theta = -pi/2 at the first column
  EXPECT_NEAR(v.back().y, 1.0f, 1e-6);  // the last row is the top pole
  EXPECT_NEAR(v.back().x, 0.0f, 1e-6);
  EXPECT_FLOAT_EQ(v.back().v, 1.0f);

  C3DModel cone;
  // Six segments give 7 columns, and two rows of them make 14 vertices; index 7 starts the second
  // row. The radius goes from 2 in the first row to 0 in the second.
  ASSERT_TRUE(cone.CreateCylinder(6, 2, 0));
  v = Vertices(cone);
  ASSERT_EQ(v.size(), 14u);
  EXPECT_FLOAT_EQ(v[0].y, 1.0f);
  EXPECT_NEAR(v[0].z, -2.0f, 1e-6);
  EXPECT_FLOAT_EQ(v[7].y, 0.0f);
  EXPECT_NEAR(v[7].x, 0.0f, 1e-6);  // the tip at y = 0
  EXPECT_FLOAT_EQ(v[7].v, 1.0f);
}

TEST_F(EffectModel, GradientsClampAndResizeKeepsData) {
  C3DModel m;
  ASSERT_TRUE(m.CreateSphere(2, 4, 0, 1));
  ASSERT_TRUE(m.SetColor(0x80102030u));
  // The alphas 300 and -20 are clamped to 255 and 0. The gradient replaces the alpha 0x80 set
  // before but keeps the red, green and blue.
  ASSERT_TRUE(m.SetAlphaGradient(300, -20, nullptr));
  auto v = Vertices(m);
  EXPECT_EQ(v[0].colour, 0xFF102030u);
  EXPECT_EQ(v.back().colour, 0x00102030u);
  ASSERT_TRUE(m.SetColorGradient(nullptr, D3DXCOLOR(1.5f, 0, 0, 1), D3DXCOLOR(0, 0, 1, 0)));
  v = Vertices(m);
  EXPECT_EQ(v[0].colour, 0xFFFF0000u);
  // Two segments give 3 vertices a row, so 2 * 3 is the start of row 2. Clamping before mixing
  // would have given red 0x80 instead of 0xBF. The halves are rounded here: 127.5 becomes 0x80.
  EXPECT_EQ(v[2 * 3].colour, 0x80BF0080u);  // row 2 of 4: halfway, clamped after mixing (1.5 to 0 gives 0.75)
  EXPECT_TRUE(m.SetAlpha(400));
  EXPECT_EQ(m.colour >> 24, 255u);

  CBasicVertexBuffer buffer;
  ASSERT_TRUE(buffer.Resize(2));
  void* data = nullptr;
  ASSERT_EQ(buffer.buffer->Lock(0, 0, &data, 0), S_OK);
  static_cast<GridVertex*>(data)[1].x = 7;
  buffer.buffer->Unlock();
  // Growing has to carry the old contents over, which the value written to vertex 1 proves; a size
  // of 0 further down releases the buffer altogether.
  ASSERT_TRUE(buffer.Resize(5));
  ASSERT_EQ(buffer.buffer->Lock(0, 0, &data, 0), S_OK);
  EXPECT_FLOAT_EQ(static_cast<GridVertex*>(data)[1].x, 7);
  buffer.buffer->Unlock();
  ASSERT_TRUE(buffer.Resize(0));
  EXPECT_EQ(buffer.buffer, nullptr);
}

// A tween that ignores time and gives white; returning true keeps its channel running.
bool SameWhite(D3DXVECTOR4* out, const D3DXVECTOR4*, double, double, easing_t, const void*, const void*) {
  *out = D3DXVECTOR4(1, 1, 1, 1);
  return true;
}

TEST_F(EffectModel, TheEffectAnimatesColoursAndDraws) {
  SEffectModelParam p;
  p.top = 0xFFFF0000u;
  p.bottom = 0xFF0000FFu;
  auto* e = new CEffectModel(p, 0, 1.0);
  ASSERT_TRUE(e->model.CreateCylinder(8, 1, 1));
  e->topChannel.tween = SameWhite;
  e->bottomChannel.tween = SameWhite;
  // The time is set by hand and the update gets step 0, so the progress is exactly half of the
  // life of 1.0.
  e->time = 0.5;
  ASSERT_TRUE(e->Update(0));
  auto v = Vertices(e->model);
  for (const GridVertex& g : v) EXPECT_EQ(g.colour, 0xFFFFFFFFu);
  e->alphaChannel.tween = TweenFloat;  // 1 -> 0 over the life: half at 0.5
  ASSERT_TRUE(e->Update(0));
  // 0.5 * 255 = 127.5 is cut to 127, not rounded. The alpha channel has to reach the vertices as
  // well as the stored colour.
  EXPECT_EQ(e->top >> 24, 127u);
  v = Vertices(e->model);
  EXPECT_EQ(v[0].colour >> 24, 127u);
  e->depthTest = 0;
  e->clip = 1;
  EXPECT_TRUE(e->Draw());
  // Starts at a value the state would not have, so the check also shows that it was read from the
  // device.
  DWORD clip = 9;
  device->GetRenderState(D3DRS_CLIPPLANEENABLE, &clip);
  EXPECT_EQ(clip, 0u);  // restored
  // The life ends as soon as the time equals it. The update was called directly and not through
  // the table, so the test deletes the effect itself.
  e->time = 1.0;
  EXPECT_FALSE(e->Update(0));
  delete e;
}

TEST_F(EffectModel, ShatterMakesOneTriangleQuadPerTriangle) {
  C3DModel m;
  ASSERT_TRUE(m.CreateGrid(2, 2));
  // The second shape replaces the first: 2 * 2 cells of two triangles give the 8 quads counted
  // below, not 16.
  ASSERT_TRUE(m.CreateSphere(2, 2, -D3DX_PI / 2, D3DX_PI / 2));
  ASSERT_TRUE(ShatterMesh(nullptr, 4, nullptr, nullptr, 1.0, &m, 3.0f));
  CVertexMgr* mgr = CVertexMgr::Of(4);
  ASSERT_NE(mgr, nullptr);
  EXPECT_EQ(mgr->quads.Count(), 8);
  for (int i = 0; i < mgr->quads.Count(); ++i) {
    CBillboard* q = mgr->quads.At(i);
    // The life of 1.0 passed in is spread by up to 30 percent either way for each triangle.
    EXPECT_GE(q->life, 0.7);
    EXPECT_LE(q->life, 1.3);
    EXPECT_NE(dynamic_cast<CTriangle*>(q), nullptr);
  }
  // With no shape made there is nothing to break up, and the call reports failure.
  C3DModel empty;
  EXPECT_FALSE(ShatterMesh(nullptr, 4, nullptr, nullptr, 1.0, &empty, 1.0f));
}

}  // namespace
