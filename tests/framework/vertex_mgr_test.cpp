// The quad batcher: slot reuse, draw calls split on texture and at 256 quads, the life of a
// batcher in the effect table, quads added during the draw pass, owned quads, the refused
// layer 16, after-images, and a golden frame of billboards in linear fog.
#include <gtest/gtest.h>

#include <cstring>

#include "effect_quad_fixture.h"
#include "graphics/d3d_texture.h"

namespace {

// Slots 0 to 4 are taken, then 1, 3 and 0 are freed in that order. Add returns 0, the last freed;
// AddLowest picks 1 from the remaining 1 and 3; Add takes 3. With no freed slot left, the list
// grows to 5 and 6.
TEST(EffectSlotList, AddTakesTheLastFreedSlotAndAddLowestTheSmallest) {
  CSlotList list;
  CBillboard* p = nullptr;
  for (int i = 0; i < 5; ++i) EXPECT_EQ(list.Add(p), i);
  list.Release(1, nullptr);
  list.Release(3, nullptr);
  list.Release(0, nullptr);
  EXPECT_EQ(list.Add(p), 0);
  EXPECT_EQ(list.AddLowest(p), 1);
  EXPECT_EQ(list.Add(p), 3);
  EXPECT_EQ(list.Add(p), 5);
  EXPECT_EQ(list.Append(p), 6);
  EXPECT_EQ(list.Count(), 7);
}

class VertexMgr : public EffectQuadTest {
 protected:
  // The caller gets a borrowed pointer: the fixture keeps the creation reference in textures_ and
  // releases it in TearDown. A failed creation is stored as null, which TearDown skips.
  D3DTexture* MakeTexture(D3DCOLOR colour) {
    D3DTexture* t = nullptr;
    EXPECT_EQ(D3D_CreateTexture(&t, 8, 8, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED), S_OK);
    D3DLOCKED_RECT locked;
    if (t && SUCCEEDED(t->texture->LockRect(0, &locked, nullptr, 0))) {
      // Pitch is the length of a row in bytes and may exceed 8 pixels, so the index is taken from
      // Pitch / 4 and not from the width.
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)  // a lighter rim shows the texture's edges
          static_cast<D3DCOLOR*>(locked.pBits)[y * locked.Pitch / 4 + x] =
              (x == 0 || y == 0 || x == 7 || y == 7) ? (colour | 0x00808080u) : colour;
      t->texture->UnlockRect(0);
    }
    textures_.push_back(t);
    return t;
  }
  // The effects go first, because quads hold references to the textures; then the fixture's own
  // references, and the base class last.
  void TearDown() override {
    ResetEffects();
    for (D3DTexture* t : textures_)
      if (t) t->Release();
    EffectQuadTest::TearDown();
  }
  // Use the returned pointer, not the one passed in: a refused quad is deleted and null comes
  // back. The default life of 10 s far outlasts the frames drawn here.
  CBillboard* Quad(int layer, D3DTexture* texture, double life = 10.0) {
    auto* q = new CBillboard(life, Param(D3DXVECTOR3(0, 0, 0), 0.5f, 0xFFFFFFFFu), layer);
    q->SetTexture(texture);
    return CBillboard::AddToVertexMgr(q);
  }
  // DrawCalls is a running total, so one frame's share is the difference around it.
  std::uint64_t DrawCallsOfFrame(int layer) {
    const std::uint64_t before = CVertexMgr::DrawCalls();
    Frame(1.0 / 60, layer);
    return CVertexMgr::DrawCalls() - before;
  }
  std::vector<D3DTexture*> textures_;
};

TEST_F(VertexMgr, QuadsOfOneTextureDrawIn256QuadRuns) {
  // A run holds at most 256 quads: 257 needs 256 + 1, and 1000 needs three full runs and one of
  // 232. With alternating textures no two neighbours match, so 300 quads take 300 calls.
  struct Case {
    int quads;
    bool alternate;
    std::uint64_t calls;
  } cases[] = {{300, false, 2}, {256, false, 1}, {257, false, 2}, {1000, false, 4}, {300, true, 300}, {1, false, 1}};
  D3DTexture* a = MakeTexture(0xFFFF0000u);
  D3DTexture* b = MakeTexture(0xFF0000FFu);
  for (const auto& c : cases) {
    ResetEffects();
    for (int i = 0; i < c.quads; ++i) ASSERT_NE(Quad(0, c.alternate && (i & 1) ? b : a), nullptr);
    EXPECT_EQ(DrawCallsOfFrame(0), c.calls) << c.quads << (c.alternate ? " alternating" : "");
  }
  // A depth-test change splits a run as a texture change does.
  ResetEffects();
  // The first two quads test depth and the last two do not, so there is one change and two runs.
  for (int i = 0; i < 4; ++i) Quad(0, a)->depthTest = i < 2;
  EXPECT_EQ(DrawCallsOfFrame(0), 2u);
  // World quads (another vertex format) split it too.
  ResetEffects();
  // All three share a texture, but the world quad in the middle separates the two billboards,
  // which gives three runs.
  Quad(0, a);
  auto* prim = new CPrimitive(10.0, Param(D3DXVECTOR3(0, 0, 0), 0.5f, 0xFFFFFFFFu), 0);
  prim->SetTexture(a);
  CBillboard::AddToVertexMgr(prim);
  Quad(0, a);
  EXPECT_EQ(DrawCallsOfFrame(0), 3u);
}

TEST_F(VertexMgr, QuadsBehindTheCameraAreSkippedNotEnded) {
  CBillboard* q = Quad(0, nullptr);
  CBillboard* behind = Quad(0, nullptr);
  // Both the current and the start position are moved, so the quad stays behind the camera even if
  // an update works its position out again from the start values.
  behind->position = behind->start.position = D3DXVECTOR3(0, 0, -50);
  EXPECT_EQ(DrawCallsOfFrame(0), 1u);
  EXPECT_NE(CVertexMgr::Of(0)->quads.At(behind->slot), nullptr);
  EXPECT_EQ(CVertexMgr::Of(0)->quads.At(q->slot), q);
}

TEST_F(VertexMgr, TheBatcherLeavesWithItsLastQuadAndComesBackAtTheEndOnLayersOneAndTwo) {
  struct Filler : CEffect {
    Filler() : CEffect(4) {}
    bool Update(double) override { return true; }
  };
  // Layer 1 stands for the layers whose batcher is appended at the end of the table, layer 3 for
  // those that take a freed slot.
  for (int layer : {1, 3}) {
    ResetEffects();
    Quad(layer, nullptr, 0.05);
    CVertexMgr* first = CVertexMgr::Of(layer);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(g_effectList.LayerCount(layer), 1);
    // The slot number is saved now because the batcher leaves the table below and must not be read
    // through this pointer afterwards.
    const int firstSlot = first->slot;
    // Holding the slot after the batcher's makes the two outcomes differ: a new batcher either
    // lands behind the filler or in the gap before it.
    auto* filler = new Filler;  // takes the next slot
    UpdateEffects(0.1);         // first update: step 0 for the batcher; the quad runs
    UpdateEffects(0.1);         // the quad ends, the batcher leaves the table
    EXPECT_EQ(CVertexMgr::Of(layer), nullptr);
    EXPECT_EQ(g_effectList.LayerCount(layer), 0);
    Quad(layer, nullptr);
    ASSERT_NE(CVertexMgr::Of(layer), nullptr);
    if (layer == 1) EXPECT_GT(CVertexMgr::Of(layer)->slot, filler->slot);  // appended at the end
    else EXPECT_EQ(CVertexMgr::Of(layer)->slot, firstSlot);                // the freed slot
  }
}

TEST_F(VertexMgr, AQuadAddedDuringTheDrawPassGetsAZeroStepUpdateAndNeverADelayedDraw) {
  Quad(0, nullptr);
  // The batcher's first update has step 0; these two calls take it past that before the new quads
  // join.
  UpdateEffects(0.1);
  UpdateEffects(0.1);
  CBillboard* late = Quad(0, nullptr);
  CBillboard* delayed = Quad(0, nullptr);
  // A negative time is a delay still to run. One frame of 1/60 s cannot use up a whole second, so
  // the quad must still be waiting at the end.
  delayed->time = -1;
  delayed->halfSizeChannel.tween = TweenVec2;
  delayed->halfSizeChannel.p1 = D3DXVECTOR2(5, 5);
  late->halfSizeChannel.tween = TweenVec2;
  late->halfSizeChannel.p1 = D3DXVECTOR2(3, 3);
  // Zeroing the size proves that an update ran: 0.5 is the channel's value at time 0, and any
  // later time would have moved it towards 3.
  late->halfSize = D3DXVECTOR2(0, 0);
  EXPECT_EQ(DrawCallsOfFrame(0) >= 1, true);
  EXPECT_FLOAT_EQ(late->halfSize.x, 0.5f);  // the update of this frame ran at time 0
  EXPECT_FLOAT_EQ(delayed->halfSize.x, 0.5f);
  EXPECT_LT(delayed->time, 0);
}

TEST_F(VertexMgr, OwnedQuadsSurviveTheirEndAndLayerSixteenIsRefused) {
  auto* owned = new CBillboard(0.05, Param(D3DXVECTOR3(0, 0, 0), 1, 0xFFFFFFFFu), 2);
  // The flag leaves deletion to the test: the batcher lets the quad go at its end but does not
  // free it, hence the delete below.
  owned->flags |= CBillboard::kOwned;
  ASSERT_EQ(CBillboard::AddToVertexMgr(owned), owned);
  EXPECT_EQ(CBillboard::AddToVertexMgr(owned), owned);  // already held: unchanged
  // This longer-lived quad keeps the layer's batcher in the table after the owned one ends.
  // Without it, CVertexMgr::Of(2) would be null in the check below.
  Quad(2, nullptr, 10.0);
  UpdateEffects(0.1);
  UpdateEffects(0.1);
  // Leaving the batcher clears kBatched but not kRunning, and the quad still remembers its old
  // slot, which is now empty.
  EXPECT_EQ(owned->flags & (CBillboard::kBatched | CBillboard::kRunning), CBillboard::kRunning);
  EXPECT_EQ(CVertexMgr::Of(2)->quads.At(owned->slot), nullptr);
  delete owned;

  EXPECT_EQ(CBillboard::AddToVertexMgr(nullptr), nullptr);
  auto* far = new CBillboard(1.0, Param(D3DXVECTOR3(0, 0, 0), 1, 0xFFFFFFFFu), 16);
  EXPECT_EQ(CBillboard::AddToVertexMgr(far), nullptr);  // deleted: the table has 16 layers
  EXPECT_NE(LogText().find("layer 16"), std::string::npos);
}

TEST_F(VertexMgr, AfterImagesStayWhereTheyWereMade) {
  D3DTexture* t = MakeTexture(0xFFFFFFFFu);
  // The last two numbers are the 0.25 s between copies and the 0.5 s a copy lives. Steps of 0.1 s
  // first pass 0.25 at time 0.3, and the next copy would be due only at 0.5, so exactly one
  // exists.
  auto* mover = new CBBAfter(1.0, Param(D3DXVECTOR3(0, 0, 0), 0.5f, 0xFFFFFFFFu), 0, 0.25, 0.5);
  mover->SetTexture(t);
  mover->positionChannel.tween = TweenVec3;
  mover->positionChannel.p1 = D3DXVECTOR3(4, 0, 0);
  CBillboard::AddToVertexMgr(mover);
  UpdateEffects(0.1);  // step 0
  for (int i = 0; i < 3; ++i) UpdateEffects(0.1);
  CVertexMgr* mgr = CVertexMgr::Of(0);
  ASSERT_NE(mgr, nullptr);
  int copies = 0;
  // Count includes freed slots, so null entries have to be skipped.
  for (int i = 0; i < mgr->quads.Count(); ++i) {
    CBillboard* q = mgr->quads.At(i);
    if (!q || q == mover) continue;
    ++copies;
    EXPECT_NEAR(q->position.x, 4 * 0.3f, 1e-4);  // made at time 0.3, where the mover was then
    EXPECT_DOUBLE_EQ(q->life, 0.5);
  }
  EXPECT_EQ(copies, 1);
  EXPECT_EQ(t->refCount, 3);  // ours, the mover's and the copy's
}

TEST_F(VertexMgr, GoldenFrameOfBillboardsInFog) {
  device->SetRenderState(D3DRS_FOGENABLE, TRUE);
  device->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_NONE);
  device->SetRenderState(D3DRS_RANGEFOGENABLE, 1);
  device->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
  const float start = 8, end = 30;
  DWORD s, e;
  // Direct3D takes these fog distances as the bits of a float inside a DWORD. A plain conversion
  // would pass the integer 8, whose bits are a float close to 0.
  std::memcpy(&s, &start, 4);
  std::memcpy(&e, &end, 4);
  device->SetRenderState(D3DRS_FOGSTART, s);
  device->SetRenderState(D3DRS_FOGEND, e);
  device->SetRenderState(D3DRS_FOGCOLOR, 0xFF203060u);
  D3DTexture* red = MakeTexture(0xFFFF4020u);
  D3DTexture* white = MakeTexture(0xFFFFFFFFu);
  const struct {
    D3DXVECTOR3 p;
    float half;
    D3DTexture* t;
    D3DCOLOR c;
    float angle;
  } quads[] = {
      {{-4, 3, 0}, 1.5f, red, 0xFFFFFFFFu, 0},       {{4, 3, 10}, 2.0f, red, 0xFFFFFFFFu, 0.5f},
      {{-4, -3, 20}, 3.0f, white, 0xFF80FF80u, 0},   {{4, -3, 2}, 1.0f, white, 0xC0FFFF00u, 0.8f},
      {{0, 0, 5}, 1.2f, nullptr, 0xFF00C0FFu, 0},
  };
  for (const auto& q : quads) {
    auto* b = new CBillboard(10.0, Param(q.p, q.half, q.c), 0);
    b->angle = b->start.angle = q.angle;
    b->SetTexture(q.t);
    b->depthTest = false;
    CBillboard::AddToVertexMgr(b);
  }
  // A zero step keeps every quad at its start values, so the picture does not depend on timing.
  Frame(0.0, 0);
  ExpectGolden("effect_billboards_fog");
}

}  // namespace
