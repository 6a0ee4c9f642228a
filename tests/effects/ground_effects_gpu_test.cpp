// The ground effects with a device: the crush grid's blocks share one model (a small
// crush-break fixture: one triangle on a frame that its animation moves), land, break and
// fade with the model's material alpha; the ring pulse's eight rings; and the self-drawing
// effects (a fading crush block, the set trap) leave every render state as they found it.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/scratch_folder.h"
#include "effects/effect_harness.h"
#include "effects/ground_effects.h"
#include "framework/effect/effect_view.h"
#include "graphics/gpu_test_fixture.h"
#include "graphics/model/d3d_mesh.h"
#include "graphics/model/d3d_object.h"

namespace {

using namespace efEffect;

// One triangle on the frame "piece"; its one animation set moves the frame one unit along x
// over a second.
constexpr char kCrushBreak[] = R"(xof 0303txt 0032
AnimTicksPerSecond { 10; }
Frame crush_break {
 FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;; }
 Frame piece {
  FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;; }
  Mesh piece_mesh {
   3; -0.5;0;0;, 0.5;0;0;, 0;1;0;;
   1; 3;0,1,2;;
   MeshMaterialList { 1; 1; 0;; Material { 0.6;0.5;0.4;1.0;; 8.0; 0;0;0;; 0;0;0;; } }
  }
 }
}
AnimationSet Break {
 Animation { { piece } AnimationKey { 2; 2; 0;3;0,0,0;;, 10;3;1,0,0;;; } }
}
)";

class GroundEffectsGpu : public GpuTest {
 protected:
  // Loads the fixture under the shared name the crush grid asks for.
  void LoadFixture() {
    const std::string path = (scratch_.path() / "crush_break.x").string();
    std::ofstream(path) << kCrushBreak;
    ASSERT_TRUE(fixture_.Load(path.c_str(), "crush_break"));
  }
  std::vector<int> MaterialAlphas(D3DObject* model) {
    std::vector<int> out;
    D3D_EnumMeshContainers(
        nullptr, model->rootFrame,
        [](void*, D3DFrame*, D3DMesh* c, void* user) -> int {
          static_cast<std::vector<int>*>(user)->push_back(static_cast<int>(c->alpha));
          return 1;
        },
        &out);
    return out;
  }
  // The x offset of the fixture's animated frame (one unit over the animation's second).
  float PieceOffset(D3DObject* model) {
    float x = -1;
    D3D_EnumMeshContainers(
        nullptr, model->rootFrame,
        [](void*, D3DFrame* frame, D3DMesh*, void* user) -> int {
          *static_cast<float*>(user) = frame->TransformationMatrix._41;
          return 1;
        },
        &x);
    return x;
  }
  // The fixture's model goes before the device that releases every model: dropped after it, the
  // reference would read a model already freed (and corrupt the heap of the tests after it).
  void TearDown() override {
    if (fixture_.object) fixture_.object->Release();
    fixture_.object = nullptr;
    GpuTest::TearDown();
  }
  ScratchFolder scratch_;
  CModelRef fixture_;
};

TEST_F(GroundEffectsGpu, CrushBlocksShareTheModelLandBreakAndFade) {
  LoadFixture();
  EffectHarness h;
  h.Create(EffectHarness::Request(2509, {0, 0, 0}, 12));
  std::vector<CCrush*> blocks;
  for (const RecordedEffect& e : h.Effects())
    if (e.kind == "CCrush") blocks.push_back(const_cast<CCrush*>(static_cast<const CCrush*>(e.effect)));
  ASSERT_EQ(blocks.size(), 25u);
  for (CCrush* b : blocks) EXPECT_EQ(b->model.object, fixture_.object);
  EXPECT_EQ(h.CountEffects("CEffectModel"), 75);  // three dust funnels a block
  CCrush* centre = blocks[12];
  ASSERT_FLOAT_EQ(centre->position.x, 0);
  ASSERT_FLOAT_EQ(centre->position.z, 0);

  std::vector<bool> alive(blocks.size(), true);
  auto frame = [&](double dt) {
    h.Step(dt);
    for (std::size_t i = 0; i < blocks.size(); ++i)
      if (alive[i]) alive[i] = blocks[i]->Draw();
  };
  frame(0);
  frame(0.1);
  EXPECT_EQ(h.CountPieces("ball_02"), 0);
  // The block rises from 2 × its height below its place: at 0.1 s it is 1 − (2/3)² of the way
  // (the shared model is where the last block drawn put it).
  const CCrush* last = blocks.back();
  EXPECT_NEAR(fixture_.object->position[1],
              last->position.y + (1 - 4.0f / 9) * last->fallHeight - 0.6f * last->extent.y, 1e-4);
  EXPECT_FLOAT_EQ(fixture_.object->scale[1], 1.2f * last->extent.y);
  frame(0.1);  // landing, once, however long the step
  EXPECT_EQ(h.CountPieces("ball_02"), 24 * 25);
  frame(0.5);
  EXPECT_EQ(h.CountPieces("ball_02"), 24 * 25);
  EXPECT_EQ(centre->animationTime, 0);  // resting: no animation
  EXPECT_NEAR(PieceOffset(fixture_.object), 0, 1e-5);
  EXPECT_FALSE(centre->broken);
  frame(0.3);  // 1.0 s: the break
  EXPECT_TRUE(centre->broken);
  EXPECT_EQ(h.CountPieces("circle_11"), 25);
  EXPECT_EQ(h.CountPieces("ball_02"), 36 * 25);
  EXPECT_EQ(MaterialAlphas(fixture_.object), std::vector<int>{255});
  frame(0.5);
  EXPECT_NEAR(centre->animationTime, 0.5, 1e-9);
  EXPECT_NEAR(PieceOffset(fixture_.object), 0.5, 1e-4);  // the set shown at the crush's own time
  frame(0.1);
  EXPECT_NEAR(PieceOffset(fixture_.object), 0.6, 1e-4);
  frame(0.6);  // 2.2 s: half faded
  EXPECT_EQ(MaterialAlphas(fixture_.object), std::vector<int>{127});
  frame(0.3);  // 2.5 s: gone, the model given back
  for (bool a : alive) EXPECT_FALSE(a);
  h.Step(1.0 / 60);
  EXPECT_EQ(h.CountEffects("CCrush"), 25);
  for (const RecordedEffect& e : h.Effects())
    if (e.kind == "CCrush") { EXPECT_FALSE(InTable(e.effect)); }
  EXPECT_EQ(fixture_.object->refCount.load(), 1);
}

TEST_F(GroundEffectsGpu, TheRingPulseSendsEightRingsApart) {
  EffectHarness h;
  h.Create(EffectHarness::Request(509, {1, 2, 3}, 2));
  std::vector<double> delays;
  for (const RecordedEffect& e : h.Effects())
    if (e.kind == "CEffectModel") {
      delays.push_back(-e.effect->time);
      EXPECT_EQ(e.position, D3DXVECTOR3(1, 2, 3));
    }
  ASSERT_EQ(delays.size(), 8u);
  for (std::size_t i = 0; i < delays.size(); ++i) EXPECT_NEAR(delays[i], 0.07 * static_cast<double>(i), 1e-9);
}

TEST_F(GroundEffectsGpu, SelfDrawingEffectsRestoreEveryRenderState) {
  LoadFixture();
  const D3DRENDERSTATETYPE kStates[] = {D3DRS_ALPHABLENDENABLE, D3DRS_SRCBLEND,     D3DRS_DESTBLEND,
                                        D3DRS_ALPHATESTENABLE,  D3DRS_ZWRITEENABLE, D3DRS_ZENABLE,
                                        D3DRS_LIGHTING,         D3DRS_CULLMODE,     D3DRS_ALPHAREF};
  // Values that none of the draws sets, so that a state left behind shows.
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
  device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  auto read = [&] {
    std::vector<DWORD> values;
    for (D3DRENDERSTATETYPE s : kStates) {
      DWORD v = 0;
      EXPECT_EQ(device->GetRenderState(s, &v), S_OK);
      values.push_back(v);
    }
    return values;
  };
  EffectHarness h;
  auto* block = new CCrush({0, 0, 0}, {1, 2, 1});
  block->model.Load(nullptr, "crush_break");
  ASSERT_NE(block->model.object, nullptr);
  CEffect* trap = h.Create(EffectHarness::Request(30000, {0, 0, 0}, 2));
  ASSERT_NE(trap, nullptr);
  h.Run(0.5, 60);
  device->BeginScene();
  for (double t : {0.5, 2.2}) {  // resting, then fading (blending on, depth writes off)
    block->time = t;
    const std::vector<DWORD> before = read();
    EXPECT_TRUE(block->Draw());
    EXPECT_EQ(read(), before) << t;
  }
  const std::vector<DWORD> before = read();
  EXPECT_TRUE(trap->Draw());  // the patch darkens with its own blend factors
  EXPECT_EQ(read(), before);
  trap->SetAlpha(0);
  h.Run(0.25, 60);
  EXPECT_TRUE(trap->Draw());
  EXPECT_EQ(read(), before);
  device->EndScene();
}

}  // namespace
