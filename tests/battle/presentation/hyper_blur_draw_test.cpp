// The hyper blur's drawing: the finished frame copied and laid over itself four times around
// the blur's point, 1.05 to 1.20 times as large at full strength, with 0.2, 0.1, 0.1 and 0.1
// of the strength as opacity. A white square on black spreads outwards from the point; at
// strength 0 the frame stays as it was.
#include <gtest/gtest.h>

#include "battle/presentation/hyper_blur.h"
#include "core/view.h"
#include "graphics/d3d_plane.h"
#include "platform/gpu/gl_draw_count.h"
#include "graphics/graphics_fixture.h"

namespace {

using namespace velmora::battle;

class HyperBlurDraw : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    ResizeBackBuffer(kW, kH);
    UpdateView(kW, kH);
  }
  void TearDown() override {
    UpdateView(kReferenceWidth, kReferenceHeight);
    GraphicsTest::TearDown();
  }
  // Black, with a white square of 40 x 40 pixels whose centre is (cx, cy).
  void Scene(int cx, int cy) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    const D3DRECT square{cx - 20, cy - 20, cx + 20, cy + 20};
    device->Clear(1, &square, D3DCLEAR_TARGET, 0xFFFFFFFFu, 1.0f, 0);
  }
  static int Red(std::uint32_t p) { return static_cast<int>((p >> 16) & 0xFF); }
  static constexpr int kW = 320, kH = 180;
};

TEST_F(HyperBlurDraw, TheFrameSpreadsOutwardsFromThePoint) {
  system_t::blur_manager_t blur(nullptr);
  blur.point = D3DXVECTOR2(160, 90);
  blur.strength = 1.0f;
  Scene(160, 90);
  blur.draw();
  // The square's own pixels stay white; right of it the copies at 1.10 and more reach 2 px
  // (at most 4 px at 1.20), and nothing farther changes.
  EXPECT_EQ(Red(Region(170, 90, 1, 1)[0]), 0xFF);
  const int near = Red(Region(181, 90, 1, 1)[0]);
  const int far = Red(Region(183, 90, 1, 1)[0]);
  EXPECT_GT(near, 40);
  EXPECT_GT(far, 10);
  EXPECT_GT(near, far);  // more layers reach nearer the square
  EXPECT_EQ(Red(Region(186, 90, 1, 1)[0]), 0);
  EXPECT_EQ(Red(Region(160, 114, 1, 1)[0]), 0);
  EXPECT_GT(Red(Region(160, 111, 1, 1)[0]), 10);  // downwards too

  // Around another point the copies spread away from it: a point left of the square pushes
  // them to the right only.
  Scene(160, 90);
  blur.point = D3DXVECTOR2(100, 90);
  blur.draw();
  EXPECT_EQ(Red(Region(138, 90, 1, 1)[0]), 0);
  EXPECT_GT(Red(Region(186, 90, 1, 1)[0]), 10);

  // No strength: no copy is drawn and the frame stays as it was.
  Scene(160, 90);
  const std::vector<std::uint32_t> before = Region(0, 0, kW, kH);
  blur.strength = 0.0f;
  blur.draw();
  EXPECT_EQ(Region(0, 0, kW, kH), before);
}

// One copy of the frame serves every frame of the blur; a frame of another size gets a copy
// of its size.
TEST_F(HyperBlurDraw, TheFramesCopyIsKeptUntilTheFrameChangesSize) {
  system_t::blur_manager_t blur(nullptr);
  blur.point = D3DXVECTOR2(160, 90);
  Scene(160, 90);
  // Too weak for any copy to show (as it eases in and fades out): nothing is copied or drawn.
  blur.strength = 0.009f;
  const std::uint64_t draws = platform::gpu::g_deviceDrawCalls;
  blur.draw();
  EXPECT_EQ(blur.capture, nullptr);
  EXPECT_EQ(platform::gpu::g_deviceDrawCalls, draws);
  blur.strength = 1.0f;
  blur.draw();
  D3DPlane* kept = blur.capture;
  ASSERT_NE(kept, nullptr);
  Scene(100, 90);
  blur.draw();
  EXPECT_EQ(blur.capture, kept);
  EXPECT_EQ(Red(Region(100, 90, 1, 1)[0]), 0xFF);  // the new frame's square, not the old one's
  EXPECT_GT(Red(Region(75, 90, 1, 1)[0]), 10);  // spread left, away from the point
  EXPECT_EQ(Red(Region(150, 90, 1, 1)[0]), 0);   // where the old square stood
  ResizeBackBuffer(kW / 2, kH / 2);
  Scene(80, 45);
  blur.draw();
  ASSERT_NE(blur.capture, nullptr);
  EXPECT_EQ(blur.capture->width, static_cast<UINT>(kW / 2));
  EXPECT_EQ(blur.capture->height, static_cast<UINT>(kH / 2));
}

}  // namespace
