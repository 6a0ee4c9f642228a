#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "core/frame_tick.h"
#include "core/process.h"
#include "core/timer.h"
#include "platform/result_codes.h"

namespace {

class FakeHost : public FrameHost {
 public:
  double now = 10.0;
  std::vector<unsigned> sleeps;
  std::vector<std::string> calls;
  bool device = true;
  bool shown = true;
  bool scripts_running = false;
  bool disguise = false;
  bool movie = false;
  bool pad_pressed = false;
  HRESULT cooperative = S_OK;
  bool mode_change_ok = true;
  HRESULT present = S_OK;
  bool drew = true;  // whether the scene drew anything
  std::vector<double> input_steps;

  double Now() override { return now; }
  void Sleep(unsigned ms) override { sleeps.push_back(ms); }
  bool DisguiseActive() override { return disguise; }
  bool MoviePlaying() override { return movie; }
  bool MoviePadPressed(double, bool) override { return pad_pressed; }
  void PostEnterKey() override { calls.push_back("enter"); }
  bool HasDevice() override { return device; }
  bool WindowShown() override { return shown; }
  HRESULT TestCooperativeLevel() override { return cooperative; }
  bool ResetScreenMode() override {
    calls.push_back("mode");
    return mode_change_ok;
  }
  void PostScreenModeFailure() override { calls.push_back("failure-dialog"); }
  void AdvanceInput(double step, bool) override { input_steps.push_back(step); }
  void ConsumeInputPresses() override { ++consumed; }
  int consumed = 0;
  bool ScriptStackEmpty() override { return !scripts_running; }
  void StartDrawing() override { calls.push_back("start-drawing"); }
  void ClearToBlack() override { calls.push_back("clear"); }
  void DrawOverlays() override { calls.push_back("overlays"); }
  HRESULT EndScene() override {
    calls.push_back("end");
    return S_OK;
  }
  bool SceneDrewAnything() override { return drew; }
  HRESULT Present() override {
    calls.push_back("present");
    return present;
  }
  void KeepPaceWithoutPresent() override { calls.push_back("pace"); }
  void ResetDevice() override { calls.push_back("reset"); }
  HRESULT SetDialogBoxMode(bool on) override {
    calls.push_back(on ? "dialog-on" : "dialog-off");
    return S_OK;
  }
};

class Proc : public CProcess {
 public:
  Proc(const char* name, bool result = true) : CProcess(name), result(result) {}
  bool Update(double step) override {
    steps.push_back(step);
    if (on_update) on_update();
    return result;
  }
  int Draw() override {
    ++draws;
    return 1;
  }
  bool result;
  std::vector<double> steps;
  int draws = 0;
  std::function<void()> on_update;
};

class FrameTickTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FrameState() = FrameTickState{};
    SetFrameHost(&host);
  }
  void TearDown() override {
    UnwindProcessStack();
    SetFrameHost(nullptr);
    FrameState() = FrameTickState{};
  }
  // Runs a polled tick at the given clock value and returns the step the top process saw.
  double TickAt(double t, Proc& p) {
    host.now = t;
    p.steps.clear();
    FrameTick(true);
    return p.steps.empty() ? -1.0 : p.steps.front();
  }
  FakeHost host;
};

TEST_F(FrameTickTest, StepClampAndSleep) {
  auto* p = new Proc("Script");
  struct Case {
    double gap;
    double step;
    bool sleeps;
  } cases[] = {
      {0.0005, kMinFrameStep, true},                        // too soon: sleep, minimum step
      {0.3, kMaxFrameStep, false},                          // slow frame: capped
      {0.02, 0.02, false},                                  // in range: as measured
      {0.0, std::numeric_limits<double>::min(), true},      // same clock value
  };
  TickAt(1.0, *p);  // first tick: last time starts now
  double t = 1.0;
  for (const auto& c : cases) {
    host.sleeps.clear();
    t += c.gap;
    double step = TickAt(t, *p);
    if (c.step < 1e-300) {
      EXPECT_EQ(step, c.step) << "gap " << c.gap;
    } else {
      EXPECT_NEAR(step, c.step, 1e-12) << "gap " << c.gap;
    }
    EXPECT_EQ(!host.sleeps.empty() && host.sleeps[0] == 1, c.sleeps) << "gap " << c.gap;
  }
}

// Under the frame clock of automated runs every tick after the first steps exactly one
// frame, however long the frame took.
TEST_F(FrameTickTest, UnderTheFrameClockEveryTickStepsOneFrame) {
  struct ClockHost : FakeHost {
    double Now() override { return GetElapsedTime(); }
  } clocked;
  SetFrameHost(&clocked);
  UseFrameClock(1.0 / 60.0);
  auto* p = new Proc("Script");
  FrameTick(true);  // the first tick starts the clock (and sleeps: its step is zero)
  clocked.sleeps.clear();
  for (int i = 0; i < 3; ++i) {
    p->steps.clear();
    FrameTick(true);
    ASSERT_EQ(p->steps.size(), 1u);
    EXPECT_DOUBLE_EQ(p->steps.front(), 1.0 / 60.0);
  }
  EXPECT_TRUE(clocked.sleeps.empty());
  ResetTimeSource();
}

TEST_F(FrameTickTest, PausedAndRepaintTicksAdvanceByZero) {
  auto* p = new Proc("Script");
  TickAt(1.0, *p);
  FrameState().paused = true;
  EXPECT_EQ(TickAt(2.0, *p), 0.0);
  EXPECT_EQ(FrameState().last_time, 2.0);
  FrameState().paused = false;
  host.now = 2.5;
  p->steps.clear();
  FrameTick(false);  // repaint
  EXPECT_EQ(p->steps.front(), 0.0);
  // The first polled tick after the repaint advances by the minimum step.
  EXPECT_DOUBLE_EQ(TickAt(2.5004, *p), kMinFrameStep);
}

TEST_F(FrameTickTest, SpaceStepAdvancesOneThirtiethAndPauses) {
  auto* p = new Proc("Script");
  TickAt(1.0, *p);
  FrameState().paused = true;
  FrameState().step_request = true;
  EXPECT_DOUBLE_EQ(TickAt(1.5, *p), kSingleStep);
  EXPECT_TRUE(FrameState().paused);
  EXPECT_FALSE(FrameState().step_request);
  EXPECT_EQ(TickAt(1.6, *p), 0.0);
}

TEST_F(FrameTickTest, TopChangeRepeatsUpdateWithZeroStep) {
  auto* bottom = new Proc("Script");
  Proc* title = nullptr;
  bottom->on_update = [&] {
    if (!title) title = new Proc("Title");
  };
  TickAt(1.0, *bottom);
  ASSERT_NE(title, nullptr);
  // The new top ran in the same frame with a zero step.
  ASSERT_EQ(title->steps.size(), 1u);
  EXPECT_EQ(title->steps[0], 0.0);
}

// A scene left by a press hands the top back to the script, which opens the next scene in the
// same frame: each process that comes on top finds the poll's presses already taken.
TEST_F(FrameTickTest, EachNewTopOfTheFrameFindsThePollsPressesTaken) {
  auto* scene = new Proc("EffTest");
  Proc* script = nullptr;
  Proc* next = nullptr;
  std::vector<int> seen;  // how often the presses had been taken when each process ran
  scene->on_update = [&] {
    seen.push_back(host.consumed);
    if (script) return;
    script = new Proc("Script");
    script->on_update = [&] {
      seen.push_back(host.consumed);
      if (next) return;
      next = new Proc("EffTest");
      next->on_update = [&] { seen.push_back(host.consumed); };
    };
  };
  TickAt(1.0, *scene);
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 2}));
  // A frame whose top stays takes nothing.
  seen.clear();
  TickAt(1.02, *next);
  EXPECT_EQ(seen, (std::vector<int>{2}));
}

TEST_F(FrameTickTest, SameNameReplacementDoesNotRepeat) {
  auto* first = new Proc("Script");
  Proc* second = nullptr;
  first->on_update = [&] {
    if (!second) {
      second = new Proc("Script");
    }
  };
  TickAt(1.0, *first);
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(second->steps.empty());
}

TEST_F(FrameTickTest, SystemMenuDecidesWhetherTheProcessBelowRuns) {
  for (bool lets_through : {true, false}) {
    auto* below = new Proc("Script");
    auto* menu = new Proc("SystemMenu", lets_through);
    TickAt(1.0, *menu);
    below->steps.clear();
    TickAt(1.02, *menu);
    EXPECT_EQ(menu->steps.size(), 1u);
    EXPECT_EQ(below->steps.size(), lets_through ? 1u : 0u) << lets_through;
    UnwindProcessStack();
    FrameState() = FrameTickState{};
  }
}

TEST_F(FrameTickTest, InactiveTopIsNotUpdatedAndHiddenTopNotDrawn) {
  auto* p = new Proc("Script");
  host.scripts_running = true;
  p->active = false;
  p->visible = false;
  TickAt(1.0, *p);
  EXPECT_TRUE(p->steps.empty());
  EXPECT_EQ(p->draws, 0);
  p->visible = true;
  TickAt(1.1, *p);
  EXPECT_EQ(p->draws, 1);
}

TEST_F(FrameTickTest, ClearsToBlackOnlyWithoutScripts) {
  auto* p = new Proc("Script");
  TickAt(1.0, *p);
  EXPECT_EQ(host.calls, (std::vector<std::string>{"start-drawing", "clear", "overlays", "end", "present"}));
  host.calls.clear();
  host.scripts_running = true;
  TickAt(1.1, *p);
  EXPECT_EQ(host.calls, (std::vector<std::string>{"start-drawing", "overlays", "end", "present"}));
  EXPECT_EQ(p->draws, 1);
}

TEST_F(FrameTickTest, SkipDrawingEndsWithoutPresentAndSecondTickRuns) {
  auto* p = new Proc("Script");
  FrameState().skip_drawing = true;
  FrameState().second_tick = true;
  host.now = 1.0;
  RunFrameTicks(true);
  // A frame that skips its drawing does not start it, nor does it wait for the display: the
  // second tick comes at once.
  EXPECT_EQ(host.calls,
            (std::vector<std::string>{"end", "start-drawing", "clear", "overlays", "end", "present"}));
  EXPECT_EQ(p->steps.size(), 2u);
  EXPECT_FALSE(FrameState().second_tick);
}

// The frames before the run's first picture (scripts setting up their first page) are not
// presented, so the window's first picture is that page; once one was, every frame is, blank
// or not. A disguise's black is presented whenever. A frame not presented ends when the
// display's pace lets a presented one end (Present keeps that pace itself).
TEST_F(FrameTickTest, NothingIsPresentedBeforeTheFirstPicture) {
  struct Frame {
    bool drew;
    bool disguise;
    bool presented;
  };
  const struct {
    const char* name;
    std::vector<Frame> frames;
  } cases[] = {
      {"blank frames, then the first picture, then blank again",
       {{false, false, false}, {false, false, false}, {true, false, true}, {false, false, true}}},
      {"a picture at once", {{true, false, true}, {false, false, true}}},
      {"a disguise before any picture", {{false, true, true}, {false, false, true}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FrameState() = FrameTickState{};
    auto* p = new Proc("Script");
    host.scripts_running = true;
    double t = 1.0;
    for (const Frame& f : c.frames) {
      host.calls.clear();
      host.drew = f.drew;
      host.disguise = f.disguise;
      TickAt(t += 0.1, *p);
      const std::vector<std::string> end_of_frame{"end", f.presented ? "present" : "pace"};
      ASSERT_GE(host.calls.size(), 2u);
      EXPECT_EQ(std::vector<std::string>(host.calls.end() - 2, host.calls.end()), end_of_frame);
      EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "pace"), f.presented ? 0 : 1);
      // A frame not presented still ran and drew its scene.
      EXPECT_EQ(p->steps.size(), 1u);
    }
    UnwindProcessStack();
  }
}

TEST_F(FrameTickTest, DeviceStates) {
  auto* p = new Proc("Script");
  host.cooperative = D3DERR_DEVICELOST;
  TickAt(1.0, *p);
  EXPECT_TRUE(p->steps.empty());  // skipped entirely
  EXPECT_TRUE(host.calls.empty());

  host.cooperative = D3DERR_DEVICENOTRESET;
  host.mode_change_ok = false;
  TickAt(1.1, *p);
  EXPECT_EQ(host.calls.front(), "mode");
  EXPECT_EQ(host.calls[1], "failure-dialog");
  EXPECT_FALSE(FrameState().reset_requested);

  host.calls.clear();
  host.cooperative = S_OK;
  host.present = D3DERR_DRIVERINTERNALERROR;
  TickAt(1.2, *p);
  EXPECT_EQ(host.calls.back(), "reset");
}

TEST_F(FrameTickTest, NoDeviceOrHiddenWindowDoesNothing) {
  auto* p = new Proc("Script");
  host.device = false;
  EXPECT_EQ(TickAt(1.0, *p), -1.0);
  host.device = true;
  host.shown = false;
  EXPECT_EQ(TickAt(1.1, *p), -1.0);
}

TEST_F(FrameTickTest, MovieBranchTurnsPadIntoEnterAndDrawsNothing) {
  auto* p = new Proc("Script");
  host.movie = true;
  host.pad_pressed = true;
  TickAt(1.0, *p);
  EXPECT_TRUE(p->steps.empty());
  EXPECT_EQ(host.calls, (std::vector<std::string>{"enter", "dialog-on", "dialog-off"}));
  EXPECT_EQ(host.sleeps.back(), 0u);
  EXPECT_FALSE(FrameState().paused);
}

TEST_F(FrameTickTest, DialogModeNestsAndPauses) {
  {
    DialogModeScope outer;
    EXPECT_TRUE(FrameState().paused);
    {
      DialogModeScope inner;
      EXPECT_EQ(FrameState().dialog_depth, 2);
    }
    EXPECT_TRUE(FrameState().dialog_mode);
  }
  EXPECT_FALSE(FrameState().paused);
  EXPECT_FALSE(FrameState().dialog_mode);
  EXPECT_EQ(host.calls, (std::vector<std::string>{"dialog-on", "dialog-off"}));
  // With a disguise active the game stays paused after the last scope.
  host.disguise = true;
  { DialogModeScope scope; }
  EXPECT_TRUE(FrameState().paused);
}

TEST_F(FrameTickTest, FpsCountsFramesPerSecond) {
  auto* p = new Proc("Script");
  for (int i = 0; i < 30; ++i) TickAt(1.0 + i * 0.05, *p);
  EXPECT_EQ(FrameState().last_frame_count, 21);
  EXPECT_NEAR(FrameState().fps_span, 1.05, 1e-9);
}

}  // namespace
