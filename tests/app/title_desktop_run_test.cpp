// The title on a real desktop (Xvfb with openbox): the player opens the settings with "設定",
// moves the pointer off the game's window and closes the dialog there. The pointer stays where
// the player left it: the title takes its place afresh rather than putting it back onto "設定"
// (which then stayed lit). Moved aside, the dialog uncovers the title whole. Skipped where
// Xvfb, openbox or xdotool (or, for the pictures, xwd) is missing.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>

#include "core/scratch_folder.h"
#include "desktop.h"
#include "game_run.h"
#include "screenshots.h"

namespace {

// The first line of a command's output.
std::string FirstLine(const std::string& command) {
  std::string text = Output(command);
  return text.substr(0, text.find('\n'));
}

// What the desktop held when a click on the game's window went unanswered: the windows
// xdotool finds by the game's name, the active one, the clicked one's place and the pointer,
// and what the game's threads were doing.
std::string DesktopAt(const std::string& xdotool, const std::string& window, const BackgroundGame& game) {
  return "\nclicked window: " + window + "\nwindows named Vostrel: " +
         Output(xdotool + "search --onlyvisible --name '^Vostrel$' 2>&1") +
         "active window: " + Output(xdotool + "getactivewindow 2>&1") +
         Output(xdotool + "getwindowgeometry " + window + " 2>&1") + Output(xdotool + "getmouselocation 2>&1") +
         "the game's threads:\n" + game.Stacks();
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
  std::string where, desktop_then;
  bool opened = false, closed = false;
  {
    BackgroundGame game(run, "");
    const bool titled = PressStartOnStartupDialog(run.LogPath(), desktop.Display()) &&
                        WaitForText(run.LogPath(), "title: main", 60);
    if (titled) {
      std::this_thread::sleep_for(std::chrono::seconds(2));
      // "設定", the third button (240 x 40 at x 392, from y 294 in the picture, which starts
      // under the window's 20-pixel menu bar). The button is held a tenth of a second, as a
      // hand holds it: a press and release within one paced frame is never seen down.
      const std::string window = FirstLine(xdotool + "search --sync --onlyvisible --name '^Vostrel$' 2>/dev/null");
      std::system((xdotool + "windowactivate --sync " + window + " mousemove --window " + window +
                   " 512 334 mousedown 1 sleep 0.1 mouseup 1 >/dev/null 2>&1")
                      .c_str());
      opened = WaitForText(run.LogPath(), "ShowConfigDialog", 60);
      if (!opened) desktop_then = DesktopAt(xdotool, window, game);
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
  ASSERT_TRUE(opened) << desktop_then << run.Report();
  ASSERT_TRUE(closed) << run.Report();
  // The pointer was not put back onto the button the dialog was opened with.
  EXPECT_EQ(where.rfind("x:5 y:5 ", 0), 0u) << where;
}

// The game's name: yellow letters over the night sky, slid down and faded in as the title
// opens.
int NamePixels(const RunPicture& picture) {
  int name = 0;
  for (int y = 100; y < 165; ++y)
    for (int x = 400; x < 625; ++x)
      name += picture.r(x, y) > 220 && picture.g(x, y) > 200 && picture.b(x, y) < 200;
  return name;
}

// While the settings dialog is open the game draws no frame; moved aside, the dialog uncovers
// the title whole (its name and buttons, "設定" chosen), not a trail of itself; closed, the
// title is the same but for "設定", now lit under the pointer. Pictures of the game's window as the X
// server holds it (xwd). Skipped where Xvfb, openbox, xdotool or xwd is missing.
TEST(TitleDesktopRun, TheTitleStaysWholeUnderTheSettingsDialogMovedAside) {
  if (!Installed("Xvfb") || !Installed("openbox") || !Installed("xdotool") || !Installed("xwd"))
    GTEST_SKIP() << "Xvfb, openbox, xdotool or xwd is not installed";
  ScratchFolder scratch;
  Desktop desktop(scratch.path() / "desktop", true);
  ASSERT_TRUE(desktop.Ready()) << "the X server or the window manager did not start";
  GameRun run = PlayerRunOn(desktop, scratch.path() / "game");
  run.through_title = true;
  run.draws_pixels = true;  // the window's pictures are read from the X server
  const std::string xdotool = "DISPLAY=" + desktop.Display() + " timeout 60 " + kXTool + "xdotool ";
  const std::string under = (run.home / "under.xwd").string(), closed = (run.home / "closed.xwd").string();
  bool opened = false, moved = false, shut = false;
  std::string desktop_then;
  {
    BackgroundGame game(run, "");
    const bool titled = PressStartOnStartupDialog(run.LogPath(), desktop.Display()) &&
                        WaitForText(run.LogPath(), "title: main", 60);
    if (titled) {
      std::this_thread::sleep_for(std::chrono::seconds(2));
      const std::string window = FirstLine(xdotool + "search --sync --onlyvisible --name '^Vostrel$' 2>/dev/null");
      const std::string xwd = "DISPLAY=" + desktop.Display() + " timeout 60 " + kXTool + "xwd -silent -id " + window;
      // The player clicks once the game's name has come in: on a first run, whose frames
      // compile their programs, that takes longer than on later ones.
      RunPicture opening;
      for (int i = 0; i < 120; ++i) {
        std::system((xwd + " >" + under + " 2>/dev/null").c_str());
        if (ReadXwd(ScratchFolder::Read(under), &opening) && NamePixels(opening) > 1500) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
      }
      std::system((xdotool + "windowactivate --sync " + window + " mousemove --window " + window +
                   " 512 334 mousedown 1 sleep 0.1 mouseup 1 >/dev/null 2>&1")
                      .c_str());
      opened = WaitForText(run.LogPath(), "ShowConfigDialog", 60);
      if (!opened) desktop_then = DesktopAt(xdotool, window, game);
      std::this_thread::sleep_for(std::chrono::seconds(2));
      // The dialog goes to the screen's right edge, clear of the game's window.
      std::string dialog;
      const std::string shown = Output(xdotool + "search --onlyvisible --class . 2>/dev/null");
      for (std::size_t at = 0, end; dialog.empty() && (end = shown.find('\n', at)) != std::string::npos; at = end + 1) {
        const std::string id = shown.substr(at, end - at);
        if (FirstLine(xdotool + "getwindowname " + id + " 2>/dev/null") == "環境設定") dialog = id;
      }
      moved = !dialog.empty() &&
              std::system((xdotool + "windowmove --sync " + dialog + " 1340 0 >/dev/null 2>&1").c_str()) == 0;
      std::this_thread::sleep_for(std::chrono::seconds(1));
      std::system((xwd + " >" + under + " 2>/dev/null").c_str());
      std::system((xdotool + "key Escape >/dev/null 2>&1").c_str());
      shut = WaitForText(run.LogPath(), "Sound levels:", 60);
      std::this_thread::sleep_for(std::chrono::seconds(2));
      std::system((xwd + " >" + closed + " 2>/dev/null").c_str());
    }
    game.Stop();
    ASSERT_TRUE(titled) << run.Report();
  }
  ASSERT_TRUE(opened) << desktop_then << run.Report();
  ASSERT_TRUE(moved) << run.Report();
  ASSERT_TRUE(shut) << run.Report();
  RunPicture aside, after;
  ASSERT_TRUE(ReadXwd(ScratchFolder::Read(under), &aside));
  ASSERT_TRUE(ReadXwd(ScratchFolder::Read(closed), &after));
  ASSERT_EQ(aside.w, 1024);
  ASSERT_EQ(aside.h, 596);  // the menu bar's 20 pixels over the picture
  ASSERT_EQ(after.w, aside.w);
  ASSERT_EQ(after.h, aside.h);
  EXPECT_GT(NamePixels(aside), 1500);
  // "はじめから" in its own blue, and the chosen "設定" in its pale pressed picture.
  EXPECT_GT(aside.b(420, 230), aside.r(420, 230) + 60);
  EXPECT_GT(aside.r(420, 334) + aside.g(420, 334) + aside.b(420, 334), 600);
  // Apart from "設定" (pressed, then lit) the two pictures are the same title.
  int differing = 0;
  for (int y = 20; y < aside.h; ++y)
    for (int x = 0; x < aside.w; ++x) {
      if (x >= 390 && x < 634 && y >= 312 && y < 356) continue;
      const std::uint32_t a = aside.At(x, y), b = after.At(x, y);
      for (int shift : {0, 8, 16}) {
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 40) {
          ++differing;
          break;
        }
      }
    }
  EXPECT_LT(differing, aside.w * aside.h / 200);
}

}  // namespace
