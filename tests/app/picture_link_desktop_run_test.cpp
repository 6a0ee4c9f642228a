// The opening's star in a real framed window (Xvfb with openbox): after the third page and its
// message box, the small picture of the scene waits in the upper right corner with a white mark
// under it, and only the mark answers. The window's menu bar stands above the picture, so the
// window's points and the picture's differ by its height: a click on the mark where the window
// shows it picks it, and so do the arrow keys and Return with the pointer elsewhere (the key
// puts the pointer on the mark, whose picture hangs above its own position). Skipped where
// Xvfb, openbox, xdotool or xwd is missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "core/scratch_folder.h"
#include "desktop.h"
#include "game_run.h"
#include "screenshots.h"

namespace {

// The white mark in the window's picture (menu bar included), searched for right of the
// middle in the upper half: its top row is a white run at least 8 wide (the night sky's stars
// are dots), and its middle is the middle of the white pixels from there down; false when
// there is none.
bool FindMark(const RunPicture& window, POINT* middle) {
  auto white = [&](int x, int y) { return window.r(x, y) > 235 && window.g(x, y) > 235 && window.b(x, y) > 235; };
  for (int y = 100; y < window.h / 2; ++y)
    for (int x = window.w / 2; x + 8 < window.w; ++x) {
      int run = 0;
      while (run < 8 && white(x + run, y)) ++run;
      if (run < 8) continue;
      long sx = 0, sy = 0, n = 0;
      for (int my = y; my < std::min(y + 12, window.h); ++my)
        for (int mx = std::max(x - 4, 0); mx < std::min(x + 16, window.w); ++mx)
          if (white(mx, my)) sx += mx, sy += my, ++n;
      *middle = POINT{static_cast<LONG>(sx / n), static_cast<LONG>(sy / n)};
      return true;
    }
  return false;
}

// How the player picks the mark once the selection waits.
enum class Way { kClickWhereDrawn, kArrowKeyAndReturn };

void PickTheStar(Way way) {
  if (!Installed("Xvfb") || !Installed("openbox") || !Installed("xdotool") || !Installed("xwd"))
    GTEST_SKIP() << "Xvfb, openbox, xdotool or xwd is not installed";
  ScratchFolder scratch;
  Desktop desktop(scratch.path() / "desktop", true);
  ASSERT_TRUE(desktop.Ready()) << "the X server or the window manager did not start";
  GameRun run = PlayerRunOn(desktop, scratch.path() / "game");
  // Every page shows whole at once: one Return reads it.
  run.WriteSettings("\"ConnectNetwork\"=dword:00000000\n\"AutoUpdate\"=dword:00000000\n\"TextSpeed\"=dword:0000000c\n");
  run.draws_pixels = true;  // the mark is looked for in the window's picture
  const std::string xdotool = "DISPLAY=" + desktop.Display() + " timeout 60 " + kXTool + "xdotool ";
  const std::string xwd = "DISPLAY=" + desktop.Display() + " timeout 60 " + kXTool + "xwd -silent -id ";
  const std::string frame_times = (run.home / "frame-times.txt").string();
  const std::string shot = (run.home / "window.xwd").string();
  RunPicture window_picture;
  POINT mark{};
  bool opened = false, read = false, waiting = false, found = false, picked = false;
  {
    BackgroundGame game(run, "--frame-times " + frame_times);
    opened = PressStartOnStartupDialog(run.LogPath(), desktop.Display()) &&
             WaitForText(run.LogPath(), "start: voice", 60);
    if (opened) {
      const std::string window = ActivateGameWindow(desktop.Display());
      const std::string on_window = " --window " + window + " ";
      // The pointer rests over the room's wall, away from the corner picture.
      std::system((xdotool + "mousemove" + on_window + "300 400 >/dev/null 2>&1").c_str());
      // Presses a key (or clicks) until the log says it was taken: a press the scenario was
      // not yet waiting for is pressed again once the game has shown 30 more frames.
      auto until = [&](const std::string& act, const std::string& text) {
        for (int tries = 0; tries < 10; ++tries) {
          std::system((xdotool + act + " >/dev/null 2>&1").c_str());
          const std::size_t before = Occurrences(ScratchFolder::Read(frame_times), "\n");
          if (WaitUntil(
                  [&] {
                    return ScratchFolder::Read(run.LogPath()).find(text) != std::string::npos ||
                           Occurrences(ScratchFolder::Read(frame_times), "\n") >= before + 30;
                  },
                  60) &&
              ScratchFolder::Read(run.LogPath()).find(text) != std::string::npos)
            return true;
        }
        return false;
      };
      // Page 1, the choice's first answer, page 2, page 3; the message box closes on a click
      // on it (in the middle of the picture).
      read = until("key Return", "start: page 1 read") && until("key Return", "start: choice\t") &&
             until("key Return", "start: page 2 read") && until("key Return", "start: page 3 read") &&
             until("mousemove" + on_window + "512 308 click 1", "start: message box closed");
      std::system((xdotool + "mousemove" + on_window + "300 400 >/dev/null 2>&1").c_str());
      waiting = read && WaitForText(run.LogPath(), "click selection: 1 targets", 60) && WaitForFrames(frame_times, 2);
      // The mark once the scene's fades have ended and it is drawn whole.
      found = waiting && WaitUntil(
                             [&] {
                               return std::system((xwd + window + " >" + shot + " 2>/dev/null").c_str()) == 0 &&
                                      ReadXwd(ScratchFolder::Read(shot), &window_picture) &&
                                      FindMark(window_picture, &mark);
                             },
                             60);
      if (found && way == Way::kClickWhereDrawn) {
        std::system((xdotool + "mousemove" + on_window + std::to_string(mark.x) + " " + std::to_string(mark.y) +
                     " >/dev/null 2>&1")
                        .c_str());
        WaitForFrames(frame_times, 2);
        std::system((xdotool + "click 1 >/dev/null 2>&1").c_str());
      } else if (found) {
        std::system((xdotool + "key Right >/dev/null 2>&1").c_str());
        WaitForFrames(frame_times, 2);
        std::system((xdotool + "key Return >/dev/null 2>&1").c_str());
      }
      picked = found && WaitForText(run.LogPath(), "start: link\t1", 60);
    }
    game.Stop();
  }
  ASSERT_TRUE(opened) << run.Report();
  ASSERT_TRUE(read) << run.Report();
  ASSERT_TRUE(waiting) << run.Report();
  ASSERT_EQ(window_picture.w, 1024);
  ASSERT_EQ(window_picture.h, 596);  // the menu bar's 20 pixels over the picture
  ASSERT_TRUE(found) << "no white mark in the window's picture";
  // The mark stands under the corner picture, at 0.85 and 0.3 of the picture below the bar.
  EXPECT_NEAR(mark.x, 870, 12);
  EXPECT_NEAR(mark.y, 20 + 167, 12);
  EXPECT_TRUE(picked) << "the mark at " << mark.x << "," << mark.y << " of the window was not picked"
                      << run.Report();
  EXPECT_NE(run.Log().find("click selection: target 0 (code 1)"), std::string::npos) << run.Report();
}

TEST(PictureLinkDesktopRun, AClickOnTheMarkWhereTheWindowShowsItPicksIt) { PickTheStar(Way::kClickWhereDrawn); }

TEST(PictureLinkDesktopRun, AnArrowKeyAndReturnPickTheMarkWithThePointerElsewhere) {
  PickTheStar(Way::kArrowKeyAndReturn);
}

}  // namespace
