// A program folder and user folders of their own (core/files/files_fixture.h) with the
// graphics device on a small offscreen back buffer, read back before Present.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "core/files/files_fixture.h"
#include "core/view.h"
#include "graphics/gpu_test_fixture.h"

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
    window_ = StartOffscreenDevice(width, height, "display test");
    ASSERT_NE(window_, nullptr);
    ASSERT_TRUE(g_d3dApp && g_d3dApp->device);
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
