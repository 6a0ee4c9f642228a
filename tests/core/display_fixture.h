// A program folder and user folders of their own (core/files/files_fixture.h) with the
// graphics device on a small offscreen back buffer, read back before Present.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "core/files/files_fixture.h"
#include "core/globals.h"
#include "core/view.h"
#include "graphics/d3d_application.h"
#include "platform/messages.h"
#include "platform/video/window.h"

class DisplayFixture : public FilesFixture {
 protected:
  static constexpr int kWidth = 64;
  static constexpr int kHeight = 64;

  void TearDown() override {
    UpdateView(kReferenceWidth, kReferenceHeight);
    delete g_d3dApp;
    g_d3dApp = nullptr;
    if (window_) {
      DestroyWindow(window_);
      platform::ShutdownVideo();
    }
    FilesFixture::TearDown();
  }

  void StartDevice(int width = kWidth, int height = kHeight) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ASSERT_TRUE(platform::InitVideo());
    window_ = platform::CreateNativeWindow("display test", width, height, DefWindowProcA, true);
    ASSERT_NE(window_, nullptr);
    ASSERT_TRUE(D3D_CreateApplication());
    g_presentParams = D3DPRESENT_PARAMETERS{};
    g_presentParams.BackBufferWidth = static_cast<UINT>(width);
    g_presentParams.BackBufferHeight = static_cast<UINT>(height);
    g_presentParams.BackBufferFormat = D3DFMT_A8R8G8B8;
    g_presentParams.hDeviceWindow = window_;
    ASSERT_EQ(g_d3dApp->SetDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL), S_OK);
    UpdateView(width, height);
  }

  // The render target, top row first.
  std::vector<std::uint32_t> Frame() {
    std::vector<std::uint32_t> pixels;
    int w = 0, h = 0;
    EXPECT_TRUE(g_d3dApp->device->ReadRenderTarget(pixels, &w, &h));
    return pixels;
  }

 private:
  HWND window_ = nullptr;
};
