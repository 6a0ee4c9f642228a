// The crash notice as a player meets it (on Xvfb with openbox): its default button,
// ゲームを起動する, has the keyboard, so Return starts the game: it goes on to the start-up
// dialog, and a quit then leaves no marker. Skipped where Xvfb, openbox or xdotool is missing.
#include <gtest/gtest.h>

#include <string>

#include "desktop.h"
#include "game_run.h"

namespace {

TEST(CrashNoticeRun, ReturnOnTheNoticeStartsTheGame) {
  if (!Installed("Xvfb") || !Installed("openbox") || !Installed("xdotool"))
    GTEST_SKIP() << "Xvfb, openbox or xdotool is not installed";
  ScratchFolder scratch;
  Desktop desktop(scratch.path() / "desktop", true);
  ASSERT_TRUE(desktop.Ready()) << "the X server or the window manager did not start";
  GameRun run = PlayerRunOn(desktop, scratch.path() / "run");
  run.WriteSettings("\"ConnectNetwork\"=dword:00000000\n\"AutoUpdate\"=dword:00000000\n\"SafetyQuit\"=dword:00000001\n");
  BackgroundGame game(run, "");
  const std::string notice = WindowNamed(desktop.Display(), "お知らせ");
  ASSERT_FALSE(notice.empty()) << "the crash notice did not come" << run.Report();
  ASSERT_TRUE(WaitForActiveWindow(desktop.Display(), notice)) << "the notice has not the keyboard" << run.Report();
  const std::string xdotool = "DISPLAY=" + desktop.Display() + " timeout 60 " + kXTool + "xdotool ";
  std::system((xdotool + "key Return >/dev/null 2>&1").c_str());
  ASSERT_TRUE(WaitForText(run.LogPath(), "StartupDialog: the game can start", 60))
      << "Return on the notice did not start the game" << run.Report();
  game.Stop();
  EXPECT_EQ(run.StoredDword("SafetyQuit", 99), 0u) << run.Report();
}

}  // namespace
