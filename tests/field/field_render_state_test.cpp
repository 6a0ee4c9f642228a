// The shared field-render state across the life of the field maps.
#include <gtest/gtest.h>

#include "field/field_map.h"
#include "field/field_render_state.h"
#include "graphics/d3d_texture.h"

namespace {

// Follows the one shared FieldRenderState while field maps come and go. Creating a map when there
// is none resets the state, and releasing the last one lets go of the shared textures; maps in
// between only join and leave the list. The state outlives each test, so TearDown checks that no
// map was left behind, since a leftover would keep the next test's first map from resetting
// anything.
class FieldRenderStateTest : public testing::Test {
 protected:
  void TearDown() override { EXPECT_TRUE(GetFieldRenderState().maps.empty()); }
};

// A texture record the state holds one reference to, plus one of the test's own.
D3DTexture* Held(D3DTexture*& slot) {
  slot = new D3DTexture;
  // The count goes from 1 to 2, so the test can still read the record after the state has dropped
  // its reference.
  ++slot->refCount;
  return slot;
}

TEST_F(FieldRenderStateTest, TheFirstMapResetsTheStateAndLaterOnesLeaveIt) {
  FieldRenderState& state = GetFieldRenderState();
  // The fields are filled with values that differ from their reset ones, so the checks after the
  // first map cannot pass by chance.
  state.features = 0x123;
  state.passId = 0x20;
  state.skipGroup[3] = 1;
  state.waterNormal = D3DXVECTOR3(0, 1, 0);
  state.seeThroughTarget = D3DXVECTOR3(1, 2, 3);
  auto* first = new CFieldMap;
  EXPECT_EQ(first->refCount, 1);
  EXPECT_EQ(first->model, nullptr);
  EXPECT_EQ(state.features, 0u);
  EXPECT_EQ(state.passId, 0u);
  EXPECT_EQ(state.skipGroup[3], 0);
  EXPECT_EQ(state.waterNormal.y, 0.0f);
  EXPECT_EQ(state.seeThroughTarget.x, kFieldFloatMax);
  EXPECT_EQ(state.hook, nullptr);

  // These are set again because the first map cleared them; a second reset would show as zeros.
  state.features = 0x10;
  state.waterNormal = D3DXVECTOR3(0, 1, 0);
  auto* second = new CFieldMap;
  EXPECT_EQ(state.features, 0x10u);
  EXPECT_EQ(state.waterNormal.y, 1.0f);
  ASSERT_EQ(state.maps.size(), 2u);
  EXPECT_EQ(state.maps[0], first);
  EXPECT_EQ(state.maps[1], second);
  EXPECT_EQ(first->Release(), 0);
  ASSERT_EQ(state.maps.size(), 1u);
  // The list closes up when its first map leaves, so the second one moves to index 0.
  EXPECT_EQ(state.maps[0], second);
  ReleaseFieldMap(second);
}

TEST_F(FieldRenderStateTest, OnlyTheLastMapReleasesTheSharedTextures) {
  FieldRenderState& state = GetFieldRenderState();
  auto* a = new CFieldMap;
  auto* b = new CFieldMap;
  // The test keeps its own pointers, as the slots in the state are cleared when the last map goes.
  D3DTexture* textures[] = {Held(state.bgTexture),  Held(state.reflectTarget), Held(state.underTarget),
                            Held(state.skyTexture), Held(state.sceneTarget),   Held(state.glareTarget),
                            Held(state.glareSumTarget)};
  b->AddRef();
  EXPECT_EQ(b->Release(), 1);  // still held: nothing goes
  EXPECT_EQ(b->Release(), 0);
  // Map b is gone but a is still there, so both references to each texture remain.
  for (D3DTexture* t : textures) EXPECT_EQ(t->refCount, 2);
  EXPECT_EQ(state.bgTexture, textures[0]);
  a->Release();
  for (D3DTexture* t : textures) {
    // Only the test's reference is left, and the Release below gives it up.
    EXPECT_EQ(t->refCount, 1);
    t->Release();
  }
  EXPECT_EQ(state.bgTexture, nullptr);
  EXPECT_EQ(state.glareTarget, nullptr);
  EXPECT_EQ(state.glareSumTarget, nullptr);
  EXPECT_EQ(state.shadowMap, nullptr);
  EXPECT_EQ(state.normalMapEffect, nullptr);
}

}  // namespace
