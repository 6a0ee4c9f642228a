// The balloons of the dialogs' controls on a real desktop (Xvfb with openbox): on the
// start-up dialog's settings page the pointer rests on a button, its balloon appears only
// after the player's "BalloonTime", and goes when the pointer leaves the button.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "core/scratch_folder.h"
#include "desktop.h"

namespace {

TEST(DialogBalloonRun, ABalloonWaitsThePlayersDelayAndGoesWhenThePointerLeaves) {
  if (!Installed("Xvfb") || !Installed("openbox") || !Installed("xdotool") || !Installed("xwininfo"))
    GTEST_SKIP() << "Xvfb, openbox, xdotool or xwininfo is not installed";
  ScratchFolder scratch;
  Desktop desktop(scratch.path() / "desktop", true);
  ASSERT_TRUE(desktop.Ready()) << "the X server or the window manager did not start";
  GameRun run = PlayerRunOn(desktop, scratch.path() / "game");
  // Ten seconds of rest before a balloon: the early look comes a second after the pointer
  // rests, and a busy machine can take seconds to start the program that looks.
  run.WriteSettings("\"ConnectNetwork\"=dword:00000000\n\"AutoUpdate\"=dword:00000000\n\"BalloonTime\"=dword:00002710\n");
  const std::string picture = (run.home / "dialog.png").string();
  BackgroundGame background(run, "--dialog-capture " + picture);
  ASSERT_TRUE(WaitForText(run.LogPath(), "StartupDialog: the game can start", 60)) << run.Report();
  const std::string xdotool = "DISPLAY=" + desktop.Display() + " timeout 30 " + kXTool + "xdotool ";
  auto dialog = [&](const std::string& commands) {
    std::system((xdotool + "search --sync --onlyvisible --name '^Vostrel$' windowactivate --sync " + commands +
                 " >/dev/null 2>&1")
                    .c_str());
  };
  // The balloon is a window of the desktop's named after its text (it is destroyed when it goes).
  const std::string windows = "DISPLAY=" + desktop.Display() + " timeout 30 " + kXTool + "xwininfo -root -children 2>/dev/null | grep -q '\"" +
                              std::string("解像度の設定を初期設定に戻します。") + "\"'";
  auto balloon_shown = [&](int wait_seconds) {
    for (int i = 0; i <= wait_seconds * 4; ++i) {
      if (std::system(windows.c_str()) == 0) return true;
      if (i < wait_seconds * 4) std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    return false;
  };
  // The settings tab, then the pointer on its "解像度を戻す" button (laid out as the
  // dialog's picture shows).
  // (The dialog takes the click, then the pointer's move, in that order.)
  dialog("mousemove --window %1 133 25 click 1 mousemove --window %1 654 101");
  // A second of the ten: a balloon that does not wait for BalloonTime would be up by then. (This
  // wait gives a fault its time to show; a busy machine can only make the check pass.)
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const bool early = balloon_shown(0);
  const bool later = balloon_shown(30);
  // Off the button, onto the page's first label: the balloon goes.
  dialog("mousemove --window %1 28 67");
  const bool gone = WaitUntil([&] { return !balloon_shown(0); }, 30);
  background.Stop();
  EXPECT_FALSE(early) << "the balloon did not wait for BalloonTime";
  EXPECT_TRUE(later) << "no balloon on the resting pointer" << run.Report();
  EXPECT_TRUE(gone) << "the balloon stayed after the pointer left its button";
}

}  // namespace
