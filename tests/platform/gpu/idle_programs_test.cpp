// The fixed-function programs of states no draw has used for ten seconds of frames are
// deleted, a few at a time, and built again when a draw needs them: the same picture.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "graphics/gpu_test_fixture.h"

namespace {

class IdlePrograms : public GpuTest {
 protected:
  // A frame of the textured quad on the left, and of the plain one on the right when `plain`.
  void DrawFrame(IDirect3DTexture9* texture, bool plain) {
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device->SetTexture(0, texture), D3D_OK);
    DrawScreenQuad(0, 0, 32, 64, 0xFFFFFFFFu);
    if (plain) {
      ASSERT_EQ(device->SetTexture(0, nullptr), D3D_OK);
      DrawScreenQuad(32, 0, 64, 64, 0xFF3080C0u);
    }
  }
  void Present() { ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK); }
};

TEST_F(IdlePrograms, AStateUnusedForTenSecondsLosesItsProgramAndGetsItBackWhenDrawn) {
  IDirect3DTexture9* texture = MakeTexture(2, 2, {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu});
  DrawFrame(texture, true);
  const std::vector<std::uint32_t> first = Frame();
  Present();
  ASSERT_EQ(device->FixedFunctionProgramCount(), 2u);

  // Nine seconds of the textured quad alone: both programs stay.
  for (int frame = 0; frame < 540; ++frame) {
    DrawFrame(texture, false);
    Present();
  }
  EXPECT_EQ(device->FixedFunctionProgramCount(), 2u);
  // Past ten seconds the plain quad's program goes; the one in use stays.
  for (int frame = 0; frame < 120; ++frame) {
    DrawFrame(texture, false);
    Present();
  }
  EXPECT_EQ(device->FixedFunctionProgramCount(), 1u);

  DrawFrame(texture, true);
  EXPECT_EQ(Frame(), first) << "the program built again draws another picture";
  EXPECT_EQ(device->FixedFunctionProgramCount(), 2u);
  Present();
  ASSERT_EQ(device->SetTexture(0, nullptr), D3D_OK);
  texture->Release();
}

// A scene's many states go a few a frame, never all in one.
TEST_F(IdlePrograms, ManyIdleProgramsGoAFewAtATime) {
  // Seven or eight states: the plain quad under each alpha-test comparison.
  ASSERT_EQ(device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE), D3D_OK);
  for (DWORD func = D3DCMP_NEVER; func <= D3DCMP_ALWAYS; ++func) {
    ASSERT_EQ(device->SetRenderState(D3DRS_ALPHAFUNC, func), D3D_OK);
    DrawScreenQuad(0, 0, 8, 8, 0xFF3080C0u);
  }
  ASSERT_EQ(device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE), D3D_OK);
  Present();
  const std::size_t built = device->FixedFunctionProgramCount();
  ASSERT_GE(built, 7u);
  std::size_t previous = built;
  for (int frame = 0; frame < 800 && previous > 0; ++frame) {
    Present();
    const std::size_t now = device->FixedFunctionProgramCount();
    EXPECT_LE(previous - now, 2u) << "frame " << frame;
    previous = now;
  }
  EXPECT_EQ(previous, 0u);
}

}  // namespace
