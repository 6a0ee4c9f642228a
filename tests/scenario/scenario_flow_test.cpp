// Frame-by-frame runs of the scenario: pages wait for the reader, typing follows the text
// speed, clicks complete and end pages, skip and auto mode end pages by themselves, the
// cancel label, hiding the windows, the wheel, and the restart.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "core/audio/sound_prefetch.h"
#include "core/pointer_hint.h"
#include "core/timer.h"
#include "scenario_fixture.h"
#include "scenario/page_commands.h"
#include "scenario/scenario_sounds.h"
#include "scenario/speech_balloon.h"
#include "scenario/text_queue.h"
#include "scenario/message_window.h"
#include "script/script_process.h"

namespace {

// Two pages; "progress" tells how far the script got.
const char* kTwoPages = R"(
  top = function()
    progress = "start"
    _text("abcdefgh")
    page(1)
    progress = "page 1 read"
    _text("second")
    page(2)
    progress = "page 2 read"
    while true do wait() end
  end,)";

TEST_F(ScenarioTest, APageWaitsForAClickThatFirstCompletesThenEndsIt) {
  g_Settings.TextSpeed = 0;  // 0.115 s a character
  StartScript(kTwoPages);
  Frame();  // the script runs to its first page
  EXPECT_EQ(Scenario().pageWait, 1);
  EXPECT_EQ(Progress(), "start");
  Frames(10);  // 1/6 s: the first character at 0, the second at 0.115
  EXPECT_EQ(Shown(), "ab");
  Click();
  EXPECT_EQ(Shown(), "abcdefgh");
  EXPECT_EQ(Scenario().pageWait, 1);
  Frames(30);
  EXPECT_EQ(Progress(), "start");  // a typed page waits however long it takes
  Click();
  Frame();
  EXPECT_EQ(Progress(), "page 1 read");
  EXPECT_EQ(Scenario().pageWait, 1);
}

// The sounds the start decodes ahead are for its first page: what that page has not taken is
// let go as it is shown, before the reader reads on.
TEST_F(ScenarioTest, TheSoundsDecodedAheadThatTheFirstPageDidNotTakeAreLetGoAsItShows) {
  const std::string content = std::string(VOSTREL_SOURCE_DIR) + "/content/";
  Put("voice/zm_0001.ogg", ScratchFolder::Read(content + "voice/zm_0001.ogg"));
  Put("sound/chime.ogg", ScratchFolder::Read(content + "sound/chime.ogg"));
  const int level = g_SoundEffectLevel;
  g_SoundEffectLevel = 10000;
  const std::string labels = R"(
  top = function()
    progress = "start"
    if false then _playvoice("zm_0001") _playsound("chime", "", 100, 0) end
    _text("first")
    page(1)
    progress = "page 1 read"
    while true do wait() end
  end,)";
  RestartSoundPrefetch();
  PrefetchScriptSounds(labels);
  WaitForSoundPrefetch();
  EXPECT_EQ(PrefetchedSoundCount(), 2u);
  EXPECT_GT(PrefetchedSoundBytes(), 0u);
  StartScript(labels);
  EXPECT_EQ(PrefetchedSoundCount(), 2u);
  Frame();  // the script runs to its first page
  EXPECT_EQ(Scenario().pageWait, 1);
  EXPECT_EQ(Progress(), "start");
  EXPECT_EQ(PrefetchedSoundCount(), 0u);
  EXPECT_EQ(PrefetchedSoundBytes(), 0u);
  EndSoundPrefetch();
  g_SoundEffectLevel = level;
}

// A page ended from the keyboard gives the pointer back to the mouse; one ended by a click
// keeps the pointer mode while the button is held.
TEST_F(ScenarioTest, APageEndedByAKeyClearsThePointerModeAndAHeldButtonKeepsIt) {
  StartScript(kTwoPages);
  Frame();
  g_pointerMode = 2;
  Frame([](DIApplication& in) { in.mouse.buttons[0] = 0x80; });
  EXPECT_EQ(Progress(), "page 1 read");
  EXPECT_EQ(g_pointerMode, 2);
  Frame([](DIApplication& in) { in.mouse.buttons[0] = 0; });
  Press(DIK_RETURN);
  EXPECT_EQ(Progress(), "page 2 read");
  EXPECT_EQ(g_pointerMode, 0);
  g_pointerMode = 0;
}

// An open speech balloon holds the script until its time runs out and the draw closes it; the
// reader's advance cuts its time short; while it shows, Space does not hide the windows.
TEST_F(ScenarioTest, ASpeechBalloonHoldsTheScriptUntilItsTimeRunsOut) {
  Put("bmp/baloon.png", ScratchFolder::Read(std::string(VOSTREL_SOURCE_DIR) + "/content/bmp/baloon.png"));
  StartScript(R"(top = function() progress = "start" wait() progress = "went on" while true do wait() end end,)");
  Frame();
  EXPECT_FALSE(OpenSpeechBalloon(300, 200, "", 1.0));
  ASSERT_TRUE(OpenSpeechBalloon(300, 200, "Hello", 0.1));
  EXPECT_TRUE(IsBalloonOpen());
  Frames(10);  // 1/6 s: the time ran out, but only a draw ends the balloon
  EXPECT_EQ(Progress(), "start");
  FindProcess("Script")->Draw();
  EXPECT_FALSE(IsBalloonOpen());
  Frame();
  EXPECT_EQ(Progress(), "went on");

  ClearScenario();
  StartScript(kTwoPages);
  Frame();
  ASSERT_TRUE(OpenSpeechBalloon(300, 200, "Hello", 100.0));
  Press(DIK_SPACE);
  EXPECT_TRUE(CurrentWindowShown());  // the balloon keeps the page's windows up
  Click();  // ends the page and the balloon's time; the balloon still holds the script
  FindProcess("Script")->Draw();
  EXPECT_FALSE(IsBalloonOpen());
  Frame();
  EXPECT_EQ(Progress(), "page 1 read");

  // Clearing the scenario display closes the balloon and lets go of the script.
  ASSERT_TRUE(OpenSpeechBalloon(300, 200, "Hello", 100.0));
  StopScenarioDisplay(false);
  EXPECT_FALSE(IsBalloonOpen());
  EXPECT_EQ(Scenario().selectionBusy, 0);
}

TEST_F(ScenarioTest, TextSpeedSetsTheTypingTimeAndTheFastestShowsThePageAtOnce) {
  struct Case {
    int speed;
    int frames;          // 60 a second, after the frame that lays the page out
    const char* shown;
  };
  const Case cases[] = {
      {12, 0, "abcdefgh"}, {99, 0, "abcdefgh"}, {-1, 0, "abcdefgh"},
      {0, 6, "a"},       // 0.1 s < 0.115
      {0, 7, "ab"},      // 0.117 s
      {4, 7, "abc"},     // 0.05 s a character: 0, 0.05, 0.1
      {8, 5, "abcdef"},  // 0.015: 0 … 0.075 by 0.083
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    ClearScenario();
    g_Settings.TextSpeed = c.speed;
    StartScript(kTwoPages);
    Frame(0.0);  // the page is laid out
    Frame(0.0);  // what is due at once is drawn
    Frames(c.frames);
    EXPECT_EQ(Shown(), c.shown);
  }
}

TEST_F(ScenarioTest, SkippingEndsPagesWithoutInputButOnlyAfterControlWasReleased) {
  StartScript(kTwoPages);
  Frame();
  // Control held ends every page by itself.
  platform::NoteKeyMessage(MSG{g_mainWindow, WM_KEYDOWN, VK_CONTROL, 0});
  Frames(3);
  EXPECT_EQ(Progress(), "page 2 read");
  EXPECT_EQ(Scenario().skipNow, 1);
  // With the latch set a held Control does not skip until it has been released once.
  ClearScenario();
  StartScript(kTwoPages);
  SetSystemFlagValue(kSystemFlagControlLatch, true);
  Frames(4);
  EXPECT_EQ(Progress(), "start");
  platform::NoteKeyMessage(MSG{g_mainWindow, WM_KEYUP, VK_CONTROL, 0});
  Frame();
  EXPECT_FALSE(GetSystemFlag(kSystemFlagControlLatch));
  platform::NoteKeyMessage(MSG{g_mainWindow, WM_KEYDOWN, VK_CONTROL, 0});
  Frames(3);
  EXPECT_EQ(Progress(), "page 2 read");
}

TEST_F(ScenarioTest, SkipModeNeedsAReadPageUnlessUnseenPagesMaySkip) {
  StartScript(kTwoPages);
  Frame();
  g_Settings.MsgSkipUnseen = 0;
  ToggleSkipMode();  // F3 on a page read for the first time
  EXPECT_EQ(SkipModeFlag, 0);
  g_Settings.MsgSkipUnseen = 1;
  ToggleSkipMode();
  EXPECT_EQ(SkipModeFlag, 1);
  EXPECT_TRUE(GetSystemFlag(kSystemFlagSkipMode));
  Frames(3);
  EXPECT_EQ(Progress(), "page 2 read");
  // Locking input switches it off and blocks it.
  SetSystemFlagValue(kSystemFlagPlayerInputOff, true);
  Frame();
  EXPECT_EQ(SkipModeFlag, 0);
}

TEST_F(ScenarioTest, AutoModeEndsAPageAfterTheTypingTimeAndTheInterval) {
  g_Settings.TextSpeed = 4;  // 0.05 s a character: 8 characters type in 0.35 s
  g_Settings.MsgAutoInterval = 500;
  ToggleAutoMode();
  StartScript(kTwoPages);
  Frame();
  EXPECT_EQ(Scenario().waitTime, 350u + 500u);
  Frames(50, 1.0 / 60.0);  // 16 ms a frame: 800 ms
  EXPECT_EQ(Progress(), "start");
  Frames(4);
  EXPECT_EQ(Progress(), "page 1 read");
  // A click switches auto mode off.
  Click();
  EXPECT_EQ(AutoModeFlag, 0);
}

TEST_F(ScenarioTest, APageWithItsOwnTimeEndsByItself) {
  StartScript(R"(top = function() _text("x") _page(1, 0.1, true) coroutine.yield() progress = "done" end,)");
  Frame();
  EXPECT_EQ(Scenario().waitTime, 100u);
  Frames(4, 0.02);
  EXPECT_EQ(Progress(), "");
  Frame(0.02);  // the wait runs out on the frame that reaches 100 ms
  EXPECT_EQ(Progress(), "done");
}

// A page's own time is kept as its count holds it, however long; one the count cannot hold
// (an endless one) is its longest, said in the log.
TEST_F(ScenarioTest, APagesOwnTimeIsKeptAsItsCountHoldsIt) {
  struct Case {
    const char* seconds;
    std::uint32_t ms;
    bool said;
  } cases[] = {
      {"0.25", 250, false},
      {"7200", 7'200'000, false},
      {"(2^32 - 1) / 1000", 0xFFFFFFFFu, false},
      {"1e308", 0xFFFFFFFFu, true},
      {"1/0", 0xFFFFFFFFu, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seconds);
    ClearScenario();
    ClearLogText();
    StartScript(std::string("top = function() _text('x') _page(1, ") + c.seconds +
                ", true) coroutine.yield() progress = 'done' end,");
    Frame();
    EXPECT_EQ(Scenario().waitTime, c.ms);
    EXPECT_EQ(LogText().find("_page: ") != std::string::npos, c.said) << LogText();
  }
}

TEST_F(ScenarioTest, TheCancelLabelTurnsARightClickIntoACancelRequest) {
  StartScript(R"(top = function()
      _SetCancelLabel("back")
      _text("x")
      page(1)
      progress = tostring(_IsCancelInput()) .. " " .. tostring(_GetCancelLabel())
      _SetCancelLabel("")
      progress = progress .. " " .. tostring(_IsCancelInput()) .. " " .. tostring(_GetCancelLabel())
      while true do wait() end
    end,)");
  Frame();
  EXPECT_EQ(Progress(), "");
  // The cancel ends the page; the script, resumed in the same frame, sees the request.
  Frame([](DIApplication& in) { in.mouse.buttons[1] = 0x80; });
  EXPECT_EQ(Progress(), "true back false nil");
  EXPECT_FALSE(static_cast<CScriptProcess*>(FindProcess("Script"))->cancelRequested);
}

TEST_F(ScenarioTest, SpaceHidesAndShowsTheWindowDuringAPageWait) {
  StartScript(kTwoPages);
  Frame();
  EXPECT_TRUE(CurrentWindowShown());
  Press(DIK_SPACE);
  EXPECT_FALSE(CurrentWindowShown());
  EXPECT_EQ(Scenario().pageWait, 1);
  // A click on the hidden window shows it again and does not end the page.
  Click();
  EXPECT_TRUE(CurrentWindowShown());
  EXPECT_EQ(Progress(), "start");
  Click();
  Frame();
  EXPECT_EQ(Progress(), "page 1 read");
}

TEST_F(ScenarioTest, TheWheelTowardTheReaderAdvancesAndWheelMessagesBecomeArrowKeys) {
  StartScript(kTwoPages);
  Frame();
  // Half a notch is not enough; more than half a notch advances.
  Frame([](DIApplication& in) { in.mouse.wheel = -1; });
  EXPECT_EQ(Progress(), "start");
  Frame([](DIApplication& in) { in.mouse.wheel = -120; });
  Frame();
  EXPECT_EQ(Progress(), "page 1 read");

  CProcess* process = FindProcess("Script");
  MSG msg;
  while (PeekMessageA(&msg, PM_REMOVE)) {}
  auto wheel = [&](int delta) {
    return process->OnWindowMessage(g_mainWindow, WM_MOUSEWHEEL,
                                    static_cast<WPARAM>(static_cast<WORD>(static_cast<SHORT>(delta))) << 16, 0);
  };
  EXPECT_EQ(wheel(-240), 0);
  ASSERT_TRUE(PeekMessageA(&msg, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_KEYDOWN);
  EXPECT_EQ(msg.wParam, VK_DOWN);
  EXPECT_FALSE(PeekMessageA(&msg, PM_REMOVE));
  EXPECT_EQ(Scenario().wheelMessageSum, 0);
  wheel(-60);
  EXPECT_FALSE(PeekMessageA(&msg, PM_REMOVE));
  EXPECT_EQ(Scenario().wheelMessageSum, -60);
  wheel(180);
  ASSERT_TRUE(PeekMessageA(&msg, PM_REMOVE));
  EXPECT_EQ(msg.wParam, VK_UP);
  EXPECT_EQ(Scenario().wheelMessageSum, 0);
}

TEST_F(ScenarioTest, RestartRunsTheStartScriptAgainAtTheEndOfTheUpdate) {
  StartScript(R"(
    top = function() progress = "top" _FromStartScript() progress = "after" wait() progress = "late" end,
    restart = function() progress = (progress or "") .. " restart" while true do wait() end end,)");
  Frame();
  // The reset closed the script host that ran "top"; "restart" runs in a new one.
  EXPECT_EQ(Progress(), "");
  EXPECT_FALSE(Scenario().restartRequested);
  Frame();
  EXPECT_EQ(Progress(), " restart");
  EXPECT_TRUE(IsTopProcess("Script"));
  EXPECT_EQ(ProcessCount(), 1u);
}

TEST_F(ScenarioTest, AProcessOtherThanTheScenarioOnTopClearsTheScenarioDisplay) {
  StartScript(kTwoPages);
  Frame();
  EXPECT_EQ(GetMessageWindow(0).lineIndex, 1);
  CProcess* other = new CProcess("Battle");
  FindProcess("Script")->Update(1.0 / 60.0);
  EXPECT_EQ(GetMessageWindow(0).lineIndex, -1);
  EXPECT_TRUE(Scenario().waitForRelease);
  other->Release();
}

TEST_F(ScenarioTest, StrictWaitsHoldTheScriptAndAClickCutsAClickableOneShort) {
  StartScript(R"(top = function()
      _strict_wait(GetTimer() + 100, true)
      coroutine.yield()
      progress = tostring(_GetSystemFlag(22))
      _strict_wait(0, true)
      progress = progress .. " " .. tostring(_GetSystemFlag(22))
      while true do wait() end
    end,)");
  Frame();
  Frames(3);
  EXPECT_EQ(Progress(), "");
  Click();
  Frame();
  EXPECT_EQ(Progress(), "true true");
}

// Lines below the bottom of the screen never show: a text of any length lays out and types
// the window's lines only, and a further text on the same page adds nothing; a page that
// fits is laid out whole.
TEST_F(ScenarioTest, ATextPastTheBottomOfTheScreenLaysOutOnlyTheLinesThatShow) {
  StartScript(R"(top = function()
      _text(string.rep("abcdefghij", 200000))
      _text("after")
      page(1)
      progress = "read"
      while true do wait() end
    end,)");
  Frame();
  const MessageWindow& w = GetMessageWindow(0);
  EXPECT_GT(w.lineIndex, 1);
  EXPECT_LT(w.lineIndex, 20);
  EXPECT_LT(TextQueueState().pieces.size(), 2000u);
  Click();  // the typing completes
  EXPECT_EQ(Shown().find("after"), std::string::npos);
  EXPECT_EQ(Shown().substr(0, 10), "abcdefghij");
  Click();
  Frame();
  EXPECT_EQ(Progress(), "read");

  ClearScenario();
  StartScript(R"(top = function()
      _text("first line")
      _text("second line")
      page(1)
      while true do wait() end
    end,)");
  Frame();
  Click();
  EXPECT_EQ(Shown(), "first linesecond line");
}

// The timer moves on with the frames as a frame tick moves it, and each frame's step is the
// timer's difference, as a frame tick takes it: a --frames run's frame clock for a single
// step, a counter moved on by uneven steps, as a paced run's clock, for several.
class TimedWaitTest : public ScenarioTest {
 protected:
  void SetUp() override {
    ScenarioTest::SetUp();
    g_Settings.AdvEffectEnable = 1;
  }
  void TearDown() override {
    ResetTimeSource();
    ScenarioTest::TearDown();
  }

  // Starts a script that makes `call` and goes on after it, and runs frames of `steps` (in
  // turn) until it has gone on: the seconds those frames took on the timer (-1 when it had
  // not gone on after `limit` frames) and the last frame's step in *last.
  double Lasted(const std::string& call, const std::vector<double>& steps, long limit, double* last) {
    ClearScenario();
    ClearLogText();
    if (steps.size() == 1) {
      UseFrameClock(steps[0]);
    } else {
      TimeCounter counter;
      counter.frequency = 1e9;
      counter.read = [this](std::int64_t* out) {
        *out = ns_;
        return true;
      };
      SetTimeCounterForTesting(counter);
    }
    // The script starts on the first frame tick, as at start-up: 1/60 s on a frame clock, and
    // the tick's step is the least there is (the tick before it is none).
    if (steps.size() == 1) AdvanceFrameClock();
    GetElapsedTime();
    StartScript("top = function()\n" + call +
                "\n progress = 'set'\n coroutine.yield()\n progress = 'on'\n while true do wait() end\n end,");
    Frame(std::numeric_limits<double>::min());
    if (Progress() != "set") return -1;
    const double start = GetElapsedTime();
    double before = start;
    for (long n = 0; n < limit; ++n) {
      if (steps.size() == 1) {
        AdvanceFrameClock();
      } else {
        ns_ += std::llround(steps[static_cast<std::size_t>(n) % steps.size()] * 1e9);
      }
      const double now = GetElapsedTime();
      *last = now - before;
      before = now;
      Frame(*last);
      if (Progress() == "on") return now - start;
    }
    return -1;
  }

  std::int64_t ns_ = 0;
};

// Steps of a paced run: from the shortest a frame tick gives to the longest.
const std::vector<double> kPacedSteps = {1.0 / 60, 1.0 / 990, 1.0 / 15, 0.0173, 1.0 / 144, 0.0201, 1.0 / 59.94};
constexpr double kLongestWait = 4294967.295;  // 2^32 - 1 ms

// A `_wait` lasts its time to within a frame, whatever the frames' steps: the frames count
// the milliseconds their steps make together, not each step's whole ones. Every time the
// wait's millisecond count holds is kept as it stands; only NaN (no wait) and a time past
// the count (its longest) are said in the log.
TEST_F(TimedWaitTest, AWaitLastsItsTimeToWithinAFrame) {
  struct Case {
    const char* seconds;
    std::vector<double> steps;
    double lasts;
    bool said;
  } cases[] = {
      {"0.001", {1.0 / 60}, 0.001, false},
      {"10", {1.0 / 60}, 10, false},
      {"10", kPacedSteps, 10, false},
      {"3600", {1.0 / 15}, 3600, false},
      {"7200", {1.0 / 15}, 7200, false},
      {"(2^32 - 1) / 1000", {600}, kLongestWait, false},
      {"2^32 / 1000", {600}, kLongestWait, true},
      {"1e308", {600}, kLongestWait, true},
      {"1/0", {600}, kLongestWait, true},
      {"0/0", {1.0 / 60}, 0, true},
      {"0", {1.0 / 60}, 0, false},
      {"-1", {1.0 / 60}, 0, false},
      {"-1/0", {1.0 / 60}, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.seconds) + (c.steps.size() > 1 ? " in paced steps" : ""));
    double last = 0;
    const double lasted = Lasted(std::string("_wait('', ") + c.seconds + ", false)", c.steps, 10'000'000, &last);
    ASSERT_GE(lasted, 0.0) << LogText();
    // It ends on the frame that reaches its time, not one later.
    EXPECT_GE(lasted, c.lasts - 1e-6);
    if (c.lasts > 0) {
      EXPECT_LT(lasted - last, c.lasts - 1e-9);
    } else {
      EXPECT_NEAR(lasted, last, 1e-9);  // the first frame goes on
    }
    const std::string log = LogText();
    EXPECT_EQ(log.find("_wait: ") != std::string::npos, c.said) << log;
  }
}

// A strict wait holds the script until the timer reaches its deadline, however far away;
// a deadline that is not a number ends it at once and one without end holds it until the
// reader cuts it short. Those two are said in the log.
TEST_F(TimedWaitTest, AStrictWaitEndsWhenTheTimerReachesItsDeadline) {
  struct Case {
    const char* deadline;
    std::vector<double> steps;
    double lasts;
    bool said;
  } cases[] = {
      {"GetTimer() + 0.001", {1.0 / 60}, 0.001, false},
      {"GetTimer() + 10", {1.0 / 60}, 10, false},
      {"GetTimer() + 10", kPacedSteps, 10, false},
      {"GetTimer() + 3700", {1.0 / 15}, 3700, false},
      {"GetTimer() + 7200", {1.0}, 7200, false},
      {"GetTimer() + 2^32 / 1000", {600}, 4294967.296, false},
      {"0/0", {1.0 / 60}, 0, true},
      {"0", {1.0 / 60}, 0, false},
      {"-1/0", {1.0 / 60}, 0, false},
  };
  for (const auto& c : cases) {
    for (const char* clickable : {"false", "true"}) {
      SCOPED_TRACE(std::string(c.deadline) + ", clickable " + clickable +
                   (c.steps.size() > 1 ? " in paced steps" : ""));
      double last = 0;
      const double lasted = Lasted(std::string("_strict_wait(") + c.deadline + ", " + clickable + ")", c.steps,
                                   10'000'000, &last);
      ASSERT_GE(lasted, 0.0) << LogText();
      EXPECT_GE(lasted, c.lasts - 1e-9);
      if (c.lasts > 0) {
        EXPECT_LT(lasted - last, c.lasts);  // not a frame later
      } else {
        EXPECT_NEAR(lasted, last, 1e-9);  // the first frame goes on
      }
      const std::string log = LogText();
      EXPECT_EQ(log.find("_strict_wait: ") != std::string::npos, c.said) << log;
    }
  }
}

// A curtain over the view's margins holds the script for its fade time, however long; a
// negative time is the standard half second, NaN none and an infinite one the longest a
// double holds (the last two said in the log).
TEST_F(TimedWaitTest, ACurtainHoldsTheScriptForItsTime) {
  UpdateView(1280, 800);  // margins above and below the view
  ASSERT_GT(CurrentView().rect.top, 0);
  struct Case {
    const char* seconds;
    std::vector<double> steps;
    double lasts;  // -1: still held after a thousand frames
    bool said;
  } cases[] = {
      {"0.25", {1.0 / 60}, 0.25, false},
      {"7200", {1.0 / 15}, 7200, false},
      {"-1", {1.0 / 60}, 0.5, false},
      {"0/0", {1.0 / 60}, 0, true},
      {"-1/0", {1.0 / 60}, 0.5, false},
      {"1/0", {1.0 / 15}, -1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seconds);
    double last = 0;
    const double lasted = Lasted(std::string("_curtain(true, ") + c.seconds + ")", c.steps,
                                 c.lasts < 0 ? 1000 : 10'000'000, &last);
    if (c.lasts < 0) {
      EXPECT_LT(lasted, 0.0);
    } else {
      ASSERT_GE(lasted, 0.0) << LogText();
      EXPECT_GE(lasted, c.lasts - 1e-6);
      EXPECT_LE(lasted - last, c.lasts + 1e-6);  // within a frame
    }
    EXPECT_EQ(LogText().find("_curtain: ") != std::string::npos, c.said) << LogText();
  }
  UpdateView(1024, 576);
}

// A clickable strict wait far away, or without end, is a scene's "until the reader clicks":
// it still holds the script past an hour, and the click ends it as cut short (flag 22).
TEST_F(TimedWaitTest, AFarClickableStrictWaitHoldsUntilTheClick) {
  for (const char* deadline : {"GetTimer() + 3700", "1e308", "1/0"}) {
    SCOPED_TRACE(deadline);
    double last = 0;
    EXPECT_LT(Lasted(std::string("_strict_wait(") + deadline + ", true)", {1.0}, 3650, &last), 0.0);
    EXPECT_EQ(Progress(), "set");
    EXPECT_EQ(LogText().find("_strict_wait: ") != std::string::npos, std::string(deadline) == "1/0") << LogText();
    Click();
    Frame();
    EXPECT_EQ(Progress(), "on");
    EXPECT_TRUE(GetSystemFlag(kSystemFlagWaitClicked));
  }
}

}  // namespace

namespace {

// A label called from outside (as a battle's ending calls "show_result") while the scenario
// waits: it runs above the waiting script, which then carries on after its wait, whether
// it is entered again at once or only once a screen above it has gone.
const char* kCalledFromOutside = R"(
  top = function()
    progress = "waiting"
    wait()
    progress = progress .. ", then on"
    while true do wait() end
  end,
  show = function()
    progress = "shown"
  end,)";

TEST_F(ScenarioTest, ALabelCalledFromOutsideRunsAboveTheWaitingScriptWhichThenGoesOn) {
  for (bool screen_above : {false, true}) {
    SCOPED_TRACE(screen_above);
    StartScript(kCalledFromOutside);
    Frame();
    ASSERT_EQ(Progress(), "waiting");
    CProcess* screen = screen_above ? new CProcess("battle") : nullptr;
    ASSERT_TRUE(CallScript(ScriptResourcePath("start").c_str(), "show"));
    Frame();  // the call's own process runs the label
    if (screen) {
      EXPECT_EQ(Progress(), "shown");  // the screen is on top now: the scenario waits
      Frames(3);
      EXPECT_EQ(Progress(), "shown");
      SendProcessToBottom(screen);
      screen->Release();
      Frame();
    }
    EXPECT_EQ(Progress(), "shown, then on");
    EXPECT_EQ(GetScriptStack()->frames.size(), 1u);
    EXPECT_EQ(ScriptErrorCount, 0);
    ClearScenario();
  }
}

// What `_text` queues is bounded by what a window can show: a long line is cut on a whole
// character (a 10 MB line once took a gigabyte of the game's memory as its page was laid out),
// and lines past the window's bound are refused; each says so in the log, and the page shows
// what was kept.
TEST_F(ScenarioTest, TextLinesAreCutToWhatAWindowShowsAndTheirCountIsBounded) {
  StartScript(R"(top = function()
    _text(string.rep("\130\160", 3000))  -- 6000 bytes of two-byte characters
    for i = 1, 300 do _text("x") end
    progress = "queued"
    while true do wait() end
  end,)");
  Frame();
  EXPECT_EQ(Progress(), "queued");
  const std::vector<std::string>& pending = GetMessageWindow(0).pendingLines;
  ASSERT_EQ(pending.size(), kMaxPendingLines);
  EXPECT_EQ(pending[0].size(), kMaxTextLineBytes);
  EXPECT_EQ(pending[0].substr(pending[0].size() - 2), "\x82\xA0");
  EXPECT_EQ(pending[1], "x");
  const std::string log = LogText();
  EXPECT_NE(log.find("_text: a line of 6000 bytes is cut to its first 4096."), std::string::npos) << log;
  EXPECT_NE(log.find("_text: the window holds 256 lines for its page already; the line is refused."),
            std::string::npos)
      << log;
}

}  // namespace
