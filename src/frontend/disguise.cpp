/*
 * Starts, runs and ends the screen disguises. ToggleDisguise asks to end a current one or builds
 * the configured kind; constructing a disguise silences the game and changes its window, and
 * destroying it undoes that, so a start that fails is rolled back by dropping the object.
 * g_current owns the disguise in force and g_activeDisguise is a plain view of it, set and cleared
 * with it. Build a new one only while g_current is empty, or it would save the muted state as the
 * game's own.
 */
#include "frontend/disguise.h"

#include <memory>

#include "core/audio/direct_sound.h"
#include "core/audio/music.h"
#include "core/frame_tick.h"
#include "core/icon_resources.h"
#include "core/log.h"
#include "core/main_window.h"
#include "core/menu_resources.h"
#include "core/settings.h"
#include "core/text_literal.h"
#include "core/version.h"
#include "frontend/memo_file.h"
#include "platform/dialogs/message_box.h"
#include "platform/menu/menu.h"
#include "platform/menu/menu_loop.h"
#include "platform/messages.h"
#include "platform/video/cursor.h"
#include "platform/video/window.h"
#include "platform/video/window_icon.h"

TDISGUISE* g_activeDisguise = nullptr;
// Set by the base constructor and held until that object is destroyed, so it is valid even before
// the disguise becomes current.
TDISGUISE* g_lastDisguise = nullptr;

namespace {

std::unique_ptr<TDISGUISE_COMMON> g_current;

// DirectSound counts volume in hundredths of a decibel; -10000 (-100 dB) is its lowest level.
constexpr LONG kSilence = -10000;
constexpr int kTitleLimit = 4096;

// The level is read at the moment of sending, so a change to MusicVolumeCap has to come before
// this call.
void SendMusicVolume() {
  if (HWND music = MusicWindow()) SendMessageA(music, WM_MUSIC_VOLUME, static_cast<WPARAM>(MusicCurrentVolume()), 0);
}

void SendMusicPause(int flag) {
  if (HWND music = MusicWindow()) SendMessageA(music, WM_MUSIC_PAUSE, static_cast<WPARAM>(flag), 0);
}

bool FullScreen() { return !g_framed; }

// Makes the disguise current unless one already is.
bool MakeCurrent(std::unique_ptr<TDISGUISE_COMMON> disguise) {
  // The assignment would destroy a disguise still held here; the start functions test g_current
  // before they build one.
  g_current = std::move(disguise);
  g_activeDisguise = g_current.get();
  return true;
}

}  // namespace

TDISGUISE_COMMON::TDISGUISE_COMMON(const char* title, int icon) : icon_(icon ? icon : kDisguiseIcon) {
  g_lastDisguise = this;
  saved_master_volume_ = g_directSound ? g_directSound->master : 0;
  saved_music_cap_ = MusicVolumeCap;
  if (title && g_mainWindow) {
    has_title_ = true;
    title_ = title;
    char saved[kTitleLimit + 1] = {};
    // The size passed includes the terminator, so up to 4096 characters of the title are kept.
    GetWindowTextA(g_mainWindow, saved, sizeof saved);
    saved_title_ = saved;
    SetWindowTextA(g_mainWindow, title);
  }
  if (g_mainWindow) saved_icon_ = SetClassIcon(g_mainWindow, LoadIconResource(icon_));
  if (g_directSound) g_directSound->SetMasterVolume(kSilence);
  MusicVolumeCap = 0;
  SendMusicVolume();
  SendMusicPause(1);
}

// Runs after the derived destructor. The music level is sent before the pause is lifted, so that
// the music does not resume at the silent level.
TDISGUISE_COMMON::~TDISGUISE_COMMON() {
  MusicVolumeCap = saved_music_cap_;
  SendMusicVolume();
  if (g_directSound) g_directSound->SetMasterVolume(saved_master_volume_);
  SendMusicPause(0);
  if (g_mainWindow) SetClassIcon(g_mainWindow, saved_icon_);
  if (has_title_ && g_mainWindow) SetWindowTextA(g_mainWindow, saved_title_.c_str());
  if (g_lastDisguise == this) g_lastDisguise = nullptr;
}

// 0 means go ahead and is also the result when CanAsk refuses the question; 1 needs an answered
// No.
int TDISGUISE_COMMON::ConfirmEnd(HWND parent, const char* caption, int icon, bool taskbar) {
  return CanAsk() && AskDisguiseQuestion(Sjis("戻しますか？"), parent, caption, icon, taskbar) == IDNO ? 1 : 0;
}

int TDISGUISE_COMMON::ConfirmQuit(HWND parent, const char* caption, int icon, bool taskbar) {
  return CanAsk() && AskDisguiseQuestion(Sjis("終了しますか？"), parent, caption, icon, taskbar) == IDNO ? 1 : 0;
}

// The window is hidden before the icon is requested. Without an icon tray_ok_ stays false, the
// caller drops the object, and the destructor shows the window again.
TDISGUISE_HIDE::TDISGUISE_HIDE() : TDISGUISE_COMMON(nullptr, kDisguiseIcon) {
  started_fullscreen_ = FullScreen();
  if (g_mainWindow) ShowWindow(g_mainWindow, SW_HIDE);
  platform::TrayIconRequest request;
  request.owner = g_mainWindow;
  request.callback_message = kTrayCallbackMessage;
  // The shell's tip field holds 128 characters with its terminator, hence 127.
  request.tip = GetFileDescription().substr(0, 127);
  request.icon = LoadIconResource(kDisguiseIcon);
  tray_menu_ = LoadMenuResource(kTrayMenuResource);
  request.menu = tray_menu_ ? GetSubMenu(tray_menu_, 0) : nullptr;
  tray_ = platform::AddTrayIcon(request);
  tray_ok_ = icon_added_ = tray_ != nullptr;
}

TDISGUISE_HIDE::~TDISGUISE_HIDE() {
  if (restore_window_ && g_mainWindow) ShowWindow(g_mainWindow, IsIconic(g_mainWindow) ? SW_RESTORE : SW_SHOW);
  // The icon goes before the menu, because its request was given a popup that belongs to
  // tray_menu_ and is destroyed with it.
  tray_.reset();
  if (tray_menu_) DestroyMenu(tray_menu_);
}

// In full screen there is no question while the window is due to come back: ending or quitting
// then goes ahead at once. In window mode the player is asked.
bool TDISGUISE_HIDE::CanAsk() { return !(restore_window_ && FullScreen()); }

LRESULT TDISGUISE_HIDE::WindowHook(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // 1 passes the message on, 0 consumes it. A menu or question opened by OnTrayMessage dispatches
  // messages itself, so this can be re-entered; the nesting test comes first so that WM_DESTROY
  // cannot delete the object under that running call.
  if (message != kTrayCallbackMessage || hook_nesting_ > 0) return 1;
  if (lParam == WM_DESTROY) {
    // The tray host went away with the icon: the window comes back without a question.
    // Nothing of this object is touched after it is deleted.
    LogPrint("ToggleDisguise: the task tray is gone; the window is restored");
    EndDisguise();
    return 0;
  }
  ++hook_nesting_;
  const bool pass = OnTrayMessage(wParam, lParam);
  --hook_nesting_;
  return pass ? 1 : 0;
}

bool TDISGUISE_HIDE::OnTrayMessage(WPARAM wParam, LPARAM lParam) {
  // A click restores through the F1 command; it is posted so that the disguise is never
  // deleted while its own hook runs.
  if (lParam == WM_LBUTTONUP) {
    PostMessageA(g_mainWindow, WM_COMMAND, kCmdDisguise, 0);
    return false;
  }
  int command = 0;
  if (lParam == WM_COMMAND) {
    command = static_cast<int>(wParam);  // chosen in the menu the tray host showed
  } else if (lParam == WM_RBUTTONUP) {
    HMENU bar = LoadMenuResource(kTrayMenuResource);
    HMENU popup = bar ? GetSubMenu(bar, 0) : nullptr;
    POINT at{};
    GetCursorPos(&at);
    // Windows closes a popup menu on a click elsewhere only if its owner is the foreground window.
    if (!FullScreen() && g_mainWindow) SetForegroundWindow(g_mainWindow);
    // TPM_RETURNCMD hands the choice back instead of sending WM_COMMAND; a dismissed menu gives 0,
    // which matches no command below.
    command = popup ? TrackPopupMenu(popup, TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y, 0, g_mainWindow, nullptr) : 0;
    if (bar) DestroyMenu(bar);
  } else {
    return true;
  }
  if (command == kCmdTrayRestore) {
    PostMessageA(g_mainWindow, WM_COMMAND, kCmdDisguise, 0);
    return false;
  }
  if (command == kCmdTrayQuit) {
    // A visible window gets the ordinary WM_CLOSE. A hidden one is asked about here and then
    // closed without a further question from this function.
    if (g_mainWindow && IsWindowVisible(g_mainWindow)) {
      PostMessageA(g_mainWindow, WM_CLOSE, 0, 0);
      tray_.reset();
      icon_added_ = false;
    } else if (ConfirmQuit(nullptr, nullptr, 0, false) == 0) {
      // Cleared after ConfirmQuit, since CanAsk reads it; from here on the destructor leaves the
      // window hidden.
      restore_window_ = false;
      PostMessageA(g_mainWindow, WM_APP_CLOSE_NOW, 0, 0);
      tray_.reset();
      icon_added_ = false;
    }
    return false;
  }
  return true;
}

int AskDisguiseQuestion(const char* text, HWND parent, const char* caption, int icon, bool taskbar) {
  if (!parent) parent = g_mainWindow;
  std::string shown_caption;
  // The caller's caption wins, then the current disguise's title, then the program's description.
  if (caption) {
    shown_caption = caption;
  } else if (auto* disguise = dynamic_cast<TDISGUISE_COMMON*>(g_activeDisguise); disguise && disguise->Title()) {
    shown_caption = *disguise->Title();
  } else {
    shown_caption = GetFileDescription();
  }
  MessageBoxRequest question;
  question.text = text ? text : "";
  question.caption = shown_caption;
  question.flags = MB_YESNO | MB_DEFBUTTON2;
  // The question shows the disguise's icon, and has a task-bar entry of its own only when
  // asked for (else it belongs to the window it asks for).
  question.icon = LoadIconResource(icon ? icon : kDisguiseIcon);
  question.skip_taskbar = !taskbar;
  DialogModeScope scope;
  const int answer = ShowMessageBox(parent, question);
  // Whatever is not a clear Yes counts as No, including a message box that could not be shown.
  return answer == IDYES ? IDYES : IDNO;
}

bool StartBlackDisguise() {
  if (g_current) return false;
  LogPrint("ToggleDisguise: black screen");
  return MakeCurrent(std::make_unique<TDISGUISE_BLACK>());
}

bool StartTrayDisguise() {
  if (g_current) return false;
  auto tray = std::make_unique<TDISGUISE_HIDE>();
  if (!tray->tray_ok()) {
    LogPrint("ToggleDisguise: no task tray; the black screen is used");
    return false;
  }
  LogPrint("ToggleDisguise: task tray");
  return MakeCurrent(std::move(tray));
}

bool EndDisguise() {
  // Cleared first, so that messages handled while the destructor runs do not reach a
  // half-destroyed disguise through it.
  g_activeDisguise = nullptr;
  g_current.reset();
  LogPrint("ToggleDisguise: restored");
  return true;
}

void EndDisguiseAtExit() {
  if (!g_current) return;
  g_activeDisguise = nullptr;
  g_current.reset();
  LogPrint("ToggleDisguise: ended at exit");
}

bool StartNotepadWindowDisguise() {
  if (g_current) return false;
  auto notepad = std::make_unique<TDISGUISE_NOTEPAD_WINDOW>();
  if (!notepad->dialog_ok()) {
    LogPrint("ToggleDisguise: no notepad; the black screen is used");
    return false;
  }
  LogPrint("ToggleDisguise: notepad");
  return MakeCurrent(std::move(notepad));
}

bool RunNotepadFullscreenDisguise() {
  if (g_current || !FullScreen()) return false;
  auto owned = std::make_unique<TDISGUISE_NOTEPAD_FULLSCREEN>();
  TDISGUISE_NOTEPAD_FULLSCREEN* notepad = owned.get();
  // Made current before it opens, unlike the other kinds, because the call blocks in the notepad's
  // loop and the disguise must be in force meanwhile. The raw pointer stays usable while g_current
  // owns the object.
  MakeCurrent(std::move(owned));
  EnterDialogMode();
  // Without a notepad the game would show again at once: the black screen is used instead.
  const bool shown = notepad->Open();
  if (shown) {
    LogPrint("ToggleDisguise: notepad");
    // The game's window stays where the notepad covers it while the notepad is up.
    if (g_mainWindow) EnableMenuItem(GetSystemMenu(g_mainWindow, FALSE), SC_MOVE, MF_BYCOMMAND | MF_GRAYED);
    notepad->RunMessageLoop();
    // TRUE resets the system menu to its default, which undoes the greyed Move entry.
    if (g_mainWindow) GetSystemMenu(g_mainWindow, TRUE);
  } else {
    LogPrint("ToggleDisguise: no notepad; the black screen is used");
  }
  LeaveDialogMode();
  // Also reached when the notepad failed to open: g_current must be empty again or
  // StartBlackDisguise would refuse. The comparison does not dereference the pointer, so it holds
  // even if the disguise was replaced.
  if (g_current.get() == notepad) {
    g_activeDisguise = nullptr;
    g_current.reset();
    if (shown) LogPrint("ToggleDisguise: restored");
  }
  if (g_mainWindow) SetForegroundWindow(g_mainWindow);
  return shown;
}

bool ToggleDisguise() {
  if (g_current) {
    if (g_current->ConfirmEnd(nullptr, nullptr, 0, false) != 0) return false;
    return EndDisguise();
  }
  const int kind = FullScreen() ? g_Settings.FullScreenDisguiseType : g_Settings.WindowDisguiseType;
  bool started = false;
  // The full-screen notepad returns after it has closed, so true there means it has already run
  // and no black screen may follow. Example: kind 2 without a tray gives false, and the black
  // screen starts.
  if (kind == 1) started = FullScreen() ? RunNotepadFullscreenDisguise() : StartNotepadWindowDisguise();
  if (kind == 2) started = StartTrayDisguise();
  if (!started) started = StartBlackDisguise();
  return started;
}
