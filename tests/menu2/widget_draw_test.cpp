// The widget list's draw pass on the device: lower groups masked by the stencil buffer so
// that they do not show through a translucent menu of the top group.
#include <gtest/gtest.h>

#include <memory>

#include "graphics/graphics_fixture.h"
#include "widget_fixture.h"

namespace {

class WidgetDrawTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    ASSERT_TRUE(menu2::GetWidgets().Empty());
    menu2::GetWidgets().ForgetStencilProbe();
  }
  void TearDown() override {
    menu2::GetWidgets().ForgetStencilProbe();
    GraphicsTest::TearDown();
  }
  void UseDepthStencil(bool on) {
    D3DPRESENT_PARAMETERS params = g_d3dApp->Parameters();
    params.EnableAutoDepthStencil = on ? TRUE : FALSE;
    params.AutoDepthStencilFormat = D3DFMT_D24S8;
    ASSERT_EQ(g_d3dApp->Reset(&params), S_OK);
    Set2DStates();
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
  }
  // A widget that fills [l, r) x [t, b) with a flat colour.
  std::unique_ptr<TestWidget> Panel(const char* name, float l, float t, float r, float b, D3DCOLOR colour) {
    auto w = std::make_unique<TestWidget>(name);
    w->onDraw = [=, this](TestWidget*) {
      device->SetTexture(0, nullptr);
      device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
      device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
      device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
      device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
      DrawScreenQuad(l, t, r, b, colour);
    };
    return w;
  }
  static int Red(std::uint32_t c) { return static_cast<int>((c >> 16) & 0xFF); }
  static int Blue(std::uint32_t c) { return static_cast<int>(c & 0xFF); }
};

TEST_F(WidgetDrawTest, LowerGroupIsMaskedUnderTheTopGroupsTranslucentMenu) {
  UseDepthStencil(true);
  menu2::CWidgets& list = menu2::GetWidgets();
  auto lower = Panel("lower", 0, 0, 64, 64, 0xFFFF0000u);
  auto top = Panel("top", 0, 0, 32, 64, 0x800000FFu);
  list.StartNewGroup(top.get());
  DWORD zFunc = 0;
  device->GetRenderState(D3DRS_ZFUNC, &zFunc);
  list.Draw();
  list.EndFrame();

  // Under the top menu only the top menu over black; the lower group shows beside it.
  const std::uint32_t under = Pixel(16, 32), beside = Pixel(48, 32);
  EXPECT_LT(Red(under), 8) << std::hex << under;
  EXPECT_NEAR(Blue(under), 0x80, 4) << std::hex << under;
  EXPECT_EQ(beside & 0xFFFFFFu, 0xFF0000u) << std::hex << beside;

  // Reference table: D24S8 gives the lower group 254 and the top group 255 (drawn everywhere).
  const auto& mask = list.LastMask();
  ASSERT_EQ(mask.size(), 2u);
  EXPECT_EQ(mask[0].widget, lower.get());
  EXPECT_EQ(mask[0].maskRef, 254u);
  EXPECT_EQ(mask[0].testRef, 254u);
  EXPECT_FALSE(mask[0].always);
  EXPECT_EQ(mask[1].widget, top.get());
  EXPECT_EQ(mask[1].maskRef, 255u);
  EXPECT_TRUE(mask[1].always);

  // Drawn twice (mask and masked pass), stamped like a widget drawn once.
  EXPECT_EQ(lower->draws, 2);
  EXPECT_EQ(top->draws, 2);
  EXPECT_EQ(lower->drawnFrame, list.previousFrame);
  DWORD value = 1;
  device->GetRenderState(D3DRS_STENCILENABLE, &value);
  EXPECT_EQ(value, 0u);
  device->GetRenderState(D3DRS_ZFUNC, &value);
  EXPECT_EQ(value, zFunc);
}

TEST_F(WidgetDrawTest, WithoutStencilOrWithOneGroupDrawingIsPlain) {
  menu2::CWidgets& list = menu2::GetWidgets();
  auto lower = Panel("lower", 0, 0, 64, 64, 0xFFFF0000u);
  auto top = Panel("top", 0, 0, 32, 64, 0x800000FFu);
  list.StartNewGroup(top.get());
  list.Draw();  // no depth-stencil surface: the lower group shows through
  list.EndFrame();
  EXPECT_GT(Red(Pixel(16, 32)), 0x60);
  EXPECT_EQ(lower->draws, 1);

  list.ForgetStencilProbe();
  UseDepthStencil(true);
  top->JoinGroupOf(lower.get());  // one group: plain
  list.Draw();
  list.EndFrame();
  EXPECT_GT(Red(Pixel(16, 32)), 0x60);
  EXPECT_EQ(top->draws, 2);
}

}  // namespace
