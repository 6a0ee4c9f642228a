// A hidden window with the graphics device on a small back buffer (offscreen GL through
// Mesa), and helpers to read pixels back before Present.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "core/globals.h"
#include "graphics/d3d_application.h"
#include "platform/messages.h"
#include "platform/video/window.h"

// Opens the offscreen video driver, a hidden window and the device on a width x height
// A8R8G8B8 back buffer (so that tests see alpha); the window, or null after a failure.
inline HWND StartOffscreenDevice(int width, int height, const char* title) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  if (!platform::InitVideo()) return nullptr;
  HWND window = platform::CreateNativeWindow(title, width, height, DefWindowProcA, true);
  if (!window || !D3D_CreateApplication()) return window;
  g_presentParams = D3DPRESENT_PARAMETERS{};
  g_presentParams.BackBufferWidth = static_cast<UINT>(width);
  g_presentParams.BackBufferHeight = static_cast<UINT>(height);
  g_presentParams.BackBufferFormat = D3DFMT_A8R8G8B8;
  g_presentParams.hDeviceWindow = window;
  EXPECT_EQ(g_d3dApp->SetDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL), S_OK);
  return window;
}

class GpuTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 64;
  static constexpr int kHeight = 64;

  void SetUp() override {
    window_ = StartOffscreenDevice(kWidth, kHeight, "gpu test");
    ASSERT_NE(window_, nullptr);
    ASSERT_TRUE(g_d3dApp && g_d3dApp->device);
    device = g_d3dApp->device;
  }

  void TearDown() override {
    delete g_d3dApp;
    g_d3dApp = nullptr;
    if (window_) DestroyWindow(window_);
    platform::ShutdownVideo();
  }

  // The current render target, top row first.
  std::vector<std::uint32_t> Frame() {
    std::vector<std::uint32_t> pixels;
    int w = 0, h = 0;
    EXPECT_TRUE(device->ReadRenderTarget(pixels, &w, &h));
    width_ = w;
    return pixels;
  }
  std::uint32_t Pixel(int x, int y) {
    auto pixels = Frame();
    return pixels.empty() ? 0 : pixels[static_cast<size_t>(y) * width_ + x];
  }

  // A managed A8R8G8B8 texture filled from `pixels` (w x h, top row first).
  IDirect3DTexture9* MakeTexture(UINT w, UINT h, const std::vector<std::uint32_t>& pixels) {
    IDirect3DTexture9* t = nullptr;
    EXPECT_EQ(device->CreateTexture(w, h, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t), D3D_OK);
    D3DLOCKED_RECT lr;
    EXPECT_EQ(t->LockRect(0, &lr, nullptr, 0), D3D_OK);
    for (UINT y = 0; y < h; ++y)
      std::copy_n(pixels.data() + y * w, w,
                  reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(lr.pBits) + y * lr.Pitch));
    t->UnlockRect(0);
    return t;
  }

  struct ScreenVertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
    float u, v;
  };
  // A pre-transformed quad over pixels [l, r) x [t, b), texels mapped 1:1 by the half-pixel rule.
  void DrawScreenQuad(float l, float t, float r, float b, D3DCOLOR colour, float u1 = 1, float v1 = 1) {
    ScreenVertex v[4] = {{l - 0.5f, t - 0.5f, 0, 1, colour, 0, 0}, {r - 0.5f, t - 0.5f, 0, 1, colour, u1, 0},
                         {l - 0.5f, b - 0.5f, 0, 1, colour, 0, v1}, {r - 0.5f, b - 0.5f, 0, 1, colour, u1, v1}};
    ASSERT_EQ(device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1), D3D_OK);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(ScreenVertex)), D3D_OK);
  }

  IDirect3DDevice9* device = nullptr;

 private:
  HWND window_ = nullptr;
  int width_ = 0;
};
