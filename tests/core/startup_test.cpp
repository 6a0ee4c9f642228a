/*
 * Checks the order in which the program starts and shuts down, the placing of the view in the
 * window, and the reading of the command line. The start-up tests hand RunStartupSequence a
 * Recorder, which notes the name of each step instead of doing it and can make chosen steps fail
 * or ask for a quit. The recorded list is then compared with the expected one, so adding, moving
 * or removing a step means changing the lists here too. The view and command line tests call plain
 * functions with tables of cases.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/command_line.h"
#include "core/startup.h"
#include "core/view.h"

namespace {

// Records every service call; `fail` names the steps that report failure.
class Recorder : public StartupServices {
 public:
  std::vector<std::string> calls;
  std::set<std::string> fail;
  std::string folder;
  std::string quit_after;  // the step after which a quit is asked for (a signal)

  // True only while the named step is the last one recorded. The sequence therefore has to ask
  // right after that step, since the next recorded step makes this false again.
  bool QuitRequested() override { return !quit_after.empty() && !calls.empty() && calls.back() == quit_after; }

  // The step is recorded before its result is known, so a failing step also appears in the list.
  // Services that return nothing drop the result, and naming them in `fail` has no effect.
  bool Step(const char* name) {
    calls.push_back(name);
    return fail.count(name) == 0;
  }
  void InitPlatform() override { Step("platform"); }
  void SetResourceFolders(const char* f) override {
    folder = f;
    Step("folders");
  }
  bool CrashNotice() override { return Step("crash"); }
  void CreateLogFile() override { Step("log"); }
  void MountArchives() override { Step("mount"); }
  void WriteStartLines() override { Step("startlines"); }
  bool CreateD3DApplication() override { return Step("d3dapp"); }
  void ReadSettings() override { Step("settings"); }
  void ApplySettings() override { Step("apply"); }
  bool CheckStartScript() override { return Step("startscript"); }
  void AskNetwork() override { Step("network"); }
  void ReadAccount() override { Step("account"); }
  // The result is turned round: putting "update" in `fail` means that an update is being
  // installed, which ends start-up.
  bool UpdateBeingInstalled() override { return !Step("update"); }
  bool StartupSettingsDialog() override { return Step("dialog"); }
  void MarkRunStarted() override { Step("running"); }
  bool CreateMainWindow() override { return Step("window"); }
  void DesktopComposition() override { Step("dwm"); }
  void StartSound() override { Step("sound"); }
  bool CreateDevice() override { return Step("device"); }
  void AfterDevice() override { Step("afterdevice"); }
  void StartInput() override { Step("input"); }
  bool StartText() override { return Step("text"); }
  void LoadDefaults() override { Step("defaults"); }
  bool StartGame() override { return Step("game"); }
  void RunMessageLoop() override { Step("loop"); }
  void ResetScenario() override { Step("~scenario"); }
  void DeleteScriptHost() override { Step("~script"); }
  void ReleaseCursorsAndFonts() override { Step("~fonts"); }
  void StopText() override { Step("~text"); }
  void ReleaseDevices() override { Step("~devices"); }
  void ShutdownPlatform() override { Step("~platform"); }
};

// The shutdown steps in their order. They are the same however far start-up came, once it is past
// the crash notice.
const std::vector<std::string> kShutdown = {"~scenario", "~script", "~fonts", "~text", "~devices", "~platform"};

std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(Startup, FullOrder) {
  Recorder r;
  EXPECT_EQ(RunStartupSequence(r), 0);
  EXPECT_EQ(r.folder, "PellumorWorks\\Vostrel");
  EXPECT_EQ(r.calls,
            Concat({"platform", "folders", "crash", "log", "mount", "startlines", "d3dapp", "settings", "apply",
                    "startscript", "network", "account", "update", "dialog", "running", "window", "dwm", "sound",
                    "device", "afterdevice", "input", "text", "defaults", "game", "loop"},
                   kShutdown));
}

TEST(Startup, EarlyExitsStillShutDown) {
  struct Case {
    const char* failing;
    const char* last_step;
  } cases[] = {{"d3dapp", "d3dapp"}, {"startscript", "startscript"}, {"update", "update"}, {"dialog", "dialog"},
               {"window", "window"}, {"device", "device"}, {"text", "text"}, {"game", "game"}};
  // Whatever follows the failing step must be exactly the shutdown list, so neither a later
  // start-up step nor a missing release gets through. Failing at "d3dapp", for example, still runs
  // "~text" although the text was never started.
  for (const auto& c : cases) {
    Recorder r;
    r.fail = {c.failing};
    RunStartupSequence(r);
    auto at = std::find(r.calls.begin(), r.calls.end(), c.last_step);
    // Stops the test if the step was never reached, because at + 1 below would then point past the
    // end.
    ASSERT_NE(at, r.calls.end()) << c.failing;
    std::vector<std::string> tail(at + 1, r.calls.end());
    EXPECT_EQ(tail, kShutdown) << c.failing;
  }
}

// A quit asked for while the game starts ends start-up after the step under way; a step that
// fails because of it (a start script stopped by the quit) is no failure of the program.
TEST(Startup, AQuitWhileStartingEndsStartUpAfterTheStepUnderWay) {
  for (const char* step : {"d3dapp", "startscript", "dialog", "window", "device", "text", "game"}) {
    // The result is 0 whether or not the step itself failed, and shutdown follows at once in both
    // cases.
    for (const bool step_fails : {false, true}) {
      Recorder r;
      r.quit_after = step;
      if (step_fails) r.fail = {step};
      EXPECT_EQ(RunStartupSequence(r), 0) << step;
      auto at = std::find(r.calls.begin(), r.calls.end(), step);
      ASSERT_NE(at, r.calls.end()) << step;
      EXPECT_EQ(std::vector<std::string>(at + 1, r.calls.end()), kShutdown) << step << (step_fails ? " failing" : "");
    }
  }
}

TEST(Startup, ReturningToTheDesktopFromTheCrashNoticeStartsNothing) {
  Recorder r;
  r.fail = {"crash"};
  EXPECT_EQ(RunStartupSequence(r), 0);
  // This exit comes before the log is created and skips the shutdown steps as well.
  EXPECT_EQ(r.calls, (std::vector<std::string>{"platform", "folders", "crash"}));
}

TEST(View, ScaleAndRectangle) {
  struct Case {
    int w, h;
    double m;
    RECT rect;
  } cases[] = {
      {1024, 576, 1.0, {0, 0, 1024, 576}},
      {1280, 720, 1.25, {0, 0, 1280, 720}},
      {1280, 1024, 1.25, {0, 152, 1280, 872}},
      {800, 600, 0.78125, {0, 75, 800, 525}},
  };
  // The view is 1024 x 576 times the scale, centred with bands above and below. For 1280 x 1024
  // the scale is 1280 / 1024 = 1.25 and the height 720, which leaves (1024 - 720) / 2 = 152 above,
  // so the bottom is at 872.
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(ViewScale(c.w, c.h), c.m);
    RECT r = ViewRect(c.w, c.h);
    EXPECT_EQ(r.left, c.rect.left);
    EXPECT_EQ(r.top, c.rect.top);
    EXPECT_EQ(r.right, c.rect.right);
    EXPECT_EQ(r.bottom, c.rect.bottom);
  }
  // The size is 20 times the scale, cut to a whole number: 20 * 0.78125 = 15.625 gives 15.
  EXPECT_EQ(DefaultFontSize(1280, 720), 25);
  EXPECT_EQ(DefaultFontSize(800, 600), 15);
}

TEST(CommandLineParse, Options) {
  // Puts the program name in front, as in a real argument list, where the options start at index
  // 1.
  auto parse = [](std::vector<const char*> args) {
    args.insert(args.begin(), "vostrel");
    return ParseCommandLine(static_cast<int>(args.size()), const_cast<char**>(args.data()));
  };
  auto cl = parse({"--data", "dir", "--frames", "60", "--capture", "out.png", "--frame-times", "t.txt",
                   "--fill-near-pictures", "30"});
  EXPECT_EQ(cl.data_dir, "dir");
  EXPECT_EQ(cl.fill_near_pictures, 30);
  // -1 stands for an option that was not given, which keeps it apart from a count of 0.
  EXPECT_EQ(parse({"--frames", "60"}).fill_near_pictures, -1);
  EXPECT_EQ(cl.frame_times, "t.txt");
  EXPECT_EQ(cl.frames, 60);
  EXPECT_EQ(cl.capture, "out.png");
  EXPECT_TRUE(cl.error.empty());
  EXPECT_TRUE(parse({"--help"}).help);
  EXPECT_TRUE(parse({"--version"}).version);
  for (auto bad : {std::vector<const char*>{"--frames"}, {"--frames", "x"}, {"--frames", "-1"}, {"--bogus"},
                   {"--data"}, {"--frame-times"}, {"--fill-near-pictures"}, {"--fill-near-pictures", "-2"}})
    EXPECT_FALSE(parse(bad).error.empty()) << bad[0];
}

// A bad count says what is wrong with it: a number too large for a count is a whole number.
TEST(CommandLineParse, ABadCountSaysWhatIsWrongWithIt) {
  // "Too large" is said only of a well-formed count above 2147483647. A minus sign, a fraction, a
  // leading space or an empty text makes it no count, however many digits follow, and a missing
  // value has a message of its own.
  struct Case {
    std::vector<const char*> args;
    const char* said;
  } cases[] = {
      {{"--frames", "99999999999999999999"}, "--frames 99999999999999999999 is too large (at most 2147483647)"},
      {{"--frames", "2147483648"}, "--frames 2147483648 is too large (at most 2147483647)"},
      {{"--fill-near-pictures", "99999999999999999999"},
       "--fill-near-pictures 99999999999999999999 is too large (at most 2147483647)"},
      {{"--frames", "-99999999999999999999"},
       "--frames needs a whole number of 0 or more, not \"-99999999999999999999\""},
      {{"--frames", "1.5"}, "--frames needs a whole number of 0 or more, not \"1.5\""},
      {{"--frames", " 5"}, "--frames needs a whole number of 0 or more, not \" 5\""},
      {{"--frames", ""}, "--frames needs a whole number of 0 or more, not \"\""},
      {{"--frames"}, "--frames needs a value"},
  };
  for (Case& c : cases) {
    c.args.insert(c.args.begin(), "vostrel");
    const CommandLine cl = ParseCommandLine(static_cast<int>(c.args.size()), const_cast<char**>(c.args.data()));
    EXPECT_EQ(cl.error, c.said);
  }
  // The largest count allowed is accepted, one below the smallest one refused above.
  const char* largest[] = {"vostrel", "--frames", "2147483647"};
  EXPECT_EQ(ParseCommandLine(3, const_cast<char**>(largest)).frames, 2147483647);
}

}  // namespace
