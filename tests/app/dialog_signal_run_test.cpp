// SIGTERM while a desktop dialog is open (on Xvfb with openbox) ends the game as a quit does:
// the dialog closes unanswered, the game ends with status 0 by itself (not by the watcher's
// forced end for a signal nobody took), the crash marker is cleared, and the first-run network
// question's answer is not stored (its default "yes" is no answer of the player's). The crash
// notice so closed keeps the marker of the crash it tells of: it comes again at the next start.
// No dialog is touched after it is gone (GTK would say so on stderr).
// Skipped where Xvfb, openbox, xdotool or xwininfo is missing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "core/text_literal.h"
#include "desktop.h"
#include "game_run.h"

namespace {

TEST(DialogSignalRun, ASignalWhileADesktopDialogIsOpenEndsTheGameAsAQuit) {
  if (!Installed("Xvfb") || !Installed("openbox") || !Installed("xdotool") || !Installed("xwininfo"))
    GTEST_SKIP() << "Xvfb, openbox, xdotool or xwininfo is not installed";
  ScratchFolder scratch;
  Desktop desktop(scratch.path() / "desktop", true);
  ASSERT_TRUE(desktop.Ready()) << "the X server or the window manager did not start";
  const std::string xdotool = "DISPLAY=" + desktop.Display() + " timeout 60 " + kXTool + "xdotool ";
  // Waits until a window of the title is on the screen, as the X server lists it (xdotool does
  // not match a title outside ASCII).
  const auto listed = [&](const char* title) {
    const std::string grep = "DISPLAY=" + desktop.Display() + " " + kXTool +
                             "xwininfo -root -tree 2>/dev/null | grep -qF '\"" + title + "\": (\"vostrel\"'";
    return std::system(("for i in $(seq 600); do " + grep + " && exit 0; sleep 0.1; done; exit 1").c_str()) == 0;
  };
  struct Case {
    const char* dialog;
    bool first_start;  // no settings yet: the network question comes first
    bool after_crash;  // the last run did not end normally: the crash notice comes first
    // Waits until the dialog is on the screen; false when it never came.
    std::function<bool(const GameRun&, const std::string& picture)> open;
  } cases[] = {
      {"the first-run network question", true, false,
       [&](const GameRun&, const std::string&) { return listed("確認"); }},
      {"the crash notice", false, true, [&](const GameRun&, const std::string&) { return listed("お知らせ"); }},
      {"the settings dialog over the running game (F7)", false, false,
       [&](const GameRun& run, const std::string& picture) {
         if (!PressStartOnStartupDialog(run.LogPath(), desktop.Display()) ||
             !WaitForText(run.LogPath(), "_global: initialized", 60))
           return false;
         std::system(
             (xdotool + "search --onlyvisible --name '^Vostrel$' windowactivate --sync key F7 >/dev/null 2>&1").c_str());
         return WaitForText(run.LogPath(), "Dialog: captured \"" + picture + "\" (" + Sjis("環境設定") + ")", 30);
       }},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    GameRun run = PlayerRunOn(desktop, scratch.path() / std::to_string(i));
    if (c.first_start) std::filesystem::remove(run.SettingsPath());
    if (c.after_crash)
      run.WriteSettings("\"ConnectNetwork\"=dword:00000000\n\"AutoUpdate\"=dword:00000000\n\"SafetyQuit\"=dword:00000001\n");
    const std::string picture = (run.home / "dialog.png").string();
    // The game runs under timeout (which passes the signal on and gives the game's status)
    // until the signal; the status is written when it ends.
    const std::string script = (run.home / "run.sh").string();
    const std::string status = (run.home / "status.txt").string();
    std::ofstream(script) << "timeout -k 30 120 env " << run.Command("--dialog-capture " + picture) << " &\n"
                          << "echo $! >" << (run.home / "game.pid").string() << "\nwait $!\necho $? >" << status
                          << "\n";
    std::system(("bash " + script + " &").c_str());
    const bool open = c.open(run, picture);
    std::system(("kill -TERM $(cat " + (run.home / "game.pid").string() + ")").c_str());
    const bool ended = WaitForText(status, "\n", 60);
    ASSERT_TRUE(open) << c.dialog << run.Report();
    ASSERT_TRUE(ended) << c.dialog << run.Report();
    EXPECT_EQ(run.Status(), 0) << c.dialog << run.Report();
    EXPECT_EQ(run.Err().find("did not stop"), std::string::npos) << c.dialog << run.Report();
    EXPECT_EQ(run.StoredDword("SafetyQuit", 0), c.after_crash ? 1u : 0u) << c.dialog << run.Report();
    EXPECT_EQ(run.Err().find("CRITICAL"), std::string::npos) << c.dialog << run.Report();
    if (c.first_start) {
      EXPECT_EQ(run.StoredDword("ConnectNetwork", 7), 7u) << c.dialog << run.Report();
      EXPECT_EQ(run.StoredDword("AutoUpdate", 7), 7u) << c.dialog << run.Report();
    } else {
      EXPECT_EQ(run.StoredDword("ConnectNetwork", 7), 0u) << c.dialog << run.Report();
    }
  }
}

}  // namespace
