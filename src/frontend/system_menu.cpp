#include "frontend/system_menu.h"

#include "core/frame_tick.h"
#include "core/globals.h"
#include "core/log.h"
#include "core/main_window.h"
#include "core/process.h"
#include "core/text_literal.h"
#include "platform/dialogs/message_box.h"

bool ExecuteSlotCommand(int command, int mode, int flag) {
  if ((command >= 40200 && command < 40310) || (command >= 40400 && command < 40500))
    LogPrint("ExecuteSlotCommand: slot command %d (mode %d, flag %d): no save data yet", command, mode, flag);
  return false;
}

void ReturnToTitle() {
  int answer;
  {
    DialogModeScope scope;
    answer = MessageBoxA(g_mainWindow, Sjis("タイトルに戻ってもよろしいですか？"), Sjis("確認"),
                         MB_YESNO | MB_ICONQUESTION);
  }
  if (answer == IDYES) LogPrint("ReturnToTitle: the title screen is not available yet");
}

void RequestQuit() {
  int answer;
  {
    DialogModeScope scope;
    answer = MessageBoxA(g_mainWindow, Sjis("ゲームを終了しますか？"), Sjis("確認"), MB_YESNO | MB_ICONQUESTION);
  }
  if (answer != IDYES || !g_mainWindow) return;
  PostMessageA(g_mainWindow, WM_APP_WAIT, 0, 0);
  PostMessageA(g_mainWindow, WM_APP_CLOSE_NOW, 0, 0);
}

bool IsSaveLoadMenuOpen() { return false; }
bool IsMessageBoxOpen() { return false; }
bool IsEndMessageBoxOpen() { return false; }

bool CanOpenSystemMenu() { return FindProcess("SystemMenu") != nullptr || !g_quitting; }

bool ToggleSystemMenu() {
  LogPrint("ToggleSystemMenu: the system menu is not available yet");
  return false;
}
