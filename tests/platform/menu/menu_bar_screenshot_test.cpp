// The framed window on a real X display (Xvfb in CI): the picture the window shows after
// Present has the menu bar with its Japanese titles above the game's picture.
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/globals.h"
#include "core/main_window.h"
#include "core/registry.h"
#include "graphics/d3d_application.h"
#include "platform/gpu/gl_window_overlay.h"
#include "platform/instance_lock.h"
#include "platform/menu/menu_layout.h"
#include "platform/menu/menu_paint.h"
#include "platform/video/monitors.h"
#include "platform/video/window.h"
#include "platform/video/window_frame.h"

namespace {

class MenuBarScreenshotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
    platform::ShutdownVideo();
    previous_driver_ = std::getenv("SDL_VIDEODRIVER") ? std::getenv("SDL_VIDEODRIVER") : "";
    ::setenv("SDL_VIDEODRIVER", "x11", 1);
    ASSERT_TRUE(platform::InitVideo());
    g_presentParams = D3DPRESENT_PARAMETERS{};
    ASSERT_NE(CreateMainWindow(), nullptr);
    SetWindowMode(0);
    ASSERT_TRUE(D3D_CreateApplication());
    g_presentParams.hDeviceWindow = g_mainWindow;
    ASSERT_EQ(g_d3dApp->SetDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL), S_OK);
  }
  void TearDown() override {
    if (!std::getenv("DISPLAY")) return;
    delete g_d3dApp;
    g_d3dApp = nullptr;
    ResetMainWindowState();
    platform::ShutdownVideo();
    platform::ResetMessageQueue();
    platform::ReleaseSingleInstance();
    ::setenv("SDL_VIDEODRIVER", previous_driver_.c_str(), 1);
  }
  std::string previous_driver_;
};

TEST_F(MenuBarScreenshotTest, FramedWindowShowsTheMenuBarAboveThePicture) {
  constexpr std::uint32_t kPicture = 0xFF2050C0u;
  ASSERT_EQ(g_d3dApp->Clear(D3DCLEAR_TARGET, kPicture, 1.0f, 0), S_OK);
  platform::gpu::CaptureNextPresent();
  ASSERT_EQ(g_d3dApp->Present(), S_OK);
  std::vector<std::uint32_t> shot;
  int w = 0, h = 0;
  ASSERT_TRUE(platform::gpu::TakePresentCapture(shot, &w, &h));
  const int bar = GetSystemMetrics(SM_CYMENU);
  ASSERT_EQ(w, 1024);
  ASSERT_EQ(h, 576 + bar);
  auto at = [&](int x, int y) { return shot[static_cast<size_t>(y) * w + x] | 0xFF000000u; };

  // The bar: its colour past the titles, and the titles exactly as the painter drew them.
  EXPECT_EQ(at(1000, bar / 2), platform::menu::kBarColour);
  auto painted = platform::menu::PaintMenuOverlay(*platform::FrameOf(g_mainWindow), w);
  ASSERT_FALSE(painted.empty());
  int differing = 0, dark = 0;
  for (int y = 0; y < bar; ++y)
    for (int x = 0; x < w; ++x) {
      differing += at(x, y) != (painted[0].pixels[static_cast<size_t>(y) * w + x] | 0xFF000000u);
      dark += (at(x, y) & 0xFF) < 0x60;
    }
  EXPECT_EQ(differing, 0);
  RECT file = platform::menu::LayoutBar(g_mainMenu)[0];
  int file_dark = 0;
  for (int y = 0; y < bar; ++y)
    for (LONG x = file.left; x < file.right; ++x) file_dark += (at(static_cast<int>(x), y) & 0xFF) < 0x60;
  EXPECT_GT(file_dark, 40);  // "ファイル(F)" in black
  EXPECT_GT(dark, 4 * 40);

  // The picture fills the client area below the bar.
  EXPECT_EQ(at(0, bar), kPicture);
  EXPECT_EQ(at(512, bar + 288), kPicture);
  EXPECT_EQ(at(w - 1, h - 1), kPicture);
}

}  // namespace

namespace {

// The picture reaches the window row for row the right way up: the window below the bar
// holds exactly what the back buffer holds, with its first and last rows and columns marked.
TEST_F(MenuBarScreenshotTest, WindowShowsTheBackBufferRowForRow) {
  IDirect3DDevice9* device = g_d3dApp->device;
  ASSERT_EQ(g_d3dApp->Clear(D3DCLEAR_TARGET, 0xFF101010u, 1.0f, 0), S_OK);
  const struct {
    D3DRECT rect;
    D3DCOLOR colour;
  } marks[] = {{{0, 0, 512, 288}, 0xFFC02020u},    {{0, 0, 1024, 1}, 0xFF20C020u},
               {{0, 575, 1024, 576}, 0xFF2020C0u}, {{1023, 0, 1024, 576}, 0xFFE0E0E0u},
               {{0, 100, 1, 101}, 0xFFE0C000u}};
  for (const auto& m : marks) ASSERT_EQ(device->Clear(1, &m.rect, D3DCLEAR_TARGET, m.colour, 1.0f, 0), S_OK);
  std::vector<std::uint32_t> back;
  int bw = 0, bh = 0;
  ASSERT_TRUE(device->ReadRenderTarget(back, &bw, &bh));
  ASSERT_EQ(bw, 1024);
  ASSERT_EQ(bh, 576);
  EXPECT_EQ(back[0], 0xFF20C020u);
  EXPECT_EQ(back[100 * 1024], 0xFFE0C000u);

  platform::gpu::CaptureNextPresent();
  ASSERT_EQ(g_d3dApp->Present(), S_OK);
  std::vector<std::uint32_t> shot;
  int w = 0, h = 0;
  ASSERT_TRUE(platform::gpu::TakePresentCapture(shot, &w, &h));
  const int bar = GetSystemMetrics(SM_CYMENU);
  ASSERT_EQ(w, 1024);
  ASSERT_EQ(h, 576 + bar);
  int differing = 0;
  for (int y = 0; y < bh; ++y)
    for (int x = 0; x < bw; ++x)
      differing += (shot[static_cast<size_t>(y + bar) * w + x] | 0xFF000000u) != back[static_cast<size_t>(y) * bw + x];
  EXPECT_EQ(differing, 0);

  // A second Present copies the same way (the copy's state is given back between frames).
  platform::gpu::CaptureNextPresent();
  ASSERT_EQ(g_d3dApp->Present(), S_OK);
  ASSERT_TRUE(platform::gpu::TakePresentCapture(shot, &w, &h));
  EXPECT_EQ(shot[static_cast<size_t>(bar) * w] | 0xFF000000u, 0xFF20C020u);
  EXPECT_EQ(shot[static_cast<size_t>(bar + 575) * w + 5] | 0xFF000000u, 0xFF2020C0u);
}

}  // namespace

namespace {

// The menu bar's picture goes up to GL once and stays there from one Present to the next;
// it goes up again only when the bar is painted anew (here: its first title lit), and every
// Present shows the bar as painted.
TEST_F(MenuBarScreenshotTest, TheBarGoesUpOnlyWhenItChanged) {
  ASSERT_EQ(g_d3dApp->Clear(D3DCLEAR_TARGET, 0xFF2050C0u, 1.0f, 0), S_OK);
  ASSERT_EQ(g_d3dApp->Present(), S_OK);
  const unsigned long first = platform::gpu::g_menuOverlayUploads;
  std::vector<std::uint32_t> shot;
  int w = 0, h = 0;
  const int bar = GetSystemMetrics(SM_CYMENU);
  platform::WindowFrame& frame = *platform::FrameOf(g_mainWindow);
  auto bar_differs = [&] {
    const auto painted = platform::menu::PaintMenuOverlay(frame, w);
    int differing = 0;
    for (int y = 0; y < bar; ++y)
      for (int x = 0; x < w; ++x)
        differing += (shot[static_cast<size_t>(y) * w + x] | 0xFF000000u) !=
                     (painted[0].pixels[static_cast<size_t>(y) * w + x] | 0xFF000000u);
    return differing;
  };
  for (int i = 0; i < 3; ++i) {
    platform::gpu::CaptureNextPresent();
    ASSERT_EQ(g_d3dApp->Present(), S_OK);
    ASSERT_TRUE(platform::gpu::TakePresentCapture(shot, &w, &h));
    EXPECT_EQ(bar_differs(), 0) << i;
  }
  EXPECT_EQ(platform::gpu::g_menuOverlayUploads, first);

  const platform::MenuView before = frame.view;
  frame.view.active = true;
  frame.view.bar_hot = 0;
  platform::gpu::CaptureNextPresent();
  ASSERT_EQ(g_d3dApp->Present(), S_OK);
  ASSERT_TRUE(platform::gpu::TakePresentCapture(shot, &w, &h));
  EXPECT_GT(platform::gpu::g_menuOverlayUploads, first);
  EXPECT_EQ(bar_differs(), 0);
  const RECT file = platform::menu::LayoutBar(g_mainMenu)[0];
  EXPECT_EQ(shot[static_cast<size_t>(bar / 2) * w + (file.left + file.right) / 2 - 20] | 0xFF000000u,
            platform::menu::kHotColour);
  frame.view = before;
}

}  // namespace
