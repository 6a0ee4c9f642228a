// Sprite files with real pictures in a scratch program folder, drawn by the graphics device on
// a small offscreen back buffer with the states a frame sets before its sprites.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "core/files/files_fixture.h"
#include "core/globals.h"
#include "graphics/d3d_application.h"
#include "graphics/d3d_camera.h"
#include "graphics/golden_image.h"
#include "graphics/sprite/sprite.h"
#include "graphics/sprite/sprite_file.h"
#include "platform/image/png_file.h"
#include "platform/messages.h"
#include "platform/video/window.h"

// The device work sits in Open rather than in SetUp, because each test picks its own back buffer
// size; a test calls Open before it uses device, SetCamera, Frame or Pixel.
class SpriteDrawFixture : public FilesFixture {
 protected:
  void Open(int width, int height) {
    width_ = width;
    height_ = height;
    // SDL reads the driver name when video starts, so the variable is set before InitVideo; the
    // offscreen driver needs no display.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ASSERT_TRUE(platform::InitVideo());
    window_ = platform::CreateNativeWindow("sprite test", width, height, DefWindowProcA, true);
    ASSERT_NE(window_, nullptr);
    ASSERT_TRUE(D3D_CreateApplication());
    g_presentParams = D3DPRESENT_PARAMETERS{};
    g_presentParams.BackBufferWidth = width;
    g_presentParams.BackBufferHeight = height;
    g_presentParams.BackBufferFormat = D3DFMT_A8R8G8B8;
    g_presentParams.hDeviceWindow = window_;
    ASSERT_EQ(g_d3dApp->SetDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL), S_OK);
    // Borrowed from g_d3dApp, which keeps ownership, so the pointer ends with the application in
    // TearDown.
    device = g_d3dApp->device;
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    // Mid grey leaves room to see a blend go either way: adding pure red gives 0xFF8080, while
    // multiplying by one minus red gives 0x008080.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF808080u, 1.0f, 0);
    const D3DVIEWPORT9 viewport{0, 0, static_cast<DWORD>(width), static_cast<DWORD>(height), 0.0f, 1.0f};
    D3D_SetViewport(&viewport);
  }

  void TearDown() override {
    // Teardown runs from the dependents down: sprites first, then the application with its device,
    // then the window and video. The loop walks a snapshot, since deleting a sprite takes it off
    // the live list.
    for (ISprite* s : SpriteSnapshot()) delete s;
    delete g_d3dApp;
    g_d3dApp = nullptr;
    if (window_) DestroyWindow(window_);
    platform::ShutdownVideo();
    FilesFixture::TearDown();
  }

  // A 16 x 16 picture of four quadrants: red, green / blue, white at half opacity.
  void PutQuadrantPicture(const std::string& name) {
    std::vector<std::uint32_t> pixels(256);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x)
        pixels[y * 16 + x] = y < 8 ? (x < 8 ? 0xFFFF0000u : 0xFF00FF00u) : (x < 8 ? 0xFF0000FFu : 0x80FFFFFFu);
    std::filesystem::create_directories(Game() + "/sprite");
    ASSERT_TRUE(platform::WritePngFile(Game() + "/sprite/" + name, 16, 16, pixels.data()));
  }

  // A camera at (0, 0, -10) looking at the origin.
  void SetCamera() {
    const D3DXVECTOR3 eye(0, 0, -10), at(0, 0, 0), up(0, 1, 0);
    D3D_SetView(&eye, &at, &up);
    // At the origin, 10 units from the eye, this field of view shows 2 x 10 x tan(22.5 degrees),
    // about 8.3 units, from top to bottom.
    D3D_SetProjection(D3DX_PI / 4, static_cast<float>(width_) / height_, 1.0f, 100.0f);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    device->SetTransform(D3DTS_WORLD, &identity);
    D3D_UpdateTransforms();
  }

  std::vector<std::uint32_t> Frame() {
    std::vector<std::uint32_t> pixels;
    int w = 0, h = 0;
    EXPECT_TRUE(device->ReadRenderTarget(pixels, &w, &h));
    return pixels;
  }
  // Reads the whole target back on each call, so compare many pixels through one Frame. In a frame
  // 64 wide, (2, 18) is element 18 x 64 + 2 = 1154.
  std::uint32_t Pixel(int x, int y) { return Frame().at(static_cast<std::size_t>(y) * width_ + x); }
  void ExpectGolden(const std::string& name) {
    ExpectGoldenImage(Frame(), width_, height_, "tests/graphics/sprite/golden", name);
  }

  static std::string Bytes(const SpriteFileContents& c) {
    std::vector<std::uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(WriteSpriteFile(c, &bytes, &error)) << error;
    // Built from the range, so zero bytes inside the file are kept.
    return std::string(bytes.begin(), bytes.end());
  }

  IDirect3DDevice9* device = nullptr;
  int width_ = 0, height_ = 0;

 private:
  HWND window_ = nullptr;
};
