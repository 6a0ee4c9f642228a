// The notepad disguise of the real program on a display (Xvfb with openbox): F1 covers the
// game with the notepad, which shows the memo file's text (UTF-16 here) and takes the
// keyboard; F1 there asks "戻しますか？" with "いいえ" as the default, so Return keeps the notepad
// up and the other answer brings the game back; what is typed is in the memo file (UTF-8)
// after the program was told to quit. Skipped where Xvfb, openbox or xdotool is missing.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "desktop.h"
#include "game_run.h"

namespace {

TEST(DisguiseNotepadRun, F1CoversTheGameWithTheNotepadAndTheMemoKeepsWhatIsTyped) {
  if (!Installed("Xvfb") || !Installed("openbox") || !Installed("xdotool"))
    GTEST_SKIP() << "Xvfb, openbox or xdotool is not installed";
  ScratchFolder scratch;
  Desktop desktop(scratch.path() / "desktop", true);
  ASSERT_TRUE(desktop.Ready()) << "the X server or the window manager did not start";
  GameRun run{scratch.path() / "game", "SDL_VIDEODRIVER=x11 DISPLAY=" + desktop.Display() + " "};
  run.WriteSettings(
      "\"ConnectNetwork\"=dword:00000000\n\"AutoUpdate\"=dword:00000000\n\"WindowDisguiseType\"=dword:00000001\n");
  const auto memo = run.home / "data/PellumorWorks/Vostrel/memo.txt";
  std::filesystem::create_directories(memo.parent_path());
  // "前のメモ" as UTF-16 LE with its byte-order mark.
  std::ofstream(memo, std::ios::binary) << std::string("\xFF\xFE\x4D\x52\x6E\x30\xE1\x30\xE2\x30", 10);
  const std::string pid = (run.home / "game.pid").string();
  std::system(("timeout -s KILL 300 env " + run.Command("") + " & echo $! >" + pid).c_str());
  const bool started = PressStartOnStartupDialog(run.LogPath(), desktop.Display()) &&
                       WaitForText(run.LogPath(), "_global: initialized", 60);
  const std::string xdotool = "DISPLAY=" + desktop.Display() + " timeout 60 " + kXTool + "xdotool ";
  bool shown = false, kept = false, restored = false;
  std::string notepad;
  // The window that has the keyboard, once it is another than `other` (the question is a
  // window of its own over the notepad); empty when none came within a minute.
  const auto active_other_than = [&xdotool](const std::string& other) {
    for (int i = 0; i < 60 * 4; ++i) {
      std::string active = Output(xdotool + "getactivewindow 2>/dev/null");
      active.resize(active.find('\n') == std::string::npos ? active.size() : active.find('\n'));
      if (!active.empty() && active != other) return active;
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    return std::string();
  };
  // F1 is pressed once the opening's first page is up and the game's window has the keyboard.
  std::string windows;
  if (started && WaitForText(run.LogPath(), "start: voice", 120)) {
    windows = ActivateGameWindow(desktop.Display());
    std::system((xdotool + "key F1 >/dev/null 2>&1").c_str());
    shown = WaitForText(run.LogPath(), "ToggleDisguise: notepad", 30);
    // The keys are typed once the notepad, a window of its own, has the keyboard.
    for (int i = 0; shown && i < 60 * 4; ++i) {
      std::string active = Output(xdotool + "getactivewindow 2>/dev/null");
      active.resize(active.find('\n') == std::string::npos ? active.size() : active.find('\n'));
      if (!active.empty() && active != windows &&
          Output(xdotool + "getwindowname " + active + " 2>/dev/null").find("メモ帳") != std::string::npos) {
        notepad = active;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    std::system((xdotool + "key ctrl+End >/dev/null 2>&1").c_str());
    std::system((xdotool + "type --delay 50 abc >/dev/null 2>&1").c_str());
    // F1, which the notepad reads after the letters, asks; Return answers the default "いいえ":
    // the notepad stays.
    std::system((xdotool + "key F1 >/dev/null 2>&1").c_str());
    if (!notepad.empty() && !active_other_than(notepad).empty()) {
      std::system((xdotool + "key Return >/dev/null 2>&1").c_str());
      kept = !WaitForText(run.LogPath(), "ToggleDisguise: restored", 3);
      // Asked again, the keyboard moves to "はい" and takes it: the game comes back.
      std::system((xdotool + "windowactivate --sync " + notepad + " key F1 >/dev/null 2>&1").c_str());
      if (!active_other_than(notepad).empty()) {
        std::system((xdotool + "key Left Return >/dev/null 2>&1").c_str());
        restored = WaitForText(run.LogPath(), "ToggleDisguise: restored", 30);
      }
    }
  }
  const std::string game = std::to_string(std::atoi(ScratchFolder::Read(pid).c_str()));
  std::system(("pkill -TERM -P " + game).c_str());
  for (int i = 0; i < 2600 && std::system(("kill -0 " + game + " 2>/dev/null").c_str()) == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(started) << run.Report();
  ASSERT_TRUE(shown) << "the windows shown of the program's name: " << windows << run.Report();
  EXPECT_EQ(run.Log().find("ToggleDisguise: no notepad"), std::string::npos) << run.Report();
  EXPECT_TRUE(kept) << run.Report();
  EXPECT_TRUE(restored) << run.Report();
  EXPECT_EQ(ScratchFolder::Read(memo.string()), "前のメモabc") << run.Report();
}

}  // namespace
