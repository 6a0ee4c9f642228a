// The framed window under a real window manager (Xvfb with openbox): the position stored at
// a quit is where the next start puts the picture, so the window does not wander down by the
// title bar's height from one start to the next. Skipped where Xvfb, openbox or xdotool is missing.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "core/registry.h"
#include "desktop.h"
#include "game_run.h"
#include "platform/settings_store.h"
#include "platform/win_types.h"

namespace {

namespace fs = std::filesystem;

// Starts the game on the display, lets it settle, runs `meanwhile` (what a player does on the same
// display), then quits the game the way Ctrl+C does (a normal quit that stores the window's
// rectangle). "" once the game had started and ended as a quit ends it, else what went wrong.
std::string PlayAndQuit(const GameRun& run, const std::string& display, const std::function<void()>& meanwhile = {}) {
  fs::remove(run.LogPath());
  const std::string pid = (run.home / "game.pid").string();
  const std::string frame_times = (run.home / "frame-times.txt").string();
  std::system(("timeout -s KILL 120 env " + run.Command("--frame-times " + frame_times) + " & echo $! >" + pid).c_str());
  // Settled: the opening's first page is up and drawn, its first frames (which build the
  // page's programs) are over, and the window is shown with the manager's frame round it.
  const bool started = PressStartOnStartupDialog(run.LogPath(), display) &&
                       WaitForText(run.LogPath(), "_global: initialized", 60) &&
                       WaitForText(run.LogPath(), "start: voice", 120) && WaitForFrames(frame_times, 10) &&
                       !ActivateGameWindow(display).empty();
  if (started && meanwhile) meanwhile();
  const std::string game = std::to_string(std::atoi(ScratchFolder::Read(pid).c_str()));
  // The recorded process is `timeout`; the game is its child. Its end is awaited however long a
  // busy machine makes its shut-down (the kill after two minutes bounds it): the next start
  // would otherwise find the single-instance lock still held.
  std::system(("pkill -TERM -P " + game).c_str());
  for (int i = 0; i < 2600 && std::system(("kill -0 " + game + " 2>/dev/null").c_str()) == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  if (!started) return "the game did not start";
  // A quit clears the crash marker; a game ended otherwise leaves it for the next start's notice.
  if (run.StoredDword("SafetyQuit", 0) != 0) return "the game did not end as a quit does (its crash marker stayed)";
  return "";
}

RECT StoredWindowRect(const GameRun& run) {
  auto& store = platform::SettingsStore::Instance();
  store.SetFolder((run.home / "config/PellumorWorks/Vostrel").string());
  RECT r{-1, -1, -1, -1};
  ReadRegistryValue("main", "WindowRect", &r, sizeof r);
  store.SetFolder("");
  return r;
}

// A game run on the desktop whose first-run network question is answered already, as a
// player would have.
GameRun PlayerRun(const fs::path& home, const Desktop& desktop) {
  GameRun run{home, "SDL_VIDEODRIVER=x11 DISPLAY=" + desktop.Display() + " "};
  auto& store = platform::SettingsStore::Instance();
  store.SetFolder((run.home / "config/PellumorWorks/Vostrel").string());
  const DWORD no = 0;
  EXPECT_TRUE(WriteRegistryValue("main", "ConnectNetwork", REG_DWORD, &no, 4));
  EXPECT_TRUE(WriteRegistryValue("main", "AutoUpdate", REG_DWORD, &no, 4));
  store.SetFolder("");
  return run;
}

TEST(WindowManagerRun, TheWindowComesBackWhereItWasLeft) {
  if (!Installed("Xvfb") || !Installed("openbox") || !Installed("xdotool"))
    GTEST_SKIP() << "Xvfb, openbox or xdotool is not installed";
  ScratchFolder scratch;
  Desktop desktop(scratch.path() / "desktop", true);
  ASSERT_TRUE(desktop.Ready()) << "the X server or the window manager did not start";
  const GameRun run = PlayerRun(scratch.path() / "game", desktop);

  // The first start centres the window (1024 × 576 and the 20-pixel menu bar) on the screen.
  ASSERT_EQ(PlayAndQuit(run, desktop.Display()), "") << run.Log() << run.Report();
  const RECT first = StoredWindowRect(run);
  EXPECT_EQ(first.left, (1600 - 1024) / 2);
  EXPECT_EQ(first.top, (1000 - 596) / 2);
  EXPECT_EQ(first.right - first.left, 1024);
  EXPECT_EQ(first.bottom - first.top, 596);

  // The next starts put it back where it was.
  for (int start = 2; start <= 3; ++start) {
    ASSERT_EQ(PlayAndQuit(run, desktop.Display()), "") << run.Log() << run.Report();
    const RECT again = StoredWindowRect(run);
    EXPECT_EQ(again.left, first.left) << "start " << start;
    EXPECT_EQ(again.top, first.top) << "start " << start;
  }
}

// Alt+Enter twice: to full screen and back into the window where it was. Each key waits for the
// game to have taken the one before it: a busy machine may take seconds over a change of mode.
// (Only shown windows are searched: the dialogs' toolkit keeps a hidden window of the program's
// name.)
TEST(WindowManagerRun, AFullScreenRoundTripKeepsThePlace) {
  if (!Installed("Xvfb") || !Installed("openbox") || !Installed("xdotool"))
    GTEST_SKIP() << "Xvfb, openbox or xdotool is not installed";
  ScratchFolder scratch;
  Desktop desktop(scratch.path() / "desktop", true);
  ASSERT_TRUE(desktop.Ready()) << "the X server or the window manager did not start";
  const GameRun run = PlayerRun(scratch.path() / "game", desktop);
  ASSERT_EQ(PlayAndQuit(run, desktop.Display()), "") << run.Log() << run.Report();
  const RECT first = StoredWindowRect(run);
  const std::string xdotool = "DISPLAY=" + desktop.Display() + " timeout 60 " + kXTool + "xdotool ";
  // What the log holds after the last "Changed fullscreen mode" (npos while there is none).
  const auto after_full_screen = [&run]() -> std::string {
    const std::string log = run.Log();
    const auto full = log.rfind("Changed fullscreen mode");
    return full == std::string::npos ? std::string() : log.substr(full);
  };
  bool full_screen = false;
  bool windowed_again = false;
  ASSERT_EQ(PlayAndQuit(run, desktop.Display(),
                        [&] {
                          std::system((xdotool + "search --sync --onlyvisible --name '^Vostrel$' windowactivate "
                                                 "--sync %1 key alt+Return >/dev/null 2>&1")
                                          .c_str());
                          full_screen = WaitForText(run.LogPath(), "Changed fullscreen mode", 60);
                          if (!full_screen) return;
                          std::system((xdotool + "key alt+Return >/dev/null 2>&1").c_str());
                          for (int i = 0; i < 60 * 20 && !windowed_again; ++i) {
                            windowed_again = after_full_screen().find("Changed windowed mode") != std::string::npos;
                            if (!windowed_again) std::this_thread::sleep_for(std::chrono::milliseconds(50));
                          }
                        }),
            "")
      << run.Log() << run.Report();
  ASSERT_TRUE(full_screen) << run.Log();
  EXPECT_TRUE(windowed_again) << run.Log();
  const RECT again = StoredWindowRect(run);
  EXPECT_EQ(again.left, first.left);
  EXPECT_EQ(again.top, first.top);
}

// A run limited to a number of frames on a real display asks nobody anything: it ends by
// itself, and the first-run network question is neither answered nor stored.
TEST(WindowManagerRun, AnUnattendedRunOnADisplayAsksNothing) {
  if (!Installed("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
  ScratchFolder scratch;
  Desktop desktop(scratch.path() / "desktop", false);
  ASSERT_TRUE(desktop.Ready()) << "the X server did not start";
  GameRun run{scratch.path() / "game", "SDL_VIDEODRIVER=x11 DISPLAY=" + desktop.Display() + " "};
  ASSERT_EQ(std::system(("timeout -s KILL 120 env " + run.Command("--frames 5")).c_str()), 0) << run.Log() << run.Err();
  auto& store = platform::SettingsStore::Instance();
  store.SetFolder((run.home / "config/PellumorWorks/Vostrel").string());
  EXPECT_FALSE(store.HasValue("main", "ConnectNetwork"));
  store.SetFolder("");
}

}  // namespace
