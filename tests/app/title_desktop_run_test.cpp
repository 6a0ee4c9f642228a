// The title on a real desktop (Xvfb with openbox): the player opens the settings with "設定",
// moves the pointer off the game's window and closes the dialog there. The pointer stays where
// the player left it: the title takes its place afresh rather than putting it back onto "設定"
// (which then stayed lit). Moved aside, the dialog uncovers the title whole. Skipped where
// Xvfb, openbox or xdotool (or, for the pictures, xwd) is missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "core/scratch_folder.h"
#include "core/text_literal.h"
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

// Two pixels a look tells apart: a colour more than 40 apart.
bool Differs(std::uint32_t a, std::uint32_t b) {
  for (int shift : {0, 8, 16})
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 40) return true;
  return false;
}

// "設定" in the window's picture (its button, under the 20-pixel menu bar).
constexpr int kSettingsLeft = 390, kSettingsRight = 634, kSettingsTop = 312, kSettingsBottom = 356;
bool InSettingsButton(int x, int y) {
  return x >= kSettingsLeft && x < kSettingsRight && y >= kSettingsTop && y < kSettingsBottom;
}

// A window's place on the screen and its size.
struct Area {
  int x = 0, y = 0, w = 0, h = 0;
};
Area WindowArea(const std::string& xdotool, const std::string& id) {
  Area area;
  std::istringstream lines(Output(xdotool + "getwindowgeometry --shell " + id + " 2>/dev/null"));
  for (std::string line; std::getline(lines, line);) {
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string name = line.substr(0, equals);
    const int value = std::atoi(line.c_str() + equals + 1);
    if (name == "X") area.x = value;
    if (name == "Y") area.y = value;
    if (name == "WIDTH") area.w = value;
    if (name == "HEIGHT") area.h = value;
  }
  return area;
}

// The ids of the program's popups shown over an area: the dialogs' balloons, windows of the
// program's class straight under the root (its window and its dialogs stand in the window
// manager's frames).
std::vector<std::string> PopupsOver(const std::string& display, const Area& area) {
  const std::string xwininfo = "DISPLAY=" + display + " timeout 60 " + kXTool + "xwininfo ";
  const char* const of_class = "(\"vostrel\" \"Vostrel\")";
  std::vector<std::string> popups;
  std::istringstream lines(Output(xwininfo + "-root -children 2>/dev/null"));
  for (std::string line; std::getline(lines, line);) {
    const std::size_t id = line.find("0x"), named = line.find(of_class);
    Area at;  // "WxH+X+Y" after the class
    if (id == std::string::npos || named == std::string::npos ||
        std::sscanf(line.c_str() + named + std::strlen(of_class), " %dx%d%d%d", &at.w, &at.h, &at.x, &at.y) != 4)
      continue;
    if (at.x >= area.x + area.w || area.x >= at.x + at.w || at.y >= area.y + area.h || area.y >= at.y + at.h) continue;
    const std::string window = line.substr(id, line.find(' ', id) - id);
    if (Output(xwininfo + "-id " + window + " 2>&1").find("IsViewable") != std::string::npos) popups.push_back(window);
  }
  return popups;
}

// Whether the game has painted its window whole (under the menu bar): the title has no pure
// black, which is what the window's picture shows where it was uncovered and not painted again
// yet, or where another window still stands over it.
bool PaintedWhole(const RunPicture& window) {
  for (int y = 20; y < window.h; ++y)
    for (int x = 0; x < window.w; ++x)
      if (window.At(x, y) == 0) return false;
  return true;
}

// Whether the window's picture shows little of the dialog's (under a fifth of the pixels where
// the dialog stood over it look as the dialog did there). A part not painted again yet shows
// little of it too: PaintedWhole tells them apart.
bool ShowsLittleOf(const RunPicture& window, const Area& at, const RunPicture& dialog, const Area& dialog_at) {
  int same = 0, all = 0;
  for (int y = std::max(at.y, dialog_at.y); y < std::min(at.y + window.h, dialog_at.y + dialog.h); ++y)
    for (int x = std::max(at.x, dialog_at.x); x < std::min(at.x + window.w, dialog_at.x + dialog.w); ++x) {
      ++all;
      same += !Differs(window.At(x - at.x, y - at.y), dialog.At(x - dialog_at.x, y - dialog_at.y));
    }
  return same * 5 < all;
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
  const std::string frame_times = (run.home / "frame-times.txt").string();
  std::string where, desktop_then;
  bool opened = false, focused = false, closed = false, back = false;
  {
    BackgroundGame game(run, "--frame-times " + frame_times);
    const bool titled = PressStartOnStartupDialog(run.LogPath(), desktop.Display()) &&
                        WaitForText(run.LogPath(), "title: open", 60);
    if (titled) {
      // "設定", the third button (240 x 40 at x 392, from y 294 in the picture, which starts
      // under the window's 20-pixel menu bar), clicked once the title answers picks. The button
      // is held a tenth of a second, as a hand holds it.
      const std::string window = ActivateGameWindow(desktop.Display());
      std::system((xdotool + "windowactivate --sync " + window + " mousemove --window " + window +
                   " 512 334 mousedown 1 sleep 0.1 mouseup 1 >/dev/null 2>&1")
                      .c_str());
      opened = WaitForText(run.LogPath(), "ShowConfigDialog", 60);
      if (!opened) desktop_then = DesktopAt(xdotool, window, game);
      // Off the game's window, onto the screen's corner, and the dialog closed there by Escape
      // once it has the keyboard.
      focused = WaitForActiveWindow(desktop.Display(), WindowNamed(desktop.Display(), "環境設定"));
      std::system((xdotool + "mousemove 5 5 >/dev/null 2>&1").c_str());
      std::system((xdotool + "key Escape >/dev/null 2>&1").c_str());
      closed = WaitForText(run.LogPath(), "Sound levels:", 60);
      // Where the pointer is once the title has taken the player back and drawn itself again.
      back = WaitForText(run.LogPath(), "title: back\t3", 60) && WaitForFrames(frame_times, 2);
      where = FirstLine(xdotool + "getmouselocation 2>/dev/null");
    }
    game.Stop();
    ASSERT_TRUE(titled) << run.Report();
  }
  ASSERT_TRUE(opened) << desktop_then << run.Report();
  ASSERT_TRUE(focused) << "the settings dialog never had the keyboard" << run.Report();
  ASSERT_TRUE(closed) << run.Report();
  ASSERT_TRUE(back) << run.Report();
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

// The game's name wholly in: its letters in their own colour (within 2 of 255, 236, 170), no
// longer faded into the sky nor sliding (which NamePixels counts from 85% in, 4 pixels above
// its place).
int NameLettersWhollyIn(const RunPicture& picture) {
  int letters = 0;
  for (int y = 100; y < 165; ++y)
    for (int x = 400; x < 625; ++x)
      letters += std::abs(picture.r(x, y) - 255) <= 2 && std::abs(picture.g(x, y) - 236) <= 2 &&
                 std::abs(picture.b(x, y) - 170) <= 2;
  return letters;
}

// While the settings dialog is open the game draws no frame; moved aside, the dialog (its
// balloon gone with it) uncovers the title whole (its name and buttons, "設定" chosen), not a
// trail of itself; closed, the title is the same but for "設定", now lit under the pointer.
// Pictures of the game's window as the X server holds it (xwd). Skipped where Xvfb, openbox,
// xdotool or xwd is missing.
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
  const std::string captured = (run.home / "dialog.png").string();
  const std::string frame_times = (run.home / "frame-times.txt").string();
  bool opened = false, drawn = false, moved = false, popups_gone = false, uncovered = false, shut = false, back = false;
  std::string desktop_then;
  RunPicture aside, after;
  {
    BackgroundGame game(run, "--dialog-capture " + captured + " --frame-times " + frame_times);
    const bool titled = PressStartOnStartupDialog(run.LogPath(), desktop.Display()) &&
                        WaitForText(run.LogPath(), "title: open", 60);
    if (titled) {
      const std::string window = ActivateGameWindow(desktop.Display());
      const std::string xwd = "DISPLAY=" + desktop.Display() + " timeout 60 " + kXTool + "xwd -silent -id ";
      auto picture = [&](const std::string& id, const std::string& file, RunPicture* into) {
        std::system((xwd + id + " >" + file + " 2>/dev/null").c_str());
        return ReadXwd(ScratchFolder::Read(file), into);
      };
      // The player clicks once the game's name has come in whole: on a first run, whose frames
      // compile their programs, that takes longer than on later ones. (Clicked while the name
      // still slid in, the title under the dialog would show it where it was then.)
      RunPicture opening;
      WaitUntil([&] { return picture(window, under, &opening) && NameLettersWhollyIn(opening) > 1500; }, 60);
      std::system((xdotool + "windowactivate --sync " + window + " mousemove --window " + window +
                   " 512 334 mousedown 1 sleep 0.1 mouseup 1 >/dev/null 2>&1")
                      .c_str());
      opened = WaitForText(run.LogPath(), "ShowConfigDialog", 60);
      if (!opened) desktop_then = DesktopAt(xdotool, window, game);
      // The dialog has been drawn over the window once the game has taken its picture.
      drawn = WaitForText(run.LogPath(), "Dialog: captured \"" + captured + "\" (" + Sjis("環境設定") + ")", 60);
      const std::string dialog = WindowNamed(desktop.Display(), "環境設定");
      // Where the dialog stands over the game's window, and how it looks there.
      const Area game_area = WindowArea(xdotool, window), dialog_area = WindowArea(xdotool, dialog);
      RunPicture face;
      const bool faced = !dialog.empty() && picture(dialog, (run.home / "dialog.xwd").string(), &face);
      // The pointer rests on a control of the dialog: that control's balloon, a window of its
      // own, stands over the game's window too.
      const std::vector<std::string> balloons = PopupsOver(desktop.Display(), game_area);
      // The dialog goes to the screen's right edge, clear of the game's window, and from under
      // the pointer: the balloon goes.
      moved = faced && std::system((xdotool + "windowmove --sync " + dialog + " 1340 0 >/dev/null 2>&1").c_str()) == 0;
      popups_gone = moved;
      for (const std::string& balloon : balloons)
        popups_gone = popups_gone && WaitForWindowGone(desktop.Display(), balloon);
      // The game paints the title again wherever the dialog and its balloon stood.
      uncovered = popups_gone && WaitUntil(
                                     [&] {
                                       return picture(window, under, &aside) && PaintedWhole(aside) &&
                                              ShowsLittleOf(aside, game_area, face, dialog_area);
                                     },
                                     60);
      std::system((xdotool + "key Escape >/dev/null 2>&1").c_str());
      shut = WaitForText(run.LogPath(), "Sound levels:", 60);
      // The title taken back and drawn again after the dialog.
      back = WaitForText(run.LogPath(), "title: back\t3", 60) && WaitForFrames(frame_times, 2) &&
             picture(window, closed, &after);
    }
    game.Stop();
    ASSERT_TRUE(titled) << run.Report();
  }
  ASSERT_TRUE(opened) << desktop_then << run.Report();
  ASSERT_TRUE(drawn) << run.Report();
  ASSERT_TRUE(moved) << run.Report();
  EXPECT_TRUE(popups_gone) << "the dialog's balloon stayed over the game's window after the dialog left the pointer";
  EXPECT_TRUE(uncovered) << "the window still shows the dialog (or nothing) where it stood" << run.Report();
  ASSERT_TRUE(shut) << run.Report();
  ASSERT_TRUE(back) << run.Report();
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
    for (int x = 0; x < aside.w; ++x) differing += !InSettingsButton(x, y) && Differs(aside.At(x, y), after.At(x, y));
  EXPECT_LT(differing, aside.w * aside.h / 200);
}

}  // namespace
