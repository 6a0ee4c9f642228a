// The GTK notepad on an X server of the test's own: text in and out with CR LF line
// breaks in CP932, and a key of its accelerator table reported to the dialog window.
// Skipped where Xvfb or xdotool is missing.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <optional>
#include <string>
#include <vector>

#include "app/desktop.h"
#include "gtk_test_display.h"
#include "core/scratch_folder.h"
#include "platform/accelerators.h"
#include "platform/dialogs/notepad_window.h"
#include "platform/dialogs/notepad_window_gtk.h"
#include "platform/messages.h"
#include "platform/text_encoding.h"

namespace {

// A window procedure is a plain function with no place for test state, so the messages it gets are
// collected here and the test clears the list before it makes the window.
std::vector<MSG> g_received;

LRESULT RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Other messages are left out because the wait for F1 ends as soon as the list holds anything,
  // and its first entry is then checked.
  if (message == WM_COMMAND || message == WM_CLOSE) g_received.push_back(MSG{window, message, wParam, lParam, 0});
  return 0;
}

TEST(NotepadWindow, TextRoundTripsAndKeysReachTheDialog) {
  if (!Installed("Xvfb") || !Installed("xdotool")) GTEST_SKIP() << "Xvfb or xdotool is not installed";
  const std::string display = GtkTestDisplay();
  ASSERT_FALSE(display.empty()) << "the X server did not start";
  const char* saved = std::getenv("DISPLAY");
  // Copied into a string because the pointer from getenv may no longer hold the old value after
  // the setenv below.
  const std::optional<std::string> saved_display = saved ? std::optional<std::string>(saved) : std::nullopt;
  setenv("DISPLAY", display.c_str(), 1);

  g_received.clear();
  HWND dialog = CreateMessageWindow("notepad test", &RecordingProc);
  HMENU bar = CreateMenu();
  HMENU file = CreatePopupMenu();
  AppendMenuA(file, MF_STRING, 41003, platform::Utf8ToCp932("終了(&X)").c_str());
  AppendMenuA(bar, MF_POPUP, reinterpret_cast<std::uintptr_t>(file), platform::Utf8ToCp932("ファイル(&F)").c_str());
  // F1 without Shift, Ctrl or Alt gives command 41033. The menu item has the different number
  // 41003, so the two can't be mistaken for each other.
  const ACCEL keys[] = {{FVIRTKEY | FNOINVERT, VK_F1, 41033}};
  HACCEL table = CreateAcceleratorTableA(keys, 1);

  platform::NotepadWindowSpec spec;
  spec.dialog = dialog;
  spec.framed = true;
  spec.title = platform::Utf8ToCp932("無題 - メモ帳");
  spec.menu = bar;
  spec.accelerators = table;
  auto notepad = platform::OpenNotepadWindowGtk(spec);
  ASSERT_NE(notepad, nullptr);

  // The text has an empty line in the middle and no break after its last line; both must survive
  // the trip unchanged.
  const std::string text = platform::Utf8ToCp932("一行目\r\n二行目\r\n\r\nend");
  notepad->SetText(text);
  EXPECT_EQ(notepad->Text(), text);
  notepad->SetText(platform::Utf8ToCp932("a\rb\nc"));  // every line break comes back as CR LF
  EXPECT_EQ(notepad->Text(), "a\r\nb\r\nc");
  notepad->ClearSelection();
  notepad->Focus();

  // The timeout ends an xdotool that hangs, so it can't stall the test for good.
  const std::string xdotool = "DISPLAY=" + display + " timeout 20 xdotool ";
  std::string window;
  for (int i = 0; i < 100 && window.empty(); ++i) {
    // GTK draws and maps its window only while its events are served, and the search sees only
    // visible windows, so each try pumps first.
    platform::PumpDesktopWindows();
    window = Output(xdotool + "search --onlyvisible --class vostrel_tests 2>/dev/null | head -1");
    while (!window.empty() && (window.back() == '\n' || window.back() == '\r')) window.pop_back();
  }
  ASSERT_FALSE(window.empty()) << "the notepad window was not found by its title";
  // The exit status is not looked at: whether the key arrived is judged by the loop that follows.
  std::system((xdotool + "key --window " + window + " F1 >/dev/null 2>&1").c_str());
  MSG msg;
  for (int i = 0; i < 200 && g_received.empty(); ++i) {
    // Two steps are served in each round: the pump lets GTK take the key from the X server, and
    // the inner loop hands posted messages to RecordingProc.
    platform::PumpDesktopWindows();
    while (PeekMessageA(&msg, PM_REMOVE)) DispatchMessageA(&msg);
    // With 200 rounds of 20 ms the wait lasts at least four seconds before it gives up.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_FALSE(g_received.empty()) << "F1 did not reach the dialog";
  EXPECT_EQ(g_received[0].message, static_cast<UINT>(WM_COMMAND));
  // The high word 1 says that the command came from an accelerator; a menu choice would have 0
  // there.
  EXPECT_EQ(g_received[0].wParam, MAKEWPARAM(41033, 1));

  // The notepad goes first, since its spec named the table, the menu and the dialog that are
  // destroyed after it.
  notepad.reset();
  DestroyAcceleratorTable(table);
  DestroyMenu(bar);
  DestroyWindow(dialog);
  if (saved_display) setenv("DISPLAY", saved_display->c_str(), 1);
  else unsetenv("DISPLAY");
}

}  // namespace
