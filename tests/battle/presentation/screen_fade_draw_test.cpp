// The battle's screen fade on the device: its black overlay darkens the whole view by its
// alpha, and an overlay without darkness is not drawn at all.
#include <gtest/gtest.h>

#include "battle/presentation/screen_fade.h"
#include "core/view.h"
#include "graphics/graphics_fixture.h"
#include "platform/gpu/gl_draw_count.h"

namespace {

using namespace velmora::battle;

class ScreenFadeDraw : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    ResizeBackBuffer(kW, kH);
    UpdateView(kW, kH);
    Set2DStates();
  }
  void TearDown() override {
    UpdateView(kReferenceWidth, kReferenceHeight);
    GraphicsTest::TearDown();
  }
  static constexpr int kW = 160, kH = 90;
};

TEST_F(ScreenFadeDraw, TheOverlayDarkensTheViewByItsAlphaAndIsLeftOutWithoutAny) {
  system_t::fade_t fade;
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFC0C0C0u, 1.0f, 0);
  const std::uint64_t before = platform::gpu::g_deviceDrawCalls;
  fade.draw();
  EXPECT_EQ(platform::gpu::g_deviceDrawCalls, before);
  EXPECT_EQ(Pixel(80, 45) & 0xFFFFFFu, 0xC0C0C0u);
  for (auto& v : fade.overlay) v.colour = 0x80000000u;  // half dark
  fade.draw();
  EXPECT_GT(platform::gpu::g_deviceDrawCalls, before);
  for (const auto& [x, y] : {std::pair{0, 0}, std::pair{80, 45}, std::pair{kW - 1, kH - 1}}) {
    const int red = static_cast<int>((Pixel(x, y) >> 16) & 0xFF);
    EXPECT_NEAR(red, 0xC0 / 2, 2) << x << "," << y;
  }
}

}  // namespace
