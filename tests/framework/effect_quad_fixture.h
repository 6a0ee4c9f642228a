// The offscreen device with a camera 10 units in front of the origin looking at it (90°
// field of view on a 64 x 64 viewport: one world unit at depth 10 is 3.2 pixels), the
// effect view installed, and an empty effect table before and after each test; creators a
// test registers are gone after it.
#pragma once

#include "framework/effect/billboard.h"
#include "framework/effect/effect.h"
#include "framework/effect/effect_registry.h"
#include "framework/effect/effect_view.h"
#include "framework/effect/vertex_mgr.h"
#include "graphics/d3d_camera.h"
#include "graphics/graphics_fixture.h"

class EffectQuadTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    ResetEffects();
    InstallEffectView();
    D3DVIEWPORT9 vp{0, 0, kWidth, kHeight, 0, 1};
    D3D_SetViewport(&vp);
    const D3DXVECTOR3 eye(0, 0, -10), at(0, 0, 0), up(0, 1, 0);
    D3D_SetView(&eye, &at, &up);
    D3D_SetProjection(D3DX_PI / 2, 1.0f, 1.0f, 100.0f);
    g_effectView.Update();
  }
  void TearDown() override {
    ResetEffects();
    g_effectViewHooks = EffectViewHooks{};
    g_effectView = CEffectView{};
    g_effectUpdateMask = 0xFFFFFFFFu;
    g_effectDrawMask = 0xFFFFFFFFu;
    ClearEffectCreators();
    SetSmokeMarkerMaker(nullptr);
    GraphicsTest::TearDown();
  }
  static SBillboardParam Param(const D3DXVECTOR3& p, float half, D3DCOLOR colour) {
    return SBillboardParam(0, p, D3DXVECTOR2(half, half), colour, D3DXVECTOR4(0, 0, 1, 1));
  }
  // One frame of the layer: update pass, then the layer's draw pass.
  static void Frame(double step, int layer) {
    UpdateEffects(step);
    DrawEffects(layer, 0xFFFFFFFFu);
  }
};
