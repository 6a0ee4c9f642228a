// The settings dialog of the real program: on a display (Xvfb with openbox), past the start-up
// dialog, F7 opens it
// (captured as a picture), F8 opens it at the sound page, a volume changed there acts at
// once and is stored, and the next start plays at it. The help menu's version command opens
// the version dialog between them. Skipped where Xvfb, openbox or xdotool is missing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "core/registry.h"
#include "core/text_literal.h"
#include "desktop.h"
#include "game_run.h"
#include "platform/image/png_file.h"
#include "platform/settings_store.h"
#include "platform/win_types.h"

namespace {

TEST(SettingsDialogRun, F7OpensTheDialogOnTheScreenAndAVolumeChangedIsKept) {
  if (!Installed("Xvfb") || !Installed("openbox") || !Installed("xdotool"))
    GTEST_SKIP() << "Xvfb, openbox or xdotool is not installed";
  ScratchFolder scratch;
  Desktop desktop(scratch.path() / "desktop", true);
  ASSERT_TRUE(desktop.Ready()) << "the X server or the window manager did not start";
  const GameRun run = PlayerRunOn(desktop, scratch.path() / "game");
  const std::string picture = (run.home / "dialog.png").string();
  const std::string settings_picture = (run.home / "settings.png").string();
  BackgroundGame background(run, "--dialog-capture " + picture);
  const bool started = PressStartOnStartupDialog(run.LogPath(), desktop.Display()) &&
                       WaitForText(run.LogPath(), "_global: initialized", 60) &&
                       WaitForText(run.LogPath(), "start: voice", 120);
  const std::string xdotool = "DISPLAY=" + desktop.Display() + " timeout 60 " + kXTool + "xdotool ";
  bool shown = false, version = false, closed = false;
  if (started) {
    // Keys go to the game's window once it has the keyboard (a dialog takes it when it opens).
    auto keys = [&](const std::string& names) {
      ActivateGameWindow(desktop.Display());
      std::system((xdotool + "key " + names + " >/dev/null 2>&1").c_str());
    };
    // Escape closes the dialog of that name, once it has the keyboard; true once it has gone.
    auto close = [&](const std::string& name) {
      const std::string dialog = WindowNamed(desktop.Display(), name);
      if (!WaitForActiveWindow(desktop.Display(), dialog)) return false;
      std::system((xdotool + "key Escape >/dev/null 2>&1").c_str());
      return WaitForWindowGone(desktop.Display(), dialog);
    };
    keys("F7");
    // Every dialog is captured as it appears (the start-up dialog was the first): this one is
    // the settings dialog's.
    shown = WaitForText(run.LogPath(), "Dialog: captured \"" + picture + "\" (" + Sjis("環境設定") + ")", 30);
    // Kept before the next dialog's picture takes its place.
    std::error_code ec;
    std::filesystem::copy_file(picture, settings_picture, ec);
    shown = shown && !ec && close("環境設定");
    // Alt+H opens the help menu, A its version command.
    keys("alt+h a");
    version = WaitForText(run.LogPath(), "Dialog: captured \"" + picture + "\" (" + Sjis("バージョン情報") + ")", 30) &&
              close("バージョン情報");
    keys("F8");
    // The keyboard starts on the master slider: Home turns it down to 0; Escape closes.
    if (WaitForActiveWindow(desktop.Display(), WindowNamed(desktop.Display(), "環境設定")))
      std::system((xdotool + "key Home Escape >/dev/null 2>&1").c_str());
    closed = WaitForText(run.LogPath(), "Sound levels:", 30);
  }
  background.Stop();
  ASSERT_TRUE(started) << run.Report();
  ASSERT_TRUE(shown) << run.Report();
  EXPECT_TRUE(version) << run.Report();
  ASSERT_TRUE(closed) << run.Report();

  const std::string log = run.Log();
  const auto f7 = log.find("ShowConfigDialog: page 41011");
  ASSERT_NE(f7, std::string::npos) << log;
  EXPECT_NE(log.find("ShowConfigDialog: page 41012", f7), std::string::npos) << log;
  EXPECT_NE(log.find("Sound levels: music 0, effects 0, voice 0"), std::string::npos) << log;
  // F7's picture is the settings dialog: a window of its own size with more than a flat fill.
  int w = 0, h = 0;
  std::vector<std::uint32_t> pixels;
  ASSERT_TRUE(platform::ReadPngFile(settings_picture, &w, &h, &pixels));
  EXPECT_GT(w, 300);
  EXPECT_GT(h, 200);
  EXPECT_LT(w, 1024);
  std::set<std::uint32_t> colours(pixels.begin(), pixels.end());
  EXPECT_GT(colours.size(), 8u);
  EXPECT_EQ(run.StoredDword("MasterVolume", 99), 0u);
  EXPECT_EQ(run.StoredDword("MusicVolume", 99), 99u);  // untouched: not stored

  // The next start plays at the stored volume: its page (opened by F8 and closed at once,
  // nobody being there to answer) finds every level at 0.
  GameRun next{run.home, ""};
  const std::string input = (run.home / "f8.txt").string();
  std::ofstream(input) << "10 key F8 down\n11 key F8 up\n";
  std::filesystem::remove(run.LogPath());
  const std::string again = next.RunForLog("--frames 30 --input " + input);
  EXPECT_NE(again.find("Sound levels: music 0, effects 0, voice 0"), std::string::npos) << again;
}

// Without a display the dialog takes nobody's answers: F8 opens the page and closes it,
// and nothing is written for settings nobody moved.
TEST(SettingsDialogRun, AHeadlessRunOpensAndClosesTheDialogWithoutStoringDefaults) {
  ScratchFolder scratch;
  GameRun run{scratch.path() / "game", ""};
  const std::string input = (run.home / "keys.txt").string();
  std::filesystem::create_directories(run.home);
  std::ofstream(input) << "10 key F10 down\n11 key F10 up\n20 key F8 down\n21 key F8 up\n";
  const std::string log = run.RunForLog("--frames 40 --input " + input);
  EXPECT_NE(log.find("ShowConfigDialog: page 41014"), std::string::npos) << log;
  EXPECT_NE(log.find("ShowConfigDialog: page 41012"), std::string::npos) << log;
  EXPECT_NE(log.find("Sound levels: music 3500, effects 9927, voice 10000"), std::string::npos) << log;
  for (const char* name : {"MasterVolume", "MusicVolume", "BalloonTime", "CursorSpeed", "TextureFilterMin"})
    EXPECT_EQ(run.StoredDword(name, 99), 99u) << name;
}

}  // namespace
