// The start of the real program: on a display the start-up dialog comes first (captured as a
// picture) and its start button starts the game; a run nobody answers skips it; after a run
// that did not end normally the notice comes first.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/registry.h"
#include "core/text_literal.h"
#include "desktop.h"
#include "game_run.h"
#include "platform/image/png_file.h"
#include "platform/settings_store.h"
#include "platform/win_types.h"

namespace {

TEST(StartupDialogRun, OnADisplayTheStartupDialogComesFirstAndStartsTheGame) {
  if (!Installed("Xvfb") || !Installed("openbox") || !Installed("xdotool"))
    GTEST_SKIP() << "Xvfb, openbox or xdotool is not installed";
  ScratchFolder scratch;
  Desktop desktop(scratch.path() / "desktop", true);
  ASSERT_TRUE(desktop.Ready()) << "the X server or the window manager did not start";
  // Without the network the news tab shows the local page.
  const GameRun run = PlayerRunOn(desktop, scratch.path() / "game");
  const std::string picture = (run.home / "dialog.png").string();
  BackgroundGame background(run, "--dialog-capture " + picture);
  const bool captured = WaitForText(run.LogPath(), "Dialog: captured \"" + picture + "\" (Vostrel)", 60);
  // The news tab shows the local page and fits it to the view, where the web engine is
  // installed (without it the tab stays empty, as the log says).
  bool news = false, engine = true;
  for (int i = 0; captured && i < 1200 && !news && engine; ++i) {
    const std::string text = ScratchFolder::Read(run.LogPath());
    news = text.find("NewsPage: loaded; zoom ") != std::string::npos;
    engine = text.find("WebView: no web engine") == std::string::npos &&
             text.find("WebView: built without a web engine") == std::string::npos;
    if (!news && engine) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // Nothing of the game starts while the dialog is up.
  const bool early = ScratchFolder::Read(run.LogPath()).find("_global: initialized") != std::string::npos;
  const bool pressed = captured && PressStartOnStartupDialog(run.LogPath(), desktop.Display());
  const bool started = pressed && WaitForText(run.LogPath(), "_global: initialized", 60);
  background.Stop();
  ASSERT_TRUE(captured) << run.Report();
  EXPECT_FALSE(early);
  EXPECT_TRUE(news || !engine) << run.Report();
  ASSERT_TRUE(started) << run.Report();

  const std::string log = run.Log();
  const auto shown = log.find("StartupDialog: shown");
  ASSERT_NE(shown, std::string::npos) << log;
  const auto start = log.find("StartupDialog: the game starts", shown);
  ASSERT_NE(start, std::string::npos) << log;
  EXPECT_NE(log.find("_global: initialized", start), std::string::npos) << log;
  // The picture is the dialog: a window of its own size with more than a flat fill.
  int w = 0, h = 0;
  std::vector<std::uint32_t> pixels;
  ASSERT_TRUE(platform::ReadPngFile(picture, &w, &h, &pixels));
  EXPECT_GT(w, 300);
  EXPECT_GT(h, 200);
  EXPECT_LT(w, 1600);
  std::set<std::uint32_t> colours(pixels.begin(), pixels.end());
  EXPECT_GT(colours.size(), 8u);
  // The dialog's own background runs round its lower and right edges: the start button does
  // not reach the window's edge, where the window manager's frame would seem to go on with it
  // (a click there misses it).
  const std::uint32_t ground = pixels[static_cast<std::size_t>(h - 1) * w + w / 2];
  int off_ground = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (y >= h - 6 || x >= w - 6) off_ground += pixels[static_cast<std::size_t>(y) * w + x] != ground;
  EXPECT_EQ(off_ground, 0);
  // The run started: its crash marker went up and came down again at the normal end.
  EXPECT_EQ(run.StoredDword("SafetyQuit", 99), 0u);
}

// A player who allows the network but has no servers set: the start-up asks no update
// server (none is built in) and the news tab shows the local page, saying that the server
// could not be reached. Nothing leaves the machine.
TEST(StartupDialogRun, WithTheNetworkOnAndNoServersSetNothingIsAskedAndTheLocalPageShows) {
  if (!Installed("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
  ScratchFolder scratch;
  Desktop desktop(scratch.path() / "desktop", false);
  ASSERT_TRUE(desktop.Ready()) << "the X server did not start";
  GameRun run = PlayerRunOn(desktop, scratch.path() / "game");
  run.WriteSettings("\"ConnectNetwork\"=dword:00000001\n\"AutoUpdate\"=dword:00000001\n");
  const std::string picture = (run.home / "dialog.png").string();
  BackgroundGame background(run, "--dialog-capture " + picture);
  const bool captured = WaitForText(run.LogPath(), "Dialog: captured \"" + picture + "\" (Vostrel)", 60);
  background.Stop();
  ASSERT_TRUE(captured) << run.Report();
  const std::string log = run.Log();
  const auto asked = log.find("update: no update server is set (\"UpdateServer\"); nothing is asked");
  const auto shown = log.find("StartupDialog: shown");
  EXPECT_NE(asked, std::string::npos) << log;
  EXPECT_LT(asked, shown) << "the update check comes before the dialog";
  EXPECT_NE(log.find("NewsPage: the news server could not be reached (no https \"GameServer\" is set); the local page "
                     "is shown"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("Connect failed"), std::string::npos) << log;
}

// A run that ends by itself answers nothing: no start-up dialog, and after a crash the notice
// takes its default, starting the game (which clears the marker).
TEST(StartupDialogRun, AfterACrashTheNoticeComesFirstAndAnAutomatedRunSkipsTheDialog) {
  ScratchFolder scratch;
  GameRun run{scratch.path() / "game", ""};
  run.WriteSettings("\"SafetyQuit\"=dword:00000001\n\"ConnectNetwork\"=dword:00000000\n");
  const std::string log = run.RunForLog("--frames 3");
  const auto notice = log.find(std::string("Dialog: no display; \"") + Sjis("お知らせ") + "\" answered with button 0");
  EXPECT_NE(notice, std::string::npos) << log;
  EXPECT_EQ(log.find("StartupDialog: shown"), std::string::npos) << log;
  EXPECT_NE(log.find("_global: initialized", notice == std::string::npos ? 0 : notice), std::string::npos) << log;
  EXPECT_EQ(run.StoredDword("SafetyQuit", 99), 0u);
}

// A dialog's picture that cannot be written (a FIFO in its place is never written into nor
// waited on) is said on stderr with the reason, and the run, quit as a player quits, fails.
TEST(StartupDialogRun, ADialogPictureThatCannotBeWrittenFailsTheRun) {
  if (!Installed("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
  ScratchFolder scratch;
  Desktop desktop(scratch.path() / "desktop", false);
  ASSERT_TRUE(desktop.Ready()) << "the X server did not start";
  const GameRun run = PlayerRunOn(desktop, scratch.path() / "game");
  const std::string picture = (run.home / "dialog.png").string();
  ASSERT_EQ(::mkfifo(picture.c_str(), 0600), 0);
  const std::string status = (run.home / "status.txt").string();
  const std::string pid = (run.home / "game.pid").string();
  std::system(("{ timeout -k 30 120 env " + run.Command("--dialog-capture " + picture) + " & echo $! >" + pid +
               "; wait $!; echo $? >" + status + "; } &")
                  .c_str());
  const bool refused =
      WaitForText(run.LogPath(), "Dialog: cannot capture \"" + picture + "\" (Vostrel): not a regular file", 60);
  std::system(("kill -TERM $(cat " + pid + ")").c_str());
  ASSERT_TRUE(WaitForText(status, "\n", 60)) << run.Report();
  ASSERT_TRUE(refused) << run.Report();
  EXPECT_EQ(run.Status(), 1) << run.Report();
  EXPECT_EQ(run.Err(), "vostrel: --dialog-capture: cannot write \"" + picture + "\": not a regular file\n")
      << run.Report();
}

}  // namespace
