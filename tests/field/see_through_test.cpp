// The see-through fade: a subset between the camera and its focus turns translucent at two
// units of opacity a second down to its minimum, and comes back when the view clears.
#include <cmath>

#include "field/draw_groups.h"
#include "field/field_map_fixture.h"
#include "field/field_map_material.h"
#include "field/field_map_setup.h"

namespace {

class SeeThroughTest : public FieldMapTest {
 protected:
  void SetUp() override {
    FieldMapTest::SetUp();
    SetFieldDeviceAbilitiesForTest(&abilities_);
  }
  void TearDown() override {
    SetFieldDeviceAbilitiesForTest(nullptr);
    FieldMapTest::TearDown();
  }
  // The alpha byte of the first vertex colour of the map's mesh.
  std::uint32_t VertexAlpha(CFieldMap* map) {
    D3DMesh* c = nullptr;
    D3D_EnumMeshContainers(nullptr, map->model->object->rootFrame,
                           [](void*, D3DFrame*, D3DMesh* m, void* user) {
                             *static_cast<D3DMesh**>(user) = m;
                             return 0;
                           },
                           &c);
    d3dx::Mesh* mesh = c->MeshData.pMesh.get();
    const int at = D3D_FindMeshVertexElementOffset(mesh, D3DDECLUSAGE_COLOR, 0);
    void* data = nullptr;
    mesh->LockVertexBuffer(d3dx::D3DLOCK_READONLY, &data);
    std::uint32_t colour = 0;
    std::memcpy(&colour, static_cast<const std::uint8_t*>(data) + at, 4);
    mesh->UnlockVertexBuffer();
    return colour >> 24;
  }
  SModelSubsetInfo& Subset(CFieldMap* map) {
    D3DMesh* c = nullptr;
    D3D_EnumMeshContainers(nullptr, map->model->object->rootFrame,
                           [](void*, D3DFrame*, D3DMesh* m, void* user) {
                             *static_cast<D3DMesh**>(user) = m;
                             return 0;
                           },
                           &c);
    return (*c->subsetInfo)[0];
  }
  FieldDeviceAbilities abilities_{true, true, true};
};

TEST_F(SeeThroughTest, ASubsetHidingTheFocusFadesToItsMinimumAndBack) {
  // Between the eye (z -4) and the look-at point (origin); minimum opacity 76 / 255.
  CFieldMap* map = LoadMap({{0, 0, -2}}, "@material m0 @blend copy @trans 0 76\n");
  SModelSubsetInfo& s = Subset(map);
  ASSERT_EQ(s.update, UpdateSeeThroughFade);
  const float minimum = 76.0f / 255.0f;
  for (int i = 0; i < 7; ++i) map->model->Advance(0.05, map);
  EXPECT_NEAR(s.material->currentAlpha, 0.3f, 1e-4f);  // 0.35 s at 2 a second
  EXPECT_EQ(s.drawGroup, field_group::kAlpha);
  EXPECT_EQ(VertexAlpha(map), static_cast<std::uint32_t>(s.material->currentAlpha * 255.0f));
  map->model->Advance(0.05, map);
  EXPECT_FLOAT_EQ(s.material->currentAlpha, minimum);
  // The focus moves beside the subset: the ray clears and the opacity comes back.
  GetFieldRenderState().seeThroughTarget = D3DXVECTOR3(5, 0, 0);
  map->model->Advance(0.1, map);
  EXPECT_NEAR(s.material->currentAlpha, minimum + 0.2f, 1e-4f);
  EXPECT_EQ(s.drawGroup, field_group::kAlpha);
  for (int i = 0; i < 5; ++i) map->model->Advance(0.1, map);
  EXPECT_EQ(s.material->currentAlpha, 1.0f);
  EXPECT_EQ(s.drawGroup, field_group::kCopy);
  EXPECT_EQ(VertexAlpha(map), 255u);
}

TEST_F(SeeThroughTest, ASubsetOutOfTheWayStaysOpaque) {
  CFieldMap* map = LoadMap({{3, 0, -2}}, "@material m0 @blend copy @trans 0 76\n");
  map->model->Advance(0.5, map);
  EXPECT_EQ(Subset(map).material->currentAlpha, 1.0f);
  EXPECT_EQ(Subset(map).drawGroup, field_group::kCopy);
}

}  // namespace
