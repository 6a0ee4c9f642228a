// The fixed-function programs of states no draw has used for ten seconds of frames are
// deleted, a few at a time, and built again when a draw needs them: the same picture.
#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "graphics/gpu_test_fixture.h"
#include "platform/gpu/drawing_scenes.h"
#include "platform/gpu/gl_draw_count.h"

namespace {

class IdlePrograms : public GpuTest {
 protected:
  // No scene named: an earlier test's frame loop may have left its scenes behind.
  void SetUp() override {
    GpuTest::SetUp();
    platform::gpu::SetDrawingScene({}, false);
  }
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

// The scene on top keeps the programs it draws with: the frame loop names the scene of each
// frame, and whether it has just come (pushed, or uncovered).
class ScenePrograms : public IdlePrograms {
 protected:
  enum Kind { kTextured, kPlain, kAlphaTested };
  void SetUp() override {
    IdlePrograms::SetUp();
    texture_ = MakeTexture(2, 2, {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu});
  }
  void TearDown() override {
    platform::gpu::SetDrawingScene({}, false);
    if (texture_) texture_->Release();
    IdlePrograms::TearDown();
  }
  void Draw(Kind kind, DWORD alpha_func = D3DCMP_GREATER) {
    ASSERT_EQ(device->SetTexture(0, kind == kTextured ? texture_ : nullptr), D3D_OK);
    ASSERT_EQ(device->SetRenderState(D3DRS_ALPHATESTENABLE, kind == kAlphaTested), D3D_OK);
    ASSERT_EQ(device->SetRenderState(D3DRS_ALPHAFUNC, kind == kAlphaTested ? alpha_func : D3DCMP_ALWAYS), D3D_OK);
    DrawScreenQuad(0, 0, 16, 16, 0xFF3080C0u);
  }
  // `frames` presented frames of this scene, each drawing `kinds`.
  void Frames(int frames, const char* scene, bool arrived, const std::vector<Kind>& kinds) {
    for (int frame = 0; frame < frames; ++frame) {
      platform::gpu::SetDrawingScene(scene, arrived && frame == 0);
      for (Kind kind : kinds) Draw(kind);
      Present();
    }
  }
  IDirect3DTexture9* texture_ = nullptr;
};

// A state a scene draws only now and then keeps its program while the scene stays on top, for
// longer than the idle time too. Covered by another scene for that long, the scene loses it,
// and gets it back early in its first picture when it comes back: the draw that needs it
// later builds nothing, and draws the same picture.
TEST_F(ScenePrograms, AProgramStaysWhileItsSceneIsOnTopAndIsBuiltAheadWhenTheSceneComesBack) {
  const std::uint64_t again = platform::gpu::g_ffProgramsBuiltAgain;
  const std::uint64_t in_scene = platform::gpu::g_ffProgramsBuiltAgainInScene;
  // The field's first picture (its first half second) is textured; then one plain draw over it.
  Frames(70, "Field", true, {kTextured});
  platform::gpu::SetDrawingScene("Field", false);
  Draw(kTextured);
  Draw(kPlain);
  const std::vector<std::uint32_t> plain = Frame();
  Present();
  ASSERT_EQ(device->FixedFunctionProgramCount(), 2u);
  Frames(720, "Field", false, {kTextured});
  EXPECT_EQ(device->FixedFunctionProgramCount(), 2u) << "a pause inside the scene took its program";
  EXPECT_EQ(platform::gpu::g_ffProgramsBuiltAgain, again);
  Frames(720, "Menu", true, {kTextured});
  EXPECT_EQ(device->FixedFunctionProgramCount(), 1u) << "the covered scene kept a program it did not draw";
  // Uncovered, the field's first frame builds nothing; the next builds its plain program.
  const std::uint64_t built = platform::gpu::g_glProgramsBuilt;
  Frames(1, "Field", true, {kTextured});
  EXPECT_EQ(platform::gpu::g_glProgramsBuilt, built);
  Frames(1, "Field", false, {kTextured});
  EXPECT_EQ(device->FixedFunctionProgramCount(), 2u);
  EXPECT_EQ(platform::gpu::g_ffProgramsBuiltAgain, again + 1);
  // Past its first picture, the plain draw builds nothing.
  Frames(60, "Field", false, {kTextured});
  platform::gpu::SetDrawingScene("Field", false);
  Draw(kTextured);
  Draw(kPlain);
  EXPECT_EQ(Frame(), plain);
  Present();
  EXPECT_EQ(platform::gpu::g_glProgramsBuilt, built + 1);
  EXPECT_EQ(platform::gpu::g_ffProgramsBuiltAgainInScene, in_scene);
}

// The first few programs of a scene's first picture stay when it is gone: the scene coming
// back draws its first frame with nothing built. The others go: a picture with dozens of
// states (a spell's) would hold them for good.
TEST_F(ScenePrograms, AReturningSceneFindsTheFirstFewProgramsOfItsFirstPicture) {
  Frames(70, "Title", true, {kTextured, kPlain});
  platform::gpu::SetDrawingScene("Title", false);
  Draw(kAlphaTested);
  Present();
  ASSERT_EQ(device->FixedFunctionProgramCount(), 3u);
  // Fifteen seconds of another scene drawing one of the title's states.
  Frames(900, "Game", true, {kTextured});
  EXPECT_EQ(device->FixedFunctionProgramCount(), 2u) << "the title's first picture lost a program, or kept a later one";
  const std::uint64_t built = platform::gpu::g_glProgramsBuilt;
  Frames(1, "Title", true, {kTextured, kPlain});
  EXPECT_EQ(platform::gpu::g_glProgramsBuilt, built) << "the title's first frame built a program";

  // A first picture of eight states keeps three of them.
  platform::gpu::SetDrawingScene("Spell", true);
  for (DWORD func = D3DCMP_NEVER; func <= D3DCMP_ALWAYS; ++func) Draw(kAlphaTested, func);
  Present();
  Frames(900, "Game", true, {kTextured});
  EXPECT_EQ(device->FixedFunctionProgramCount(), 2u + 3u);
}

}  // namespace
