// Drawing ahead: a device that keeps the journal of draw states draws, at a frame that left
// room, the states an earlier run met next; the real draw later builds nothing (it takes the
// program built ahead) and the picture is the one drawn without drawing ahead, the device's
// state being put back around it; the targets it drew into hold up no reset.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "graphics/gpu_test_fixture.h"
#include "platform/gpu/d3dx_effect.h"
#include "platform/gpu/draw_state_warmer.h"
#include "platform/gpu/draw_state_journal.h"
#include "platform/gpu/gl_backend.h"
#include "platform/gpu/gl_draw_count.h"
#include "platform/gpu/gl_program_cache.h"
#include "platform/gpu/private_cache_and_log.h"

namespace {

namespace gpu = platform::gpu;

// An effect that draws its quad in a colour of its own, reading a texture.
const char kAheadEffect[] = R"(
@sampler Image 0
@technique plain
@pass
@vertex screen
@fragment
in vec2 v_tex0;
uniform sampler2D Image;
out vec4 o_colour;
void main() { o_colour = vec4(0.25, 0.5, 0.75, 1.0) + 0.0 * texture(Image, v_tex0); }
)";

// The frames' wall clock: each reading a frame later by `g_frame_seconds` (a frame is read
// once, at its end), whatever the machine's load.
double g_now = 0, g_frame_seconds = 0.005;
double FrameClock() { return g_now += g_frame_seconds; }

class DrawAhead : public GpuTest {
 protected:
  void SetUp() override {
    gpu::KeepDrawStateJournal(true);
    g_frame_seconds = 0.005;
    gpu::SetDrawAheadWallClock(FrameClock);
    GpuTest::SetUp();
  }
  void TearDown() override {
    GpuTest::TearDown();
    gpu::SetDrawAheadWallClock(nullptr);
    gpu::KeepDrawStateJournal(false);
    gpu::SetDrawStateSeed({});
    gpu::SetDrawEveryStateAhead({});
  }
  // A new device, as in the next run: it reads the journal the last one wrote at its end.
  void NextRun() {
    GpuTest::TearDown();
    GpuTest::SetUp();
  }
  void Present() { ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK); }

  // The scene's states: a plain quad; a textured, blended one; one under an alpha test; and
  // one under the effect.
  void DrawPlain() {
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device->SetTexture(0, nullptr), D3D_OK);
    DrawScreenQuad(0, 0, 16, 16, 0xFF3080C0u);
  }
  void SetBlended() {
    ASSERT_EQ(device->SetTexture(0, texture_), D3D_OK);
    ASSERT_EQ(device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE), D3D_OK);
    ASSERT_EQ(device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA), D3D_OK);
    ASSERT_EQ(device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA), D3D_OK);
  }
  void DrawTested() {
    ASSERT_EQ(device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE), D3D_OK);
    ASSERT_EQ(device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER), D3D_OK);
    DrawScreenQuad(32, 32, 64, 64, 0x80FFFFFFu);
    ASSERT_EQ(device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE), D3D_OK);
  }
  void DrawEffect() {
    ID3DXEffect* effect = nullptr;
    ASSERT_EQ(D3DXCreateEffect(device, kAheadEffect, sizeof kAheadEffect - 1, nullptr, nullptr, 0, nullptr, &effect, nullptr),
              D3D_OK);
    UINT passes = 0;
    ASSERT_EQ(device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE), D3D_OK);
    ASSERT_EQ(effect->Begin(&passes, 0), D3D_OK);
    ASSERT_EQ(effect->BeginPass(0), D3D_OK);
    DrawScreenQuad(0, 40, 24, 64, 0xFFFFFFFFu);
    effect->EndPass();
    effect->End();
    effect->Release();
    ASSERT_EQ(device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE), D3D_OK);
  }

  // Three quiet frames, each drawing at least one state ahead; then the counts the frame that
  // matters is measured against.
  void QuietFrames() {
    for (int quiet = 0; quiet < quiet_frames_; ++quiet) Present();
    quiet_frame_draws_ = gpu::g_glDrawsOfPresentedFrame;
    programs_before_ = device->FixedFunctionProgramCount();
    built_before_ = gpu::g_glProgramsBuilt;
  }

  // The frames of both runs: the first two meet the plain and the blended states; three
  // quiet ones show nothing new (drawing ahead may take them); the last draws with the
  // blended state as the second left it, then under the alpha test and the effect (without
  // blending).
  std::vector<std::uint32_t> PlayFrames() {
    texture_ = MakeTexture(2, 2, {0x80FF0000u, 0xFF00FF00u, 0xFF0000FFu, 0x40FFFFFFu});
    DrawPlain();
    Present();
    DrawPlain();
    SetBlended();
    DrawScreenQuad(16, 0, 48, 32, 0xFFFFFFFFu);
    Present();
    QuietFrames();
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0), D3D_OK);
    DrawScreenQuad(16, 0, 48, 32, 0xFFFFFFFFu);
    DrawTested();
    DrawEffect();
    std::vector<std::uint32_t> frame = Frame();
    built_after_ = gpu::g_glProgramsBuilt;
    Present();
    EXPECT_EQ(device->SetTexture(0, nullptr), D3D_OK);
    texture_->Release();
    return frame;
  }

  // Frames of a menu: a first frame that draws three small pictures of one kind each on its
  // own (a picture's first draw uploads it, which no batch joins), three quiet frames, then
  // the three drawn one after another, which the device joins into one batch under the
  // program with slots.
  std::vector<std::uint32_t> PlayBatchFrames() {
    IDirect3DTexture9* pictures[3] = {MakeTexture(2, 2, {0xFFFF0000u, 0xFFFF0000u, 0xFFFF0000u, 0xFFFF0000u}),
                                      MakeTexture(2, 2, {0xFF00FF00u, 0xFF00FF00u, 0xFF00FF00u, 0xFF00FF00u}),
                                      MakeTexture(2, 2, {0xFF0000FFu, 0xFF0000FFu, 0xFF0000FFu, 0xFF0000FFu})};
    DrawPlain();
    for (IDirect3DTexture9* t : pictures) {
      EXPECT_EQ(device->SetTexture(0, t), D3D_OK);
      DrawScreenQuad(0, 0, 8, 8, 0xFFFFFFFFu);
    }
    Present();
    QuietFrames();
    DrawPlain();
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(device->SetTexture(0, pictures[k]), D3D_OK);
      DrawScreenQuad(8.0f * k, 0, 8.0f * k + 8, 8, 0xFFFFFFFFu);
    }
    std::vector<std::uint32_t> frame = Frame();
    built_after_ = gpu::g_glProgramsBuilt;
    Present();
    draws_ = gpu::g_glDrawsOfPresentedFrame;
    EXPECT_EQ(device->SetTexture(0, nullptr), D3D_OK);
    for (IDirect3DTexture9* t : pictures) t->Release();
    return frame;
  }

  // A player's first run with the journal `seed` (written for `driver`) handed in by the game:
  // the device of this run ends, the cache (programs and journal) goes, the next starts.
  void FirstRunWithSeed(gpu::DrawStateList seed, const std::string& driver) {
    GpuTest::TearDown();
    std::filesystem::remove_all(home_.CacheFolder());
    gpu::SetDrawStateSeed(gpu::EncodeDrawStates(driver, seed));
    GpuTest::SetUp();
  }
  // The journal this run's device wrote at its end (after NextRun or TearDown).
  gpu::DrawStateList Written() {
    std::vector<char> bytes;
    EXPECT_TRUE(gpu::ReadCacheFile(gpu::ProgramCacheFolder() + "draw-states", &bytes));
    gpu::DrawStateList list;
    std::string why;
    EXPECT_TRUE(gpu::DecodeDrawStates(bytes, "", &list, &why, true)) << why;
    return list;
  }
  std::string LogText() const { return home_.LogText(); }
  std::string CacheFolder() const { return home_.CacheFolder(); }

  int quiet_frames_ = 3;
  IDirect3DTexture9* texture_ = nullptr;
  std::uint64_t quiet_frame_draws_ = 0, built_before_ = 0, built_after_ = 0, draws_ = 0;
  std::size_t programs_before_ = 0;

 private:
  PrivateCacheAndLog home_;
};

TEST_F(DrawAhead, TheNextStatesOfTheLastRunAreBuiltAheadAndDrawTheSamePicture) {
  const std::vector<std::uint32_t> first = PlayFrames();
  EXPECT_EQ(programs_before_, 2u) << "the first run built the plain and blended states' programs only";
  EXPECT_GT(built_after_, built_before_) << "the first run built the alpha test's program and the effect's";

  NextRun();
  const std::vector<std::uint32_t> second = PlayFrames();
  EXPECT_EQ(programs_before_, 3u) << "the alpha test's program was built at a quiet frame";
  EXPECT_EQ(built_after_, built_before_) << "the real draws took the programs built ahead";
  EXPECT_EQ(quiet_frame_draws_, 0u) << "draws made ahead count in no frame";
  EXPECT_EQ(second, first);
  EXPECT_EQ(second[static_cast<std::size_t>(50) * kWidth + 8], 0xFF4080BFu) << "the effect's colour";
  // What drawing ahead drew into holds up no reset (a mode switch).
  D3DPRESENT_PARAMETERS p = device->PresentParameters();
  EXPECT_EQ(device->Reset(&p), D3D_OK);
}

}  // namespace

namespace {

TEST_F(DrawAhead, ABatchOfSeveralPicturesIsBuiltAheadUnderItsProgramWithSlots) {
  const std::vector<std::uint32_t> first = PlayBatchFrames();
  ASSERT_EQ(draws_, 2u) << "the clear's quad and one batch of the three pictures";
  EXPECT_GT(built_after_, built_before_) << "the first run built the program with slots at the batch's draw";
  const std::size_t first_programs = programs_before_;

  NextRun();
  const std::vector<std::uint32_t> second = PlayBatchFrames();
  EXPECT_EQ(draws_, 2u);
  EXPECT_GT(programs_before_, first_programs) << "the program with slots was built at a quiet frame";
  EXPECT_EQ(built_after_, built_before_) << "the batch took the program built ahead";
  EXPECT_EQ(quiet_frame_draws_, 0u) << "draws made ahead count in no frame";
  EXPECT_EQ(second, first);
  EXPECT_EQ(second[4], 0xFFFF0000u);
  EXPECT_EQ(second[12], 0xFF00FF00u);
  EXPECT_EQ(second[20], 0xFF0000FFu);
}

}  // namespace

namespace {

// The quiet frames of a scene whose fill takes most of a 60th of a second (13 ms as shown,
// though the main thread's own work is small) leave no room: nothing is drawn ahead there, and
// the states are built at their first draw, drawing the same picture. Quick frames draw ahead.
TEST_F(DrawAhead, FramesWhoseFillTookMostOfASixtiethDrawNothingAhead) {
  const std::vector<std::uint32_t> first = PlayFrames();
  struct Case {
    double frame_seconds;
    bool ahead;
  };
  for (const Case& c : {Case{0.013, false}, Case{0.010, true}}) {
    SCOPED_TRACE(c.frame_seconds);
    NextRun();
    g_frame_seconds = c.frame_seconds;
    const std::vector<std::uint32_t> again = PlayFrames();
    EXPECT_EQ(programs_before_, c.ahead ? 3u : 2u) << "the alpha test's program built at a quiet frame";
    EXPECT_EQ(built_after_ == built_before_, c.ahead) << "the real draws took programs built ahead";
    EXPECT_EQ(again, first);
  }
}

}  // namespace

namespace {

// A player's first run has no journal and no programs of its own: it draws ahead from the
// journal the game hands in (made on another driver, as the build's is), compiling the effect's
// programs one a frame before it makes the effect, so that the real draws build nothing and
// draw the same picture. An effect of that journal that does not build is logged and dropped:
// the scene's own effect still draws.
TEST_F(DrawAhead, AFirstRunDrawsAheadFromTheGamesJournalAndAnEffectThatDoesNotBuildIsLogged) {
  const std::vector<std::uint32_t> first = PlayFrames();
  NextRun();
  const gpu::DrawStateList journal = Written();
  ASSERT_EQ(journal.effects.size(), 1u);

  // Quiet frames for the alpha test's state, the effect's program, the effect and its state.
  quiet_frames_ = 6;
  FirstRunWithSeed(journal, "another vendor\nanother renderer\n3.3 another driver");
  const std::vector<std::uint32_t> seeded = PlayFrames();
  EXPECT_EQ(programs_before_, 3u) << "the alpha test's program was built at a quiet frame";
  EXPECT_EQ(built_after_, built_before_) << "the real draws took the programs built ahead";
  EXPECT_EQ(seeded, first);

  // The same journal with the effect's text changed so that it does not compile.
  gpu::DrawStateList broken;
  const std::string bad = std::string(kAheadEffect) + "void main() {}\n";
  const std::uint64_t bad_id = gpu::EffectTextId(bad);
  broken.effects[bad_id] = bad;
  for (gpu::DrawStateWords state : journal.states) {
    if (state[0] || state[1]) state[0] = static_cast<std::uint32_t>(bad_id), state[1] = static_cast<std::uint32_t>(bad_id >> 32);
    broken.states.push_back(state);
  }
  FirstRunWithSeed(broken, "another driver");
  const std::vector<std::uint32_t> again = PlayFrames();
  EXPECT_NE(LogText().find("draw states: an effect to draw ahead does not build"), std::string::npos) << LogText();
  EXPECT_EQ(again, first) << "the scene's own effect draws";
}

}  // namespace

namespace {

// Where no frame leaves room (every one 13 ms as shown), a state is still drawn ahead after
// some frames without room: the real draws build nothing and draw the same picture.
TEST_F(DrawAhead, FramesThatNeverLeaveRoomStillDrawAStateAheadAfterAWhile) {
  const std::vector<std::uint32_t> first = PlayFrames();
  NextRun();
  g_frame_seconds = 0.013;
  quiet_frames_ = gpu::DrawStateWarmer::kStarvedFrames + 2;
  const std::vector<std::uint32_t> again = PlayFrames();
  EXPECT_EQ(programs_before_, 3u) << "the alpha test's program built at a quiet frame";
  EXPECT_EQ(again, first);
}

}  // namespace

namespace {

// The processes that draw ahead for a player's first run, played here one after another: each
// draws its share of the journal (every state of it, at once) on a device of its own and keeps
// no journal; between them they leave every program in the program cache, so that the game's
// first run that follows compiles none and draws the same picture. Without them, it compiles.
TEST_F(DrawAhead, ProcessesDrawingAheadLeaveTheFirstRunNoProgramToCompile) {
  const std::vector<std::uint32_t> first = PlayFrames();
  NextRun();
  const std::vector<char> journal = gpu::EncodeDrawStates("", Written());
  for (const int shares : {0, 1, 2}) {
    SCOPED_TRACE(shares);
    GpuTest::TearDown();
    std::filesystem::remove_all(CacheFolder());
    for (int share = 0; share < shares; ++share) {
      gpu::SetDrawEveryStateAhead(journal, share, shares);
      GpuTest::SetUp();
      const gpu::DrawStateWarmer& warmer = gpu::GpuAccess::Backend(device)->warmer;
      for (int frame = 0; frame < 50 && !warmer.AllDrawnAhead(); ++frame) Present();
      EXPECT_TRUE(warmer.AllDrawnAhead());
      GpuTest::TearDown();
      EXPECT_FALSE(std::filesystem::exists(gpu::ProgramCacheFolder() + "draw-states")) << "it keeps no journal";
    }
    gpu::SetDrawEveryStateAhead({});
    gpu::SetDrawStateSeed(journal);
    GpuTest::SetUp();
    const std::uint64_t compiled = gpu::g_glProgramsCompiled;
    EXPECT_EQ(PlayFrames(), first);
    EXPECT_EQ(gpu::g_glProgramsCompiled == compiled, shares > 0)
        << gpu::g_glProgramsCompiled - compiled << " programs compiled from source by the first run";
  }
}

}  // namespace
