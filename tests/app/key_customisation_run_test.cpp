// The key customisation program on a real display: its dialog shows a row for each function
// the game reads, the wheel over a key list picks the next key as a player's would, OK writes
// the key table the game reads, and キャンセル or Escape leaves it without writing anything.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/scratch_folder.h"
#include "desktop.h"

namespace {

// Points of the dialog (in its window) as its picture shows them: the key list of the third
// row (cancel, function 5), and the OK and キャンセル buttons.
constexpr const char* kCancelRowKeys = "215 172";
constexpr const char* kOkButton = "333 380";
constexpr const char* kCancelButton = "443 380";

struct PadConfigRun {
  std::filesystem::path home;
  std::string display;
  std::string Out() const { return ScratchFolder::Read((home / "out.txt").string()); }
  std::string Settings() const { return ScratchFolder::Read((home / "config/PellumorWorks/Vostrel/settings.cfg").string()); }
  // Starts the program in the background (killed after a minute should it hang).
  void Start() const {
    std::filesystem::create_directories(home / "config");
    const std::string out = (home / "out.txt").string();
    // The dialogs follow the video system: the desktop's, whatever the test runs under.
    std::system(("(SDL_VIDEODRIVER=x11 DISPLAY=" + display + " XDG_CONFIG_HOME=" + (home / "config").string() + " XDG_DATA_HOME=" +
                 (home / "data").string() + " XDG_RUNTIME_DIR=" + home.string() + " timeout -s KILL 60 " +
                 VOSTREL_BINARY_DIR + "/bin/vostrel-padconfig --dialog-capture " + (home / "dialog.png").string() +
                 " 0 >" + out + " 2>&1; echo \"status $?\" >>" + out + ") &")
                    .c_str());
  }
  // xdotool on the dialog's window.
  void Do(const std::string& commands) const {
    std::system((Xdotool() + "search --sync --onlyvisible --class padconfig windowactivate --sync " + commands +
                 " >/dev/null 2>&1")
                    .c_str());
  }
  // Keys as a player types them: to the focused window through the X server's test
  // extension. (Chained after a search, xdotool would send them to the found window as
  // synthetic events, which GTK and the window manager ignore.)
  void Keys(const std::string& names) const {
    Do("");
    std::system((Xdotool() + "key " + names + " >/dev/null 2>&1").c_str());
  }
  std::string Xdotool() const { return "DISPLAY=" + display + " timeout 20 " + kXTool + "xdotool "; }
};

TEST(KeyCustomisationRun, TheWheelPicksAKeyAndOkWritesTheTable) {
  if (!Installed("Xvfb") || !Installed("openbox") || !Installed("xdotool"))
    GTEST_SKIP() << "Xvfb, openbox or xdotool is not installed";
  ScratchFolder scratch;
  Desktop desktop(scratch.path() / "desktop", true);
  ASSERT_TRUE(desktop.Ready()) << "the X server or the window manager did not start";

  PadConfigRun ok{scratch.path() / "ok", desktop.Display()};
  ok.Start();
  ASSERT_TRUE(WaitForText(ok.home / "out.txt", "Dialog: captured", 30)) << ok.Out();
  // The third row (cancel, function 5): two notches of the wheel over its key list, from none
  // to Escape to the 1 key; then OK (the dialog is laid out as its picture shows).
  ok.Do(std::string("mousemove --window %1 ") + kCancelRowKeys + " click 5 click 5 mousemove --window %1 " + kOkButton +
        " click 1");
  ASSERT_TRUE(WaitForText(ok.home / "out.txt", "status", 30)) << ok.Out();
  EXPECT_NE(ok.Out().find("status 0"), std::string::npos) << ok.Out();
  // Function 5's entry, key code 2 (the 1 key), the others none.
  std::string expected = "\"KeyCustom\"=hex:";
  for (int i = 0; i < 48; ++i) expected += std::string(i ? "," : "") + (i == 20 ? "02" : "00");
  EXPECT_NE(ok.Settings().find(expected), std::string::npos) << ok.Settings();
}

TEST(KeyCustomisationRun, TheCancelButtonLeavesWithoutWritingAfterAKeyWasPicked) {
  if (!Installed("Xvfb") || !Installed("openbox") || !Installed("xdotool"))
    GTEST_SKIP() << "Xvfb, openbox or xdotool is not installed";
  ScratchFolder scratch;
  Desktop desktop(scratch.path() / "desktop", true);
  ASSERT_TRUE(desktop.Ready()) << "the X server or the window manager did not start";

  PadConfigRun run{scratch.path() / "cancel", desktop.Display()};
  run.Start();
  ASSERT_TRUE(WaitForText(run.home / "out.txt", "Dialog: captured", 30)) << run.Out();
  run.Do(std::string("mousemove --window %1 ") + kCancelRowKeys + " click 5 mousemove --window %1 " + kCancelButton +
         " click 1");
  ASSERT_TRUE(WaitForText(run.home / "out.txt", "status", 30)) << run.Out();
  EXPECT_NE(run.Out().find("status 0"), std::string::npos) << run.Out();
  EXPECT_EQ(run.Settings().find("KeyCustom"), std::string::npos) << run.Settings();
}

TEST(KeyCustomisationRun, EscapeLeavesWithoutWritingAfterAKeyWasPicked) {
  if (!Installed("Xvfb") || !Installed("openbox") || !Installed("xdotool"))
    GTEST_SKIP() << "Xvfb, openbox or xdotool is not installed";
  ScratchFolder scratch;
  Desktop desktop(scratch.path() / "desktop", true);
  ASSERT_TRUE(desktop.Ready()) << "the X server or the window manager did not start";

  PadConfigRun run{scratch.path() / "escape", desktop.Display()};
  run.Start();
  ASSERT_TRUE(WaitForText(run.home / "out.txt", "Dialog: captured", 30)) << run.Out();
  // A key picked on the cancel row, then Escape: the pick is dropped with the dialog.
  run.Do(std::string("mousemove --window %1 ") + kCancelRowKeys + " click 5");
  run.Keys("Escape");
  ASSERT_TRUE(WaitForText(run.home / "out.txt", "status", 30)) << run.Out();
  EXPECT_NE(run.Out().find("status 0"), std::string::npos) << run.Out();
  EXPECT_EQ(run.Settings().find("KeyCustom"), std::string::npos) << run.Settings();
}

// A picture asked for that cannot be written (a FIFO in its place) is never written into, and
// the run that could not do it ends with status 1 and says why, however the dialog closed.
TEST(KeyCustomisationRun, ADialogPictureThatCannotBeWrittenFailsTheRun) {
  if (!Installed("Xvfb") || !Installed("openbox") || !Installed("xdotool"))
    GTEST_SKIP() << "Xvfb, openbox or xdotool is not installed";
  ScratchFolder scratch;
  Desktop desktop(scratch.path() / "desktop", true);
  ASSERT_TRUE(desktop.Ready()) << "the X server or the window manager did not start";

  PadConfigRun run{scratch.path() / "fifo", desktop.Display()};
  std::filesystem::create_directories(run.home);
  const std::string picture = (run.home / "dialog.png").string();
  ASSERT_EQ(::mkfifo(picture.c_str(), 0600), 0);
  run.Start();
  ASSERT_TRUE(WaitForText(run.home / "out.txt", "Dialog: cannot capture", 30)) << run.Out();
  run.Keys("Escape");
  ASSERT_TRUE(WaitForText(run.home / "out.txt", "status", 30)) << run.Out();
  EXPECT_NE(run.Out().find("vostrel-padconfig: --dialog-capture: cannot write \"" + picture +
                           "\": not a regular file\n"),
            std::string::npos)
      << run.Out();
  EXPECT_NE(run.Out().find("status 1"), std::string::npos) << run.Out();
}

}  // namespace
