// F1 in the real program: the game hides behind the black screen (the task tray or the
// notepad is asked for first when configured, and an automated run has neither), a second
// F1 asks to come back, and the unanswered question keeps the disguise (No is its default).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "core/scratch_folder.h"
#include "desktop.h"
#include "game_run.h"
#include "tray_manager.h"

namespace {

std::string Press(int frame, const char* key) {
  return std::to_string(frame) + " key " + key + " down\n" + std::to_string(frame + 1) + " key " + key + " up\n";
}

TEST(DisguiseRun, F1HidesTheGameAndTheTrayOrNotepadFallsBackToTheBlackScreen) {
  // An automated run shows no notepad and has no tray host: both take the black screen.
  const struct {
    const char* kind;
    const char* fallback;
  } cases[] = {
      {"00000002", "ToggleDisguise: no task tray; the black screen is used"},
      {"00000001", "ToggleDisguise: no notepad; the black screen is used"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    ScratchFolder scratch;
    GameRun run{scratch.path() / "game", ""};
    run.WriteSettings(std::string("\"WindowDisguiseType\"=dword:") + c.kind + "\n");
    const std::string input = (run.home / "keys.txt").string();
    std::ofstream(input) << Press(8, "F1") << Press(20, "F1");
    const std::string log = run.RunForLog("--frames 60 --input " + input);
    const std::size_t fallback = log.find(c.fallback);
    const std::size_t black = log.find("ToggleDisguise: black screen");
    ASSERT_NE(fallback, std::string::npos) << run.Report();
    ASSERT_NE(black, std::string::npos) << run.Report();
    EXPECT_LT(fallback, black);
    // The second F1's question takes its default answer, No: the disguise stays.
    EXPECT_NE(log.find("MessageBox: no display;", black), std::string::npos) << run.Report();
    EXPECT_EQ(log.find("ToggleDisguise: restored"), std::string::npos) << run.Report();
    // Still disguised at the end: the sound and title are put back before the devices go.
    EXPECT_NE(log.find("ToggleDisguise: ended at exit", black), std::string::npos) << run.Report();
  }
}

}  // namespace

namespace disguise_question_run {

// On a real desktop the question that ends the black screen is a dialog of its own that
// shows the disguise's icon and, belonging to the game's window, no task-bar entry; Return
// answers its default, No, and the black screen stays.
TEST(DisguiseRun, TheQuestionShowsTheDisguisesIconAndNoTaskBarEntry) {
  if (!Installed("Xvfb") || !Installed("openbox") || !Installed("xdotool") || !Installed("xprop"))
    GTEST_SKIP() << "Xvfb, openbox, xdotool or xprop is not installed";
  ScratchFolder scratch;
  Desktop desktop(scratch.path() / "desktop", true);
  ASSERT_TRUE(desktop.Ready()) << "the X server or the window manager did not start";
  const GameRun run = PlayerRunOn(desktop, scratch.path() / "game");
  run.WriteSettings("\"ConnectNetwork\"=dword:00000000\n\"AutoUpdate\"=dword:00000000\n"
                    "\"WindowDisguiseType\"=dword:00000000\n");
  BackgroundGame background(run, "");
  const bool started = PressStartOnStartupDialog(run.LogPath(), desktop.Display()) &&
                       WaitForText(run.LogPath(), "_global: initialized", 60);
  const std::string x = "DISPLAY=" + desktop.Display() + " timeout 30 " + kXTool;
  std::string dialog, state, icon;
  bool black = false, answered = false;
  // F1 once the opening's first page is up and the game's window has the keyboard.
  if (started && WaitForText(run.LogPath(), "start: voice", 120) && !ActivateGameWindow(desktop.Display()).empty()) {
    std::system((x + "xdotool key F1 >/dev/null 2>&1").c_str());
    black = WaitForText(run.LogPath(), "ToggleDisguise: black screen", 30);
    std::system((x + "xdotool key F1 >/dev/null 2>&1").c_str());
    // The question: the program's window that the desktop calls a dialog.
    for (int i = 0; i < 60 && dialog.empty(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      std::istringstream ids(Output(x + "xdotool search --onlyvisible --classname vostrel 2>/dev/null"));
      for (std::string id; std::getline(ids, id);)
        if (Output(x + "xprop -id " + id + " _NET_WM_WINDOW_TYPE").find("_NET_WM_WINDOW_TYPE_DIALOG") != std::string::npos)
          dialog = id;
    }
    if (!dialog.empty()) {
      state = Output(x + "xprop -id " + dialog + " _NET_WM_STATE");
      icon = Output(x + "xprop -id " + dialog + " _NET_WM_ICON | head -c 200");
      std::system((x + "xdotool windowactivate --sync " + dialog + " >/dev/null 2>&1").c_str());
      std::system((x + "xdotool key Return >/dev/null 2>&1").c_str());
      answered = WaitForWindowGone(desktop.Display(), dialog);
    }
  }
  background.Stop();
  ASSERT_TRUE(started) << run.Report();
  ASSERT_TRUE(black) << run.Report();
  ASSERT_FALSE(dialog.empty()) << "no question appeared" << run.Report();
  EXPECT_NE(state.find("_NET_WM_STATE_SKIP_TASKBAR"), std::string::npos) << state;
  // The disguise's icon: 32 × 32 pixels.
  EXPECT_TRUE(icon.find("32, 32") != std::string::npos || icon.find("(32 x 32)") != std::string::npos) << icon;
  // Answered, the question went, and the game was still disguised when it quit.
  ASSERT_TRUE(answered) << "the question stayed after Return" << run.Report();
  EXPECT_EQ(run.Log().find("ToggleDisguise: restored"), std::string::npos) << run.Report();
  EXPECT_NE(run.Log().find("ToggleDisguise: ended at exit"), std::string::npos) << run.Report();
}

}  // namespace disguise_question_run

namespace disguise_tray_run {

// A desktop whose panel has no status-notifier host but a tray manager: the task-tray
// disguise hides the window and the manager takes the icon; a click on the icon asks
// "戻しますか？", whose default No keeps the game hidden.
TEST(DisguiseRun, WithoutAStatusNotifierHostATrayManagerTakesTheIcon) {
  if (!Installed("Xvfb") || !Installed("openbox") || !Installed("xdotool") || !Installed("xprop"))
    GTEST_SKIP() << "Xvfb, openbox, xdotool or xprop is not installed";
  ScratchFolder scratch;
  Desktop desktop(scratch.path() / "desktop", true);
  ASSERT_TRUE(desktop.Ready()) << "the X server or the window manager did not start";
  TrayManager tray(desktop.Display());
  ASSERT_TRUE(tray.Ready()) << "the test's tray manager did not start";
  GameRun run = PlayerRunOn(desktop, scratch.path() / "game");
  run.WriteSettings("\"ConnectNetwork\"=dword:00000000\n\"AutoUpdate\"=dword:00000000\n"
                    "\"WindowDisguiseType\"=dword:00000002\n");
  BackgroundGame background(run, "");
  const bool started = PressStartOnStartupDialog(run.LogPath(), desktop.Display()) &&
                       WaitForText(run.LogPath(), "_global: initialized", 60);
  const std::string x = "DISPLAY=" + desktop.Display() + " timeout 30 " + kXTool;
  bool hidden_in_tray = false, game_hidden = false, asked = false, answered = false;
  std::string map_state;
  // F1 once the opening's first page is up and the game's window has the keyboard.
  const std::string game = started && WaitForText(run.LogPath(), "start: voice", 120)
                               ? ActivateGameWindow(desktop.Display())
                               : std::string();
  if (!game.empty()) {
    std::system((x + "xdotool key F1 >/dev/null 2>&1").c_str());
    hidden_in_tray = WaitForText(run.LogPath(), "ToggleDisguise: task tray", 30);
    game_hidden = WaitUntil(
        [&] {
          map_state = Output(x + "xwininfo -id " + game + " | grep 'Map State'");
          return !map_state.empty() && map_state.find("IsViewable") == std::string::npos;
        },
        30);
    if (tray.Icon()) {
      std::system((x + "xdotool mousemove --window " + std::to_string(tray.Icon()) + " 4 4 click 1 >/dev/null 2>&1").c_str());
      for (int i = 0; i < 40 && !asked; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        std::istringstream ids(Output(x + "xdotool search --onlyvisible --classname vostrel 2>/dev/null"));
        for (std::string id; std::getline(ids, id);)
          if (Output(x + "xprop -id " + id + " _NET_WM_WINDOW_TYPE").find("_NET_WM_WINDOW_TYPE_DIALOG") !=
              std::string::npos) {
            asked = true;
            std::system((x + "xdotool windowactivate --sync " + id + " >/dev/null 2>&1").c_str());
            std::system((x + "xdotool key Return >/dev/null 2>&1").c_str());
            answered = WaitForWindowGone(desktop.Display(), id);
          }
      }
    }
  }
  background.Stop();
  ASSERT_TRUE(started) << run.Report();
  EXPECT_NE(run.Log().find("Tray: the icon is embedded in the desktop's tray"), std::string::npos) << run.Report();
  ASSERT_TRUE(hidden_in_tray) << run.Report();
  EXPECT_TRUE(game_hidden) << map_state;
  EXPECT_NE(tray.Icon(), 0u) << "no icon docked";
  EXPECT_TRUE(asked) << "a click on the icon asked nothing" << run.Report();
  EXPECT_TRUE(answered) << "the question stayed after Return" << run.Report();
  EXPECT_EQ(run.Log().find("ToggleDisguise: restored"), std::string::npos) << run.Report();
  EXPECT_NE(run.Log().find("ToggleDisguise: ended at exit"), std::string::npos) << run.Report();
}

}  // namespace disguise_tray_run
