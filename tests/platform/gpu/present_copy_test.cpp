// Present's unscaled copy of the back buffer into the window: an exact copy, the right way up,
// at any size, made without a program (a software driver builds code for every program and
// blitting program it first runs, and the first frame would wait for it).
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "graphics/d3d_texture.h"
#include "graphics/gpu_test_fixture.h"
#include "platform/gpu/gl_draw_count.h"
#include "platform/gpu/gl_window_overlay.h"
#include "platform/video/window_frame.h"

namespace {

// A device on its own window of the case's size (the fixture's size is fixed).
class PresentCopy : public GpuTest {
 protected:
  void SetUp() override {}
  bool Start(int width, int height) {
    window_ = StartOffscreenDevice(width, height, "present copy test");
    device = g_d3dApp && g_d3dApp->device ? g_d3dApp->device : nullptr;
    return window_ && device;
  }
  // A device whose back buffer of back x back shows in a window of another size.
  bool StartInWindow(const char* name, int width, int height, int back) {
    window_ = platform::CreateNativeWindow(name, width, height, DefWindowProcA, true);
    if (!window_ || !D3D_CreateApplication()) return false;
    g_presentParams = D3DPRESENT_PARAMETERS{};
    g_presentParams.BackBufferWidth = g_presentParams.BackBufferHeight = static_cast<UINT>(back);
    g_presentParams.BackBufferFormat = D3DFMT_A8R8G8B8;
    g_presentParams.hDeviceWindow = window_;
    if (g_d3dApp->SetDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL) != S_OK) return false;
    device = g_d3dApp->device;
    return device != nullptr;
  }
  // Draws the picture over the whole back buffer.
  void Draw(int width, int height, const std::vector<std::uint32_t>& picture) {
    IDirect3DTexture9* t = MakeTexture(static_cast<UINT>(width), static_cast<UINT>(height), picture);
    ASSERT_EQ(device->SetTexture(0, t), D3D_OK);
    DrawScreenQuad(0, 0, static_cast<float>(width), static_cast<float>(height), 0xFFFFFFFFu);
    ASSERT_EQ(device->SetTexture(0, nullptr), D3D_OK);
    t->Release();
  }
  // Presents, and what the window then shows.
  void PresentAndCapture(std::vector<std::uint32_t>* shot, int* width, int* height) {
    platform::gpu::CaptureNextPresent();
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    ASSERT_TRUE(platform::gpu::TakePresentCapture(*shot, width, height));
  }
  void TearDown() override {
    delete g_d3dApp;
    g_d3dApp = nullptr;
    if (window_) DestroyWindow(window_);
    window_ = nullptr;
    platform::ShutdownVideo();
  }
  HWND window_ = nullptr;
};

// Every pixel its own colour, so that a copy shifted, turned or resampled by a single pixel shows.
std::uint32_t Noise(int x, int y) {
  std::uint32_t h = static_cast<std::uint32_t>(x) * 0x9E3779B1u ^ static_cast<std::uint32_t>(y) * 0x85EBCA77u;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  return h | 0xFF000000u;
}

TEST_F(PresentCopy, WindowHoldsTheBackBufferPixelForPixel) {
  const struct {
    int width, height;
  } cases[] = {{64, 64}, {333, 177}, {1024, 576}, {1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    ASSERT_TRUE(Start(c.width, c.height));
    std::vector<std::uint32_t> noise(static_cast<size_t>(c.width) * c.height);
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) noise[static_cast<size_t>(y) * c.width + x] = Noise(x, y);
    ASSERT_NO_FATAL_FAILURE(Draw(c.width, c.height, noise));
    std::vector<std::uint32_t> back = Frame();
    ASSERT_EQ(back.size(), noise.size());

    // Twice: the copy gives back the state it changes, so the second frame copies alike.
    for (int frame = 0; frame < 2; ++frame) {
      std::vector<std::uint32_t> shot;
      int w = 0, h = 0;
      ASSERT_NO_FATAL_FAILURE(PresentAndCapture(&shot, &w, &h));
      ASSERT_EQ(w, c.width);
      ASSERT_EQ(h, c.height);
      int differing = 0;
      for (size_t i = 0; i < back.size(); ++i) differing += (shot[i] | 0xFF000000u) != (back[i] | 0xFF000000u);
      EXPECT_EQ(differing, 0) << "frame " << frame;
      // The copy covers the whole window: nothing of it is cleared.
      EXPECT_EQ(platform::gpu::g_glClearedPixelsOfPresentedFrame, 0u) << "frame " << frame;
    }
    TearDown();
  }
}

// A device's first frame counts only its own clears: a device made after another one that
// cleared and was let go of without presenting (a test before it, a device made again)
// presents a frame it drew whole with nothing cleared.
TEST_F(PresentCopy, ADevicesFirstFrameCountsNoClearOfTheDeviceBeforeIt) {
  ASSERT_TRUE(Start(16, 16));
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF102030u, 1.0f, 0), D3D_OK);
  TearDown();
  ASSERT_TRUE(Start(16, 16));
  ASSERT_NO_FATAL_FAILURE(Draw(16, 16, std::vector<std::uint32_t>(256, 0xFF405060u)));
  ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  EXPECT_EQ(platform::gpu::g_glClearedPixelsOfPresentedFrame, 0u);
  EXPECT_GT(platform::gpu::g_glDrawsOfPresentedFrame, 0u);
}

// A window wider than the back buffer's aspect shows the picture in its middle with black
// margins beside it: the margins are cleared at every Present after the first, and only they
// (the copy covers the rest; clearing the whole window first cleared it twice over where the
// picture lands). The first Present clears the whole window once: the software driver clears
// a part of a window by drawing, with code it compiles at its first use, and the first
// picture would wait for it.
TEST_F(PresentCopy, OnlyTheMarginsBesideThePictureAreCleared) {
  constexpr int kBack = 40, kWindowWidth = 100;
  ASSERT_TRUE(StartInWindow("present copy margins", kWindowWidth, kBack, kBack));
  std::vector<std::uint32_t> noise(static_cast<size_t>(kBack) * kBack);
  for (int y = 0; y < kBack; ++y)
    for (int x = 0; x < kBack; ++x) noise[static_cast<size_t>(y) * kBack + x] = Noise(x, y);
  ASSERT_NO_FATAL_FAILURE(Draw(kBack, kBack, noise));
  const std::vector<std::uint32_t> back = Frame();
  for (int frame = 0; frame < 2; ++frame) {
    SCOPED_TRACE(testing::Message() << "frame " << frame);
    std::vector<std::uint32_t> shot;
    int w = 0, h = 0;
    ASSERT_NO_FATAL_FAILURE(PresentAndCapture(&shot, &w, &h));
    ASSERT_EQ(w, kWindowWidth);
    ASSERT_EQ(h, kBack);
    const int left = (kWindowWidth - kBack) / 2;
    int margin_not_black = 0, picture_differing = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const std::uint32_t p = shot[static_cast<size_t>(y) * w + x] & 0xFFFFFFu;
        if (x < left || x >= left + kBack)
          margin_not_black += p != 0;
        else
          picture_differing += p != (back[static_cast<size_t>(y) * kBack + (x - left)] & 0xFFFFFFu);
      }
    EXPECT_EQ(margin_not_black, 0);
    EXPECT_EQ(picture_differing, 0);
    EXPECT_EQ(platform::gpu::g_glClearedPixelsOfPresentedFrame,
              static_cast<std::uint64_t>(frame == 0 ? kWindowWidth * kBack : (kWindowWidth - kBack) * kBack));
  }
}

// The pointer meets the picture where Present shows it: in a window of another size the
// picture is scaled and centred, and a client point (a pixel of the back buffer) taken onto
// the window lands on that pixel's colour there; the window's client area is the picture's.
TEST_F(PresentCopy, ThePointerMeetsThePictureWherePresentShowsIt) {
  constexpr int kBack = 20;
  // The picture 50 x 50: beside margins of 25 in the wide window, above and below them in the
  // tall one (33 and 32 in the taller one).
  const struct {
    int width, height;
    POINT margin;  // a point of a margin
  } windows[] = {{100, 50, {10, 25}}, {50, 100, {25, 10}}, {50, 115, {25, 114}}};
  for (const auto& size : windows) {
    SCOPED_TRACE(testing::Message() << size.width << "x" << size.height);
    ASSERT_TRUE(StartInWindow("present copy pointer", size.width, size.height, kBack));
    // A colour for each quarter: the scaled copy blends only near the quarters' edges.
    const std::uint32_t quarter[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u};
    std::vector<std::uint32_t> picture(static_cast<size_t>(kBack) * kBack);
    for (int y = 0; y < kBack; ++y)
      for (int x = 0; x < kBack; ++x)
        picture[static_cast<size_t>(y) * kBack + x] = quarter[(y >= kBack / 2 ? 2 : 0) + (x >= kBack / 2 ? 1 : 0)];
    ASSERT_NO_FATAL_FAILURE(Draw(kBack, kBack, picture));
    std::vector<std::uint32_t> shot;
    int w = 0, h = 0;
    ASSERT_NO_FATAL_FAILURE(PresentAndCapture(&shot, &w, &h));
    ASSERT_EQ(w, size.width);
    ASSERT_EQ(h, size.height);
    RECT client{};
    ASSERT_TRUE(GetClientRect(window_, &client));
    EXPECT_EQ(client.right, kBack);
    EXPECT_EQ(client.bottom, kBack);
    const POINT middles[4] = {{5, 5}, {15, 5}, {5, 15}, {15, 15}};
    for (int q = 0; q < 4; ++q) {
      SCOPED_TRACE(q);
      const POINT at = platform::ClientToWindow(window_, middles[q]);
      ASSERT_GE(at.x, 0);
      ASSERT_LT(at.x, w);
      ASSERT_GE(at.y, 0);
      ASSERT_LT(at.y, h);
      EXPECT_EQ(shot[static_cast<size_t>(at.y) * w + at.x] & 0xFFFFFFu, quarter[q] & 0xFFFFFFu);
      const POINT back = platform::WindowToClient(window_, at);
      EXPECT_EQ(back.x, middles[q].x);
      EXPECT_EQ(back.y, middles[q].y);
    }
    // A margin is black and lies outside the client area.
    EXPECT_EQ(shot[static_cast<size_t>(size.margin.y) * w + size.margin.x] & 0xFFFFFFu, 0u);
    const POINT outside = platform::WindowToClient(window_, size.margin);
    EXPECT_TRUE(outside.x < 0 || outside.y < 0 || outside.x >= kBack || outside.y >= kBack)
        << outside.x << "," << outside.y;
    TearDown();
  }
}

// A frame with nothing drawn is presented without building a program; the first sprite
// builds the only one.
TEST_F(PresentCopy, BuildsNoProgramOfItsOwn) {
  ASSERT_TRUE(Start(64, 64));
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF204060u, 1.0f, 0), D3D_OK);
  ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  EXPECT_EQ(device->FixedFunctionProgramCount(), 0u);
  D3DTexture* t = nullptr;
  ASSERT_EQ(D3D_CreateTexture(&t, 8, 8, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED), S_OK);
  const float destination[4] = {4, 4, 12, 12};
  ASSERT_EQ(D3D_DrawTextureQuad(t, destination, nullptr, 0xFFFFFFFFu), S_OK);
  ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  EXPECT_EQ(device->FixedFunctionProgramCount(), 1u);
  t->Release();
}

}  // namespace
