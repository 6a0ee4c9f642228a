// The device of GpuTest with the text engine running, the log in a scratch folder, the
// states 2D drawing uses, and small golden pictures compared pixel for pixel.
#pragma once

#include <cstdlib>
#include <string>

#include "core/log.h"
#include "core/scratch_folder.h"
#include "gpu_test_fixture.h"
#include "graphics/d3d_font.h"
#include "graphics/gdiplus.h"
#include "platform/debug_output.h"
#include "platform/image/png_file.h"

class GraphicsTest : public GpuTest {
 protected:
  void SetUp() override {
    platform::SetDebugOutputEnabled(false);
    log_path_ = folder_.File("Vostrel.log");
    SetLogPath(log_path_.c_str());
    CreateLogFile();
    g_LogEnabled = 1;
    GpuTest::SetUp();
    GDIPLUS::Initialize();
    Set2DStates();
  }

  void TearDown() override {
    GpuTest::TearDown();  // releases every font, plane, effect and texture with the device
    GDIPLUS::Shutdown();
    SetLogPath("");
    ResetLogFirstWrite();
    platform::SetDebugOutputEnabled(true);
  }

  // A back buffer of another size (the hidden window keeps its own).
  void ResizeBackBuffer(UINT width, UINT height) {
    D3DPRESENT_PARAMETERS params = g_d3dApp->Parameters();
    params.BackBufferWidth = width;
    params.BackBufferHeight = height;
    ASSERT_EQ(g_d3dApp->Reset(&params), S_OK);
    Set2DStates();
  }

  // What the frame tick's overlays use, with the vertex alpha applied to textures and no
  // culling (mirrored planes turn their triangles round).
  void Set2DStates() {
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
  }

  std::string LogText() const { return ScratchFolder::Read(log_path_); }
  void ClearLog() { ScratchFolder::Write(log_path_, ""); }

  // The frame's rectangle [x, x + w) x [y, y + h).
  std::vector<std::uint32_t> Region(int x, int y, int w, int h) {
    auto frame = Frame();
    int fw = static_cast<int>(g_d3dApp->Parameters().BackBufferWidth);
    std::vector<std::uint32_t> out;
    for (int r = y; r < y + h; ++r)
      for (int c = x; c < x + w; ++c) out.push_back(frame[static_cast<std::size_t>(r) * fw + c]);
    return out;
  }

  // Compares the whole frame with tests/graphics/golden/NAME.png. VOSTREL_UPDATE_GOLDEN=1
  // writes the picture instead (regenerate only on purpose, and look at it).
  void ExpectGolden(const std::string& name) {
    int w = static_cast<int>(g_d3dApp->Parameters().BackBufferWidth);
    int h = static_cast<int>(g_d3dApp->Parameters().BackBufferHeight);
    auto frame = Region(0, 0, w, h);
    std::string path = std::string(VOSTREL_SOURCE_DIR) + "/tests/graphics/golden/" + name + ".png";
    if (const char* update = std::getenv("VOSTREL_UPDATE_GOLDEN"); update && *update == '1') {
      ASSERT_TRUE(platform::WritePngFile(path, w, h, frame.data()));
      return;
    }
    int gw = 0, gh = 0;
    std::vector<std::uint32_t> golden;
    ASSERT_TRUE(platform::ReadPngFile(path, &gw, &gh, &golden)) << path;
    ASSERT_EQ(gw, w);
    ASSERT_EQ(gh, h);
    int differing = 0;
    for (std::size_t i = 0; i < golden.size(); ++i) differing += golden[i] != frame[i];
    EXPECT_EQ(differing, 0) << name;
    if (differing)
      platform::WritePngFile(std::string(VOSTREL_BINARY_DIR) + "/" + name + ".actual.png", w, h, frame.data());
  }

  ScratchFolder folder_;
  std::string log_path_;
};
