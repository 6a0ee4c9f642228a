// The FPS line: its text from the frame counts and the device, and its green text with a
// black shadow at the view's corner.
#include "core/fps_line.h"
#include "core/frame_tick.h"
#include "core/view.h"
#include "graphics/graphics_fixture.h"

namespace {

// Keeps a copy of the global frame state around each test, since the tests overwrite its frame
// count and span.
class FpsLine : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    saved_ = FrameState();
  }
  void TearDown() override {
    // The font is released before the base class tears down the graphics it was made with.
    ReleaseFpsLineFont();
    FrameState() = saved_;
    UpdateView(kReferenceWidth, kReferenceHeight);
    GraphicsTest::TearDown();
  }
  FrameTickState saved_;
};

TEST_F(FpsLine, TextCountsFramesOverTheLastSpan) {
  // 31 / 1.0333 is 30.001, shown as 30.00. A zero span is not divided by: 3 frames then read
  // 30.00, the same as over 0.1 seconds.
  struct Case {
    int frames;
    double span;
    const char* fps;
  } cases[] = {{60, 1.0, "FPS=60.00"}, {31, 1.0333, "FPS=30.00"}, {3, 0.0, "FPS=30.00"}, {0, 0.0, "FPS=0.00"}};
  for (const auto& c : cases) {
    FrameState().last_frame_count = c.frames;
    FrameState().fps_span = c.span;
    std::string text = FpsLineText();
    EXPECT_EQ(text.substr(0, text.find('\r')), c.fps) << c.frames << " / " << c.span;
  }
  std::string text = FpsLineText();
  std::string second = text.substr(text.find('\n') + 1);
  EXPECT_EQ(second.substr(0, second.find('(')), "64x64");
  EXPECT_NE(second.find("(Win:"), std::string::npos) << second;
  EXPECT_NE(text.find("Hz)\r\n"), std::string::npos);
  EXPECT_NE(text.find("(D16)"), std::string::npos) << text;
}

TEST_F(FpsLine, DrawsGreenOverABlackShadowAtTheViewCorner) {
  // 512 x 96: a font of 512 x 13 / 1024 = 6 pixels, and a view of 170 x 96 from x = 171.
  ResizeBackBuffer(512, 96);
  UpdateView(512, 96);
  // Put back on the last line. The checks in between are EXPECTs, which carry on after a failure,
  // so that line is still reached.
  const D3DPRESENT_PARAMETERS saved = g_presentParams;
  g_presentParams.BackBufferWidth = 512;
  const RECT view = CurrentView().rect;
  FrameState().last_frame_count = 60;
  FrameState().fps_span = 1.0;
  // Gray is neither of the text's colours, so every pixel that differs from it was drawn by
  // DrawFpsLine.
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF808080u, 1.0f, 0);
  DrawFpsLine();
  auto frame = Frame();
  int green = 0, black = 0, outside = 0;
  for (int y = 0; y < 96; ++y)
    for (int x = 0; x < 512; ++x) {
      std::uint32_t p = frame[static_cast<std::size_t>(y) * 512 + x];
      if (p == 0xFF808080u) continue;
      // The text must stay in a box of 160 x 40 at the view's corner: with left at 171, x runs
      // from 171 to 330.
      bool near = x >= view.left && x < view.left + 160 && y >= view.top && y < view.top + 40;
      if (!near) ++outside;
      if (p == 0xFF00FF00u) ++green;
      if (p == 0xFF000000u) ++black;
    }
  EXPECT_GT(green, 20);
  EXPECT_GT(black, 5);
  EXPECT_EQ(outside, 0);
  // The view is centred: (512 - 170) / 2 = 171.
  EXPECT_EQ(view.left, 171);
  g_presentParams = saved;
}

}  // namespace
