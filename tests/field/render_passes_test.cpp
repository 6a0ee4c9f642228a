// The field render passes on the device: which off-screen targets the user settings and the
// device allow and at what size, when they are released again, what the background clears,
// and the scene drawn through the glare composition.
#include <gtest/gtest.h>

#include <cstdint>

#include "core/settings.h"
#include "field/field_map_info.h"
#include "field/field_map_setup.h"
#include "field/field_render_state.h"
#include "field/render_passes.h"
#include "graphics/d3d_texture.h"
#include "graphics/graphics_fixture.h"

namespace {

using namespace field_feature;

class RenderPasses : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    if (HasFailure()) return;
    saved_ = g_Settings;
    SetFieldDeviceAbilitiesForTest(&abilities_);
    GetFieldRenderState().Reset();
  }
  void TearDown() override {
    GetFieldRenderState().ReleaseDeviceObjects();
    GetFieldRenderState().Reset();
    SetFieldDeviceAbilitiesForTest(nullptr);
    g_Settings = saved_;
    GraphicsTest::TearDown();
  }
  static UINT Width(const D3DTexture* t) { return t ? t->imageWidth : 0; }
  std::uint32_t Rgb(int x, int y) { return Region(x, y, 1, 1)[0] & 0xFFFFFFu; }

  FieldDeviceAbilities abilities_{true, true, true};
  decltype(g_Settings) saved_;
};

TEST_F(RenderPasses, TheWaterTargetsFollowTheSettingsAndTheDevice) {
  ResizeBackBuffer(1280, 720);  // base size 1024
  const struct {
    std::int32_t shaders, bump, level, reduce;
    bool pixelShader2;
    UINT reflect, under;
  } cases[] = {
      {1, 1, 1, 0, true, 256, 512},  {1, 1, 2, 0, true, 512, 1024}, {1, 1, 1, 1, true, 128, 256},
      {1, 1, 0, 0, true, 0, 0},      {1, 0, 1, 0, true, 0, 0},      {0, 1, 1, 0, true, 0, 0},
      {1, 1, 1, 0, false, 0, 0},
  };
  SFieldMapInfo info;
  for (const auto& c : cases) {
    FieldRenderState& s = GetFieldRenderState();
    s.features = kReflect | kUnderWater;
    g_Settings.ShaderEnable = c.shaders;
    g_Settings.BumpEnable = c.bump;
    g_Settings.ReflectLevel = c.level;
    g_Settings.FieldReduce = c.reduce;
    abilities_.pixelShader2 = c.pixelShader2;
    PrepareFieldTargets(&info, nullptr);
    const auto label = ::testing::Message() << c.shaders << c.bump << c.level << c.reduce << c.pixelShader2;
    EXPECT_EQ(Width(s.reflectTarget), c.reflect) << label;
    EXPECT_EQ(Width(s.underTarget), c.under) << label;
    if (s.reflectTarget) {
      EXPECT_EQ(s.reflectTarget->imageHeight, c.reflect) << label;
    }
    // Without shaders the water features are gone for the frame, not only their targets.
    EXPECT_EQ((s.features & kReflect) != 0, c.shaders && c.pixelShader2) << label;
  }
}

TEST_F(RenderPasses, TheGlareTargetsLiveWhileTheSettingAndBothCountsAllowThem) {
  ResizeBackBuffer(1280, 720);
  FieldRenderState& s = GetFieldRenderState();
  SFieldMapInfo info;
  info.glareDirections = 4;
  info.glareSteps = 2;
  g_Settings.GlareEnable = 1;
  s.features = kGlare;
  PrepareFieldTargets(&info, nullptr);
  ASSERT_NE(s.sceneTarget, nullptr);
  EXPECT_EQ(s.sceneTarget->imageWidth, 1280u);
  EXPECT_EQ(s.sceneTarget->imageHeight, 720u);
  EXPECT_EQ(Width(s.glareTarget), 128u);
  EXPECT_EQ(Width(s.glareSumTarget), 128u);
  // Kept while the size holds; remade at the new back-buffer size.
  const D3DTexture* kept = s.glareTarget;
  PrepareFieldTargets(&info, nullptr);
  EXPECT_EQ(s.glareTarget, kept);
  ResizeBackBuffer(640, 360);  // base size 512
  PrepareFieldTargets(&info, nullptr);
  EXPECT_EQ(Width(s.sceneTarget), 640u);
  EXPECT_EQ(Width(s.glareTarget), 64u);
  EXPECT_EQ(Width(s.glareSumTarget), 64u);
  // The setting off releases both but leaves the map's wish; a zero count drops the wish.
  g_Settings.GlareEnable = 0;
  PrepareFieldTargets(&info, nullptr);
  EXPECT_EQ(s.sceneTarget, nullptr);
  EXPECT_EQ(s.glareTarget, nullptr);
  EXPECT_EQ(s.glareSumTarget, nullptr);
  EXPECT_NE(s.features & kGlare, 0u);
  g_Settings.GlareEnable = 1;
  info.glareSteps = 0;
  PrepareFieldTargets(&info, nullptr);
  EXPECT_EQ(s.sceneTarget, nullptr);
  EXPECT_EQ(s.features & kGlare, 0u);
  info.glareSteps = 2;
  PrepareFieldTargets(&info, nullptr);
  EXPECT_EQ(s.sceneTarget, nullptr) << "the wish stays dropped until a map asks again";
}

int g_afterFrameCalls = 0;
int CountAfterFrame(int group, DWORD pass, CFieldMap* map) {
  if (group == 15 && pass == 0 && map == nullptr) ++g_afterFrameCalls;
  return 1;
}

TEST_F(RenderPasses, TheBackgroundClearAndTheGlareComposition) {
  ResizeBackBuffer(64, 36);
  FieldRenderState& s = GetFieldRenderState();
  s.hook = CountAfterFrame;
  g_afterFrameCalls = 0;
  device->SetRenderState(D3DRS_FOGENABLE, FALSE);
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF112233u, 1.0f, 0);
  // No settings record and no picture: nothing is cleared; the hook still ends the frame.
  RenderFieldMap(nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(Rgb(10, 10), 0x112233u);
  EXPECT_EQ(g_afterFrameCalls, 1);

  SFieldMapInfo info;
  // No background colour: the fog colour while fog is on, else black.
  device->SetRenderState(D3DRS_FOGENABLE, TRUE);
  device->SetRenderState(D3DRS_FOGCOLOR, 0xFF405060u);
  RenderFieldMap(nullptr, &info, nullptr, nullptr);
  EXPECT_EQ(Rgb(10, 10), 0x405060u);
  device->SetRenderState(D3DRS_FOGENABLE, FALSE);
  RenderFieldMap(nullptr, &info, nullptr, nullptr);
  EXPECT_EQ(Rgb(10, 10), 0x000000u);
  // The background colour scaled by the brightness, only inside the given rectangle.
  info.bgColor = 0xFF80A0C0u;
  info.brightness = 0.5f;
  const RECT left{0, 0, 32, 36};
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF112233u, 1.0f, 0);
  RenderFieldMap(nullptr, &info, &left, nullptr);
  EXPECT_EQ(Rgb(10, 10), 0x405060u);
  EXPECT_EQ(Rgb(50, 10), 0x112233u);

  // With glare the scene goes through the "SCENE" target and comes back darkened to
  // 217/255; copies of no strength add nothing.
  info.brightness = 1.0f;
  info.bgColor = 0xFF808080u;
  info.glareDirections = 1;
  info.glareSteps = 2;
  info.glareStrength = 0.0f;
  g_Settings.GlareEnable = 1;
  s.features = kGlare;
  RenderFieldMap(nullptr, &info, nullptr, nullptr);
  ASSERT_NE(s.sceneTarget, nullptr);
  const std::uint32_t composed = Rgb(20, 20);
  EXPECT_NEAR(static_cast<int>(composed & 0xFF), 0x80 * 217 / 255, 1) << std::hex << composed;
  EXPECT_EQ(composed >> 16, composed & 0xFF);
  // Glare off: straight into the back buffer.
  g_Settings.GlareEnable = 0;
  RenderFieldMap(nullptr, &info, nullptr, nullptr);
  EXPECT_EQ(s.sceneTarget, nullptr);
  EXPECT_EQ(Rgb(20, 20), 0x808080u);
  s.hook = nullptr;
}

}  // namespace
