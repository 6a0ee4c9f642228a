#include "frontend/system_menu.h"

#include "core/audio/sound_cache.h"
#include "core/frame_tick.h"
#include "core/globals.h"
#include "core/log.h"
#include "core/main_window.h"
#include "core/process.h"
#include "frontend/sysmenu/toplevel.h"
#include "core/text_literal.h"
#include "platform/dialogs/message_box.h"
#include "scenario/save/game_save.h"
#include "scenario/save/slot_menu_text.h"

// Until the system menus' confirmation and notice boxes exist, a save asks only through the
// save's own overwrite question (never for `ask` below 0) and a load starts at once.
bool ExecuteSlotCommand(int command, int ask, int notify) {
  if (save::SaveSlotFromCommand(command) >= 0) {
    const int result = save::SaveGameData(command, ask >= 0, ask < 0);
    LogPrint("ExecuteSlotCommand: save %d: %d", command, result);
    if (result != 0 && result != 5) velmora::sound::play("se003", 1.0f, 0.0f);
    return false;
  }
  if (save::LoadSlotFromCommand(command) >= 0) {
    const int result = save::LoadGameData(command, notify > 0);
    LogPrint("ExecuteSlotCommand: load %d: %d", command, result);
    if (result != 0) velmora::sound::play("se003", 1.0f, 0.0f);
    return true;
  }
  velmora::sound::play("se003", 1.0f, 0.0f);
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

bool IsSaveLoadMenuOpen() { return FindToplevelMenu(IsSaveLoadMenu) != nullptr; }
bool IsMessageBoxOpen() { return FindToplevelMenu(IsMessageBoxMenu) != nullptr; }
bool IsQuitBoxOpen() { return FindToplevelMenu(IsEndMessageBoxMenu) != nullptr; }
