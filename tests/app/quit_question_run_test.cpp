// The quit question on a real desktop (Xvfb with openbox): while it is open the window tells
// the window manager that it cannot be closed, and after Yes the demo's farewell voice plays
// while the window, shrunk to a single pixel without its frame, waits for it before closing.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>

#include "core/scratch_folder.h"
#include "desktop.h"

namespace {

TEST(QuitQuestionRun, TheOpenQuestionKeepsTheWindowOpenAndTheFarewellShrinksItToAPixel) {
  if (!Installed("Xvfb") || !Installed("openbox") || !Installed("xdotool") || !Installed("xprop") ||
      !Installed("xwininfo"))
    GTEST_SKIP() << "Xvfb, openbox, xdotool, xprop or xwininfo is not installed";
  ScratchFolder scratch;
  Desktop desktop(scratch.path() / "desktop", true);
  ASSERT_TRUE(desktop.Ready()) << "the X server or the window manager did not start";
  const GameRun run = PlayerRunOn(desktop, scratch.path() / "game");
  BackgroundGame background(run, "");
  const bool started = PressStartOnStartupDialog(run.LogPath(), desktop.Display()) &&
                       WaitForText(run.LogPath(), "_global: initialized", 60);
  const std::string x = "DISPLAY=" + desktop.Display() + " timeout 30 " + kXTool;
  // Each key is held for 0.15 s (shorter than the menus' repeat delay): the game reads the
  // keyboard once a frame, and a tap pressed and released between two reads of a busy
  // machine's slow frames would be missed.
  auto keys = [&](const std::string& names) {
    std::istringstream list(names);
    std::string chain, name;
    while (list >> name) chain += " keydown " + name + " sleep 0.15 keyup " + name + " sleep 0.15";
    std::system((x + "xdotool" + chain + " >/dev/null 2>&1").c_str());
  };
  std::string game, hints, shape;
  bool asked = false, shrunk = false;
  int looks = 0;
  if (started) {
    std::this_thread::sleep_for(std::chrono::seconds(2));
    game = Output(x + "xdotool search --onlyvisible --name '^Vostrel$' 2>/dev/null | head -1");
    while (!game.empty() && game.back() == '\n') game.pop_back();
    std::system((x + "xdotool windowactivate --sync " + game + " >/dev/null 2>&1").c_str());
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // The system menu's sixth item, quit.
    keys("F6");
    if (WaitForText(run.LogPath(), "system menu: opened", 30)) {
      keys("Down Down Down Down Down Return");
      asked = WaitForText(run.LogPath(), "system menu: item 6", 30);
      std::this_thread::sleep_for(std::chrono::seconds(1));
      hints = Output(x + "xprop -id " + game + " _MOTIF_WM_HINTS");
      // The question's cursor starts on Yes. The window stays shrunk only while the farewell
      // voice plays (under a second), and a busy machine can take longer than that to start
      // a program: the window is watched from before the answer is given until it is seen
      // shrunk or is gone, while the key goes on another thread.
      std::thread answer([&] { keys("Return"); });
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
      while (!shrunk && std::chrono::steady_clock::now() < deadline) {
        shape = Output(x + "xwininfo -shape -id " + game + " 2>/dev/null");
        if (shape.empty()) break;  // closed
        ++looks;
        shrunk = shape.find("Window shape extents:  1x1+0+0") != std::string::npos;
        if (!shrunk) std::this_thread::sleep_for(std::chrono::milliseconds(30));
      }
      answer.join();
    }
  }
  const bool waited = WaitForText(run.LogPath(), "QuitGame: waiting", 30);
  background.Stop();
  ASSERT_TRUE(started) << run.Report();
  ASSERT_TRUE(asked) << run.Report();
  // The functions offered to the manager leave closing out (0x1e: resize, move, minimise, maximise).
  EXPECT_NE(hints.find("0x3, 0x1e,"), std::string::npos) << hints;
  EXPECT_TRUE(waited) << run.Report();
  EXPECT_TRUE(shrunk) << looks << " looks at the window before it closed\n" << shape << run.Report();
}

}  // namespace
