// The title on a real desktop (Xvfb with openbox): the player opens the settings with "設定",
// moves the pointer off the game's window and closes the dialog there. The pointer stays where
// the player left it: the title takes its place afresh rather than putting it back onto "設定"
// (which then stayed lit). Skipped where Xvfb, openbox or xdotool is missing.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "desktop.h"
#include "game_run.h"

namespace {

// The first line of a command's output.
std::string FirstLine(const std::string& command) {
  std::string text = Output(command);
  return text.substr(0, text.find('\n'));
}

TEST(TitleDesktopRun, ThePointerStaysWhereThePlayerClosedTheSettings) {
  if (!Installed("Xvfb") || !Installed("openbox") || !Installed("xdotool"))
    GTEST_SKIP() << "Xvfb, openbox or xdotool is not installed";
  ScratchFolder scratch;
  Desktop desktop(scratch.path() / "desktop", true);
  ASSERT_TRUE(desktop.Ready()) << "the X server or the window manager did not start";
  GameRun run = PlayerRunOn(desktop, scratch.path() / "game");
  run.through_title = true;
  const std::string xdotool = "DISPLAY=" + desktop.Display() + " timeout 60 " + kXTool + "xdotool ";
  std::string where;
  bool opened = false, closed = false;
  {
    BackgroundGame game(run, "");
    const bool titled = PressStartOnStartupDialog(run.LogPath(), desktop.Display()) &&
                        WaitForText(run.LogPath(), "title: main", 60);
    if (titled) {
      std::this_thread::sleep_for(std::chrono::seconds(2));
      // "設定", the third button (240 x 40 at x 392, from y 294 in the picture, which starts
      // under the window's 20-pixel menu bar).
      const std::string window = FirstLine(xdotool + "search --onlyvisible --name '^Vostrel$' 2>/dev/null");
      std::system((xdotool + "windowactivate --sync " + window + " mousemove --window " + window +
                   " 512 334 click 1 >/dev/null 2>&1")
                      .c_str());
      opened = WaitForText(run.LogPath(), "ShowConfigDialog", 60);
      // Off the game's window, onto the screen's corner, and the dialog closed there by Escape.
      std::this_thread::sleep_for(std::chrono::seconds(2));
      std::system((xdotool + "mousemove 5 5 >/dev/null 2>&1").c_str());
      std::system((xdotool + "key Escape >/dev/null 2>&1").c_str());  // the dialog has the keyboard
      closed = WaitForText(run.LogPath(), "Sound levels:", 60);
      std::this_thread::sleep_for(std::chrono::seconds(2));
      where = FirstLine(xdotool + "getmouselocation 2>/dev/null");
    }
    game.Stop();
    ASSERT_TRUE(titled) << run.Report();
  }
  ASSERT_TRUE(opened) << run.Report();
  ASSERT_TRUE(closed) << run.Report();
  // The pointer was not put back onto the button the dialog was opened with.
  EXPECT_EQ(where.rfind("x:5 y:5 ", 0), 0u) << where;
}

}  // namespace
