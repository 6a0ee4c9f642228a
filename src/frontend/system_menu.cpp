#include "frontend/system_menu.h"

#include "core/audio/sound_cache.h"
#include "core/frame_tick.h"
#include "core/globals.h"
#include "core/log.h"
#include "core/main_window.h"
#include "core/process.h"
#include "frontend/sysmenu/toplevel.h"
#include "core/text_literal.h"
#include "core/version.h"
#include "frontend/save_notify.h"
#include "frontend/sysmenu/messagebox.h"
#include "frontend/sysmenu/system_sound.h"
#include "platform/dialogs/message_box.h"
#include "platform/menu/menu.h"
#include "platform/video/window.h"
#include "scenario/game_state.h"
#include "scenario/voice_player.h"
#include "script/script_files.h"
#include "scenario/save/game_save.h"
#include "scenario/save/slot_menu_text.h"

bool ExecuteSlotCommand(int command, int ask, int notify) {
  if (const int slot = save::SaveSlotFromCommand(command); slot >= 0) {
    SaveAndNotify(slot, command, false, ask, notify, true, [command](int result) {
      LogPrint("ExecuteSlotCommand: save %d: %d", command, result);
    });
    return false;
  }
  if (const int slot = save::LoadSlotFromCommand(command); slot >= 0) {
    LoadAndNotify(slot, command, false, ask, notify, true, [command](int result) {
      LogPrint("ExecuteSlotCommand: load %d: %d", command, result);
    }, true);
    return true;
  }
  PlaySystemSound("se003");
  return false;
}

bool ReturnToTitle() {
  CallSystemVoice("pre_restart", nullptr);
  PlaySystemSound("se001");
  const bool user_opened = FindToplevelMenu(IsUserOpenedMenu) != nullptr;
  PushToplevelMenu(std::make_shared<messagebox_t>(
      user_opened, Sjis("タイトルに戻ってもよろしいですか？"), GetFileDescription().c_str(), MB_YESNO,
      [](int answer) {
        if (answer != IDYES) return;
        LogPrint("ReturnToTitle: restarting");
        ResetScenario();
        // A missing "start" script is logged by the scenario player; the game stays reset.
        ExecScript(ScriptResourcePath("start").c_str(), "restart");
        CallSystemVoice("post_restart", "se001");
      }));
  return true;
}

void QuitGame() {
  if (FindToplevelMenu(IsEndMessageBoxMenu)) return;
  CallSystemVoice("pre_quit", "se001");
  const bool user_opened = FindToplevelMenu(IsUserOpenedMenu) != nullptr;
  auto box = std::make_shared<end_messagebox_t>(user_opened, Sjis("本当に終了してもよろしいですか？"),
                                                GetFileDescription().c_str(), MB_YESNO, OnQuitAnswer);
  // While the question is open the window cannot be closed another way.
  if (g_mainWindow) EnableMenuItem(GetSystemMenu(g_mainWindow, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED | MF_DISABLED);
  PushToplevelMenu(std::move(box));
}

void OnQuitAnswer(int result) {
  if (g_mainWindow) EnableMenuItem(GetSystemMenu(g_mainWindow, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_ENABLED);
  if (result != IDYES) return;
  LogPrint("QuitGame: quitting");
  if (!g_mainWindow) return;
  if (CallSystemVoice("post_quit", "se001")) {
    // The farewell voice plays out; the wait ends early when another window takes the focus.
    const double seconds = GetVoiceTime(nullptr);
    const auto milliseconds = static_cast<WPARAM>(seconds > 0 ? seconds * 1000 : 0);
    // A framed window vanishes at once, shaped to a single pixel, and keeps the focus.
    if (g_framed) {
      HRGN pixel = CreateRectRgn(0, 0, 1, 1);
      if (!SetWindowRgn(g_mainWindow, pixel, TRUE)) DeleteObject(pixel);
    }
    LogPrint("QuitGame: waiting %u ms for the farewell voice", static_cast<unsigned>(milliseconds));
    PostMessageA(g_mainWindow, WM_APP_WAIT, milliseconds, 1);
  }
  PostMessageA(g_mainWindow, WM_APP_CLOSE_NOW, 0, 0);
}

bool IsSaveLoadMenuOpen() { return FindToplevelMenu(IsSaveLoadMenu) != nullptr; }
bool IsMessageBoxOpen() { return FindToplevelMenu(IsMessageBoxMenu) != nullptr; }
bool IsQuitBoxOpen() { return FindToplevelMenu(IsEndMessageBoxMenu) != nullptr; }
