// The battle-framework process: its place on the stack, the swallowed first step and the
// fast-forward cap, the script-call queue stopping the frame, the cursor kind from
// requests and pointer movement, the result kept once, a frame that outlives its own
// release, and the letterbox bars of the frame.
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/audio/sound_cache.h"
#include "core/cursor.h"
#include "core/files/resource_path.h"
#include "core/input/di_application.h"
#include "core/main_window.h"
#include "core/settings.h"
#include "core/window_procedure.h"
#include "core/view.h"
#include "framework/core.h"
#include "graphics/graphics_fixture.h"
#include "platform/input/key_codes.h"

namespace {

using namespace velmora;

class FakePointer : public CursorPlatform {
 public:
  POINT PointerPosition() override { return point; }
  POINT point{100, 100};
};

class Counter : public advancer::advancable_t {
 public:
  void advance(const advancer::advance_context_t& c) override {
    ++calls;
    last = c.elapsed;
  }
  int calls = 0;
  double last = -1;
};

class CoreProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    SetResourceFolders("PellumorWorks\\Vostrel");
    saved_app_ = g_diApp;
    g_diApp = &input_;
    saved_window_ = g_mainWindow;
    saved_active_ = WindowProcState().active_window;
    g_mainWindow = reinterpret_cast<HWND>(0x1234);
    WindowProcState().active_window = g_mainWindow;
    saved_settings_ = g_Settings;
    SetCursorPlatform(&pointer_);
    saved_env_ = core_environment();
    core_environment().call_script = [this](const char* script, const char* label) {
      calls_.push_back(std::string(script) + "@" + label);
      return start_;
    };
  }
  void TearDown() override {
    core_environment() = saved_env_;
    SetCursorPlatform(nullptr);
    g_Settings = saved_settings_;
    WindowProcState().active_window = saved_active_;
    g_mainWindow = saved_window_;
    g_diApp = saved_app_;
  }
  // A core on top of the stack, switched on as the battle's script functions do.
  core_t* MakeRunningCore() {
    auto* core = new core_t(nullptr);
    BringProcessToTop(core);
    core->active = true;
    core->visible = true;
    return core;
  }

  DIApplication input_;
  DIApplication* saved_app_ = nullptr;
  HWND saved_window_ = nullptr, saved_active_ = nullptr;
  Settings saved_settings_;
  FakePointer pointer_;
  core_environment_t saved_env_;
  std::vector<std::string> calls_;
  bool start_ = true;
};

TEST_F(CoreProcess, BuiltAtTheBottomSwitchedOffAndNamedBattle) {
  CProcess other("other");
  auto* core = new core_t(nullptr);
  EXPECT_EQ(core->Name(), "battle");
  EXPECT_EQ(ProcessFromTop(ProcessCount() - 1), core);
  EXPECT_FALSE(core->active);
  EXPECT_FALSE(core->visible);
  EXPECT_EQ(core->result, -3);
  core->set_result(2);
  core->set_result(5);
  EXPECT_EQ(core->result, 2);
  EXPECT_TRUE(core->state_word & core_t::kResultRecorded);
  core->drop_ref();
  EXPECT_EQ(g_lastBattleResult, 2);
  EXPECT_EQ(FindProcess("battle"), nullptr);
}

// Releases the battle's last reference from inside the frame, as a script function ending
// the battle may; the frame must finish on a live process, which goes when it ends.
class Releaser : public advancer::advancable_t {
 public:
  explicit Releaser(core_t* core) : core_(core) {}
  void advance(const advancer::advance_context_t&) override {
    if (!core_) return;
    core_->script_calls.push({"btl", "after", nullptr});
    std::exchange(core_, nullptr)->drop_ref();
  }

 private:
  core_t* core_;
};

TEST_F(CoreProcess, ReleasedInsideItsFrameItLivesToTheFramesEndAndTakesTheSoundCacheAlong) {
  core_t* core = MakeRunningCore();
  auto releaser = std::make_shared<Releaser>(core);
  auto counter = std::make_shared<Counter>();
  core->advancables.add(releaser);
  core->advancables.add(counter);
  {
    std::lock_guard<std::recursive_mutex> lock(sound::cache_lock());
    sound::cache()[basic_string_t<char>("se001")];
  }
  start_ = false;
  core->Update(0.1);
  // The rest of the frame ran: the next advancable and the queue's second pass.
  EXPECT_EQ(counter->calls, 1);
  ASSERT_EQ(calls_.size(), 1u);
  EXPECT_NE(calls_[0].find("@after"), std::string::npos);
  EXPECT_EQ(FindProcess("battle"), nullptr);
  std::lock_guard<std::recursive_mutex> lock(sound::cache_lock());
  EXPECT_TRUE(sound::cache().empty());
}

TEST_F(CoreProcess, FirstStepSwallowedThenScaledAndFastForwardCapped) {
  core_t* core = MakeRunningCore();
  auto counter = std::make_shared<Counter>();
  core->advancables.add(counter);
  core->Update(0.1);
  EXPECT_EQ(counter->last, 0.0);
  core->Update(0.1);
  EXPECT_DOUBLE_EQ(counter->last, 0.1);
  input_.keys[DIK_LCONTROL] = 0x80;
  core->Update(0.1);
  EXPECT_DOUBLE_EQ(counter->last, 0.5);
  core->time_scale = 3.0;
  core->Update(0.1);
  EXPECT_DOUBLE_EQ(counter->last, 1.0);
  input_.keys[DIK_LCONTROL] = 0;
  g_Settings.PadEnable = 1;
  input_.padState.js.rgbButtons[2] = 0x80;
  core_environment().grid_menu_open = [] { return true; };
  core->Update(0.1);
  EXPECT_NEAR(counter->last, 0.3, 1e-12);  // a grid menu blocks the pad's fast-forward
  core_environment().grid_menu_open = saved_env_.grid_menu_open;  // the real widget list: empty
  core->Update(0.1);
  EXPECT_DOUBLE_EQ(counter->last, 1.0);
  EXPECT_EQ(core->context.flags & 0x1F, 4 | 8 | 16);  // bit 0 is back to clear after the update
  g_Settings.PadEnable = 0;  // the pad button alone no longer fast-forwards
  core->Update(0.1);
  EXPECT_NEAR(counter->last, 0.3, 1e-12);
  core->drop_ref();
}

TEST_F(CoreProcess, AStartedScriptCallStopsTheFrameAndTheNextWaits) {
  core_t* core = MakeRunningCore();
  auto counter = std::make_shared<Counter>();
  core->advancables.add(counter);
  core->script_calls.push({"btl", "win", nullptr});
  core->script_calls.push({"", "later", nullptr});
  core->Update(0.1);
  EXPECT_EQ(counter->calls, 0);
  ASSERT_EQ(calls_.size(), 1u);
  EXPECT_NE(calls_[0].find("script\\btl.scb@win"), std::string::npos) << calls_[0];
  EXPECT_NE(calls_[0].find("@win"), std::string::npos);
  EXPECT_EQ(core->script_calls.size(), 1u);
  start_ = false;  // not found: the rest of the queue empties in the same frame
  int called_back = 0;
  core->script_calls.push({"x", "y", [&] { ++called_back; }});
  core->Update(0.1);
  EXPECT_EQ(calls_.size(), 3u);
  EXPECT_EQ(called_back, 1);
  EXPECT_EQ(counter->calls, 1);
  // Not on top: nothing runs.
  CProcess above("above");
  core->script_calls.push({"z", "", nullptr});
  core->Update(0.1);
  EXPECT_EQ(calls_.size(), 3u);
  core->drop_ref();
}

// Waits for the clock before it begins; counts its steps after.
class ClockWaiter : public advancer::advancable_ex_t {
 public:
  void begin(const advancer::advance_context_t&) override { ++begun; }
  int begun = 0;
};

TEST_F(CoreProcess, NothingRunsWhilePausedInactive) {
  core_t* core = MakeRunningCore();
  auto counter = std::make_shared<Counter>();
  auto waiter = std::make_shared<ClockWaiter>();
  core->advancables.add(counter);
  core->advancables.add(waiter);
  core->time_scale = 2.0;
  WindowProcState().active_window = nullptr;
  core->script_calls.push({"btl", "a", nullptr});
  core->Update(0.1);  // the swallowed first step
  core->Update(0.1);
  EXPECT_TRUE(calls_.empty());
  EXPECT_EQ(core->context.flags & 0x1C, 0);
  // The advance pass still runs with the scaled step; what waits for the clock does not begin.
  EXPECT_EQ(counter->calls, 2);
  EXPECT_DOUBLE_EQ(counter->last, 0.2);
  EXPECT_EQ(waiter->begun, 0);
  g_Settings.PauseInactive = 0;
  core->Update(0.1);
  EXPECT_EQ(core->context.flags & 0x1C, 4);
  EXPECT_EQ(calls_.size(), 1u);
  start_ = false;
  core->Update(0.1);
  EXPECT_EQ(waiter->begun, 1);
  core->drop_ref();
}

TEST_F(CoreProcess, CursorKindFromRequestsAndPointerMovement) {
  core_t* core = MakeRunningCore();
  core->reset_mouse_moved();
  core->Update(0.1);
  EXPECT_EQ(core->last_cursor_kind(), 0);
  pointer_.point = {2000, 100};  // outside the view: not a move
  core->Update(0.1);
  EXPECT_EQ(core->last_cursor_kind(), 0);
  pointer_.point = {101, 100};
  core->Update(0.1);
  EXPECT_EQ(core->last_cursor_kind(), 1);
  {
    auto request = core->push_cursor(2);
    auto newer = core->push_cursor(5);
    core->Update(0.1);
    EXPECT_EQ(core->last_cursor_kind(), 5);
    newer.reset();
    core->Update(0.1);
    EXPECT_EQ(core->last_cursor_kind(), 2);
  }
  core->Update(0.1);
  EXPECT_EQ(core->last_cursor_kind(), 1);
  EXPECT_TRUE(core->cursor_requests.empty());
  core->reset_mouse_moved();
  core->Update(0.1);
  EXPECT_EQ(core->last_cursor_kind(), 0);
  core->drop_ref();
}

}  // namespace

namespace {

// The frame of the process on a back buffer wider or taller than the reference screen: the
// bars outside the view are black with depth 0, so a depth-tested draw after the frame lands
// in the view only; after a display-mode change the bars follow the new view.
class CoreFrame : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    saved_view_ = CurrentView();
  }
  void TearDown() override {
    CurrentView() = saved_view_;
    GraphicsTest::TearDown();
  }
  void Resize(UINT w, UINT h) {
    ResizeBackBuffer(w, h);
    UpdateView(static_cast<int>(w), static_cast<int>(h));
  }
  ViewState saved_view_;
  // A white quad over the whole back buffer at depth 0.5, depth-tested.
  void DrawWhiteBehindTheBars(float w, float h) {
    struct V {
      float x, y, z, rhw;
      D3DCOLOR c;
    } quad[4] = {{-0.5f, -0.5f, 0.5f, 1, 0xFFFFFFFFu},
                 {w - 0.5f, -0.5f, 0.5f, 1, 0xFFFFFFFFu},
                 {w - 0.5f, h - 0.5f, 0.5f, 1, 0xFFFFFFFFu},
                 {-0.5f, h - 0.5f, 0.5f, 1, 0xFFFFFFFFu}};
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetTexture(0, nullptr);
    device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(V));
  }
};

TEST_F(CoreFrame, LetterboxBarsStayBlackUnderDepthTestedDrawsAndFollowAModeChange) {
  auto* core = new velmora::core_t(nullptr);
  const struct {
    UINT w, h;
    struct {
      int x, y;
      bool bar;
    } probes[4];
  } modes[] = {
      // Wider: bars left and right of the 1024-wide view at 88..1112.
      {1200, 576, {{10, 300, true}, {1190, 300, true}, {100, 300, false}, {600, 5, false}}},
      // Taller: bars above and below the 576-high view at 62..638; x = 10 is in the view now.
      {1024, 700, {{500, 10, true}, {500, 690, true}, {10, 300, false}, {1020, 300, false}}},
  };
  for (const auto& mode : modes) {
    Resize(mode.w, mode.h);
    core->render_frame();
    DrawWhiteBehindTheBars(static_cast<float>(mode.w), static_cast<float>(mode.h));
    for (const auto& p : mode.probes)
      EXPECT_EQ(Pixel(p.x, p.y), p.bar ? 0xFF000000u : 0xFFFFFFFFu) << mode.w << "x" << mode.h << " at " << p.x << ","
                                                                    << p.y;
  }
  EXPECT_TRUE(core->state_word & velmora::core_t::kFrameDrawn);
  core->drop_ref();
}

}  // namespace
