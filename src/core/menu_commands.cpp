// The menu and accelerator commands of the main window (WM_COMMAND). While a screen
// disguise is active only quitting, screenshots, the capture format, the support mail and
// the disguise itself act; every other command is left to the default procedure.
#include "core/frame_tick.h"
#include "core/globals.h"
#include "core/main_window.h"
#include "core/menu_resources.h"
#include "core/registry.h"
#include "core/settings.h"
#include "core/text_literal.h"
#include "core/window_host.h"
#include "core/window_procedure.h"
#include "platform/dialogs/message_box.h"

namespace {

// In full screen, leaving it is confirmed first; false when the player said no.
bool AskToLeaveFullScreen(HWND window) {
  if (g_presentParams.Windowed) return true;
  int answer;
  {
    DialogModeScope scope;
    answer = MessageBoxA(window,
                         Sjis("フルスクリーンモードが解除されますがよろしいですか？\n"
                              "動作が不安定になることがありますのでセーブをお奨めします。"),
                         Sjis("警告！"), MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
  }
  if (answer != IDYES) return false;
  ToggleScreenMode();
  return true;
}

void SetCaptureFormat(int format) {
  g_Settings.CaptureFormat = format;
  WriteRegistryDword(static_cast<DWORD>(format), 1, "main", "CaptureFormat");
}

void Screenshot(HWND window, bool post) {
  WindowHost& host = GetWindowHost();
  host.PlaySoundEffect("se005");
  std::string path;
  bool taken = host.TakeScreenshot(&path);
  if (post && taken && g_Settings.ConnectNetwork && !g_UserAccount.empty() &&
      host.SystemFlag(kMenuFlagScreenshotPosting)) {
    DialogModeScope scope;
    host.ShowScreenshotPostDialog(window, path);
  }
}

void ToggleDisguiseCommand() {
  WindowHost& host = GetWindowHost();
  if (host.MoviePlaying()) {
    DialogModeScope scope;
    host.CloseMovie();
  }
  host.ToggleDisguise();
  if (!host.ActiveDisguise()) FrameState().paused = false;
  host.PollInput();
}

// Slot and other numbered commands: the high word tells who sent them.
int SlotMode(WPARAM wParam) {
  WORD source = HIWORD(wParam);
  return source == 0x7F01 ? -1 : source == 0x7F00 ? 1 : 0;
}

}  // namespace

LRESULT OnMenuCommand(HWND window, WPARAM wParam, LPARAM lParam) {
  WindowHost& host = GetWindowHost();
  const int id = LOWORD(wParam);
  const bool disguised = host.ActiveDisguise() != nullptr;
  auto fallback = [&] { return DefWindowProcA(window, WM_COMMAND, wParam, lParam); };

  switch (id) {
    case kCmdQuit: SendMessageA(window, WM_CLOSE, 0, 0); return 0;
    case kCmdScreenshot: Screenshot(window, false); return 0;
    case kCmdScreenshotPost: Screenshot(window, true); return 0;
    case kCmdCaptureJpg: SetCaptureFormat(1); return 0;
    case kCmdCapturePng: SetCaptureFormat(3); return 0;
    case kCmdCaptureBmp: SetCaptureFormat(0); return 0;
    case kCmdSupportMail:
      if (AskToLeaveFullScreen(window)) {
        DialogModeScope scope;  // a box says so when no mail program can be started
        host.SendSupportMail(window);
      }
      return fallback();
    case kCmdDisguise: ToggleDisguiseCommand(); return 0;
    case kCmdDisguiseMenu:
      if (!disguised) return fallback();
      ToggleDisguiseCommand();
      return 0;
    default: break;
  }
  if (disguised) return fallback();

  switch (id) {
    case kCmdQuickLoad: host.ExecuteSlotCommand(kCmdLoadSlotFirst, 1, -1); return 0;
    case kCmdQuickSave: host.ExecuteSlotCommand(kCmdSaveSlotFirst, -1, -1); return 0;
    case kCmdReturnToTitle: host.ReturnToTitle(); return 0;
    case kCmdScreenMode:
      SaveWindowRect();
      ToggleScreenMode();
      return fallback();
    case kCmdOpenScreenshots:
      if (AskToLeaveFullScreen(window)) {
        std::string folder = host.ScreenshotFolder();
        host.MakeFolder(folder);
        host.Open(folder);
      }
      return 0;
    case kCmdFpsLine:
      FrameState().fps_line_on = !FrameState().fps_line_on;
      return fallback();
    case kCmdSkipMode: host.ToggleSkipMode(); return 0;
    case kCmdAutoMode: host.ToggleAutoMode(); return 0;
    case kCmdBacklog: host.OpenBacklog(); return 0;
    case kCmdSystemMenu:
      if (host.SystemMenuAllowed()) host.PlaySoundEffect(host.ToggleSystemMenu() ? "se001" : "se003");
      return 0;
    case kCmdManual:
      if (AskToLeaveFullScreen(window)) host.Open(host.ManualPath());
      return 0;
    case kCmdVersion: {
      {
        DialogModeScope scope;
        host.ShowVersionDialog(window);
      }
      host.PollInput();
      return 0;
    }
    default: break;
  }
  if (id >= kCmdConfigFirst && id <= kCmdConfigLast) {
    host.ShowConfigDialog(id);
    host.PollInput();
    return 0;
  }
  if (id >= kCmdWebFirst && id <= kCmdWebLast) {
    if (AskToLeaveFullScreen(window)) host.Open(WebPageAddress(id - kCmdWebFirst));
    return 0;
  }
  // Save and load slots, F2 and every other number go to the slot commands. A script's silent
  // request (0x7F01) shows no notice either; a failure is still reported.
  const int mode = SlotMode(wParam);
  host.ExecuteSlotCommand(id, mode, mode < 0 ? -1 : 0);
  return 0;
}
