// Articulated projects in a program folder plus the graphics device on a small offscreen back
// buffer, with golden-image comparison (VOSTREL_UPDATE_GOLDEN=1 rewrites the images).
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "articulated_fixture.h"
#include "core/globals.h"
#include "graphics/articulated/draw_context.h"
#include "graphics/d3d_application.h"
#include "platform/image/png_file.h"
#include "platform/messages.h"
#include "platform/video/window.h"

// Builds the window, the Direct3D application and the device in that order on top of the project
// folder, so a test can draw real models and read the picture back. A test gets a model from Demo,
// draws it through the shared device, and then calls Frame or ExpectGolden, which read the current
// render target. TearDown undoes the setup in reverse and also copes with a SetUp that stopped
// halfway.
class ArticulatedDrawFixture : public ArticulatedFixture {
 protected:
  static constexpr int kWidth = 128;
  static constexpr int kHeight = 96;

  void SetUp() override {
    ArticulatedFixture::SetUp();
    // SDL reads the driver choice when video starts, so this must come before InitVideo.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ASSERT_TRUE(platform::InitVideo());
    window_ = platform::CreateNativeWindow("articulated test", kWidth, kHeight, DefWindowProcA, true);
    ASSERT_NE(window_, nullptr);
    ASSERT_TRUE(D3D_CreateApplication());
    // The parameters are global, so clearing them first keeps fields set by an earlier test out of
    // this device.
    g_presentParams = D3DPRESENT_PARAMETERS{};
    g_presentParams.BackBufferWidth = kWidth;
    g_presentParams.BackBufferHeight = kHeight;
    g_presentParams.BackBufferFormat = D3DFMT_A8R8G8B8;
    g_presentParams.hDeviceWindow = window_;
    ASSERT_EQ(g_d3dApp->SetDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL), S_OK);
    device = g_d3dApp->device;
    // What an owner sets up for its models: opacity from the vertex colours, a clear frame.
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF204060u, 1.0f, 0);
  }

  // Models go first, then the purge of expired shared data, while the device still exists; the
  // window must outlive the device that presents to it.
  void TearDown() override {
    models_.clear();
    articulated::shared::PurgeExpired();
    delete g_d3dApp;
    g_d3dApp = nullptr;
    if (window_) DestroyWindow(window_);
    platform::ShutdownVideo();
    ArticulatedFixture::TearDown();
  }

  // The demo figure standing at the centre of the view, drawn one model pixel per screen pixel
  // under identity camera matrices.
  std::shared_ptr<articulated::CArticulated> Demo(const char* animation, int frame, int fps = 30) {
    PutDemo();
    auto model = Make("demo");
    EXPECT_TRUE(model);
    if (!model) return model;
    // The half frame puts the time in the middle of the wanted frame, away from rounding at its
    // edges: frame 10 at 30 fps is 10.5 / 30 = 0.35 s.
    model->SetAnimation(model->ResolveAnimation(animation), false, (frame + 0.5) / fps);
    // Identity matrices leave a view 2 units wide, so 16 pixels of 128 are 2 * 16 / 128 = 0.25
    // units; vertically 16 of 96 give 0.333.
    model->transform.referenceSizeX = 2.0f * 16 / kWidth;
    model->transform.referenceSizeY = 2.0f * 16 / kHeight;
    model->SetPosition(0, 0, 0.5f);
    models_.push_back(model);
    return model;
  }

  std::vector<std::uint32_t> Frame() {
    std::vector<std::uint32_t> pixels;
    int w = 0, h = 0;
    EXPECT_TRUE(device->ReadRenderTarget(pixels, &w, &h));
    return pixels;
  }

  // The comparison is exact, without tolerance: one differing pixel fails the test and saves this
  // run's picture in the build folder. In update mode the image is written and nothing is
  // compared. A failed ASSERT leaves only this helper, so the calling test goes on.
  void ExpectGolden(const std::string& name) {
    const std::vector<std::uint32_t> pixels = Frame();
    const std::string file = std::string(VOSTREL_SOURCE_DIR) + "/tests/graphics/articulated/golden/" + name;
    if (const char* update = std::getenv("VOSTREL_UPDATE_GOLDEN"); update && *update == '1') {
      ASSERT_TRUE(platform::WritePngFile(file, kWidth, kHeight, pixels.data()));
      return;
    }
    int w = 0, h = 0;
    std::vector<std::uint32_t> golden;
    ASSERT_TRUE(platform::ReadPngFile(file, &w, &h, &golden)) << file;
    ASSERT_EQ(w, kWidth);
    ASSERT_EQ(h, kHeight);
    int differing = 0;
    for (std::size_t i = 0; i < golden.size(); ++i) differing += golden[i] != pixels[i];
    const std::string actual = std::string(VOSTREL_BINARY_DIR) + "/articulated-actual-" + name;
    if (differing) platform::WritePngFile(actual, kWidth, kHeight, pixels.data());
    EXPECT_EQ(differing, 0) << name << " differs; this run's picture: " << actual;
  }

  // Borrowed from g_d3dApp and valid until TearDown deletes the application; tests must not
  // release it.
  IDirect3DDevice9* device = nullptr;

 private:
  HWND window_ = nullptr;
  std::vector<std::shared_ptr<articulated::CArticulated>> models_;
};
