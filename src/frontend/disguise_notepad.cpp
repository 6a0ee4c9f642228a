// The notepad disguise: a notepad over the game whose text is the memo file's.
#include <memory>

#include "core/frame_tick.h"
#include "core/icon_resources.h"
#include "core/log.h"
#include "core/main_window.h"
#include "core/menu_resources.h"
#include "core/text_literal.h"
#include "frontend/disguise.h"
#include "frontend/memo_file.h"
#include "platform/messages.h"
#include "platform/video/window.h"

namespace {

// The notepad whose dialog is open (at most one).
TDISGUISE_NOTEPAD* g_notepad = nullptr;

LRESULT NotepadDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (g_notepad && g_notepad->dialog() == window) return g_notepad->DialogMessage(message, wParam, lParam);
  return DefWindowProcA(window, message, wParam, lParam);
}

bool IsNotepadCommand(UINT id) { return id == kCmdQuit || id == kCmdDisguise || id == kCmdDisguiseMenu; }

const char* NotepadTitle() { return Sjis("無題 - メモ帳"); }

}  // namespace

TDISGUISE_NOTEPAD::TDISGUISE_NOTEPAD() : TDISGUISE_COMMON(NotepadTitle(), kNotepadIcon) {}

TDISGUISE_NOTEPAD::~TDISGUISE_NOTEPAD() {
  // The derived notepad has closed its dialog; this only guards against a leftover.
  if (g_notepad == this) g_notepad = nullptr;
  if (dialog_) DestroyWindow(dialog_);
  notepad_.reset();
  if (menu_) DestroyMenu(menu_);
  if (accelerators_) DestroyAcceleratorTable(accelerators_);
}

bool TDISGUISE_NOTEPAD::OpenDialog(bool framed) {
  dialog_ = CreateMessageWindow("TDISGUISE_NOTEPAD", &NotepadDialogProc);
  if (!dialog_) return false;
  g_notepad = this;
  accelerators_ = LoadAcceleratorResource(kDisguiseAccelerators);
  if (framed) menu_ = LoadMenuResource(kNotepadMenuResource);
  platform::NotepadWindowSpec spec;
  spec.owner = g_mainWindow;
  spec.dialog = dialog_;
  spec.framed = framed;
  spec.title = NotepadTitle();
  spec.icon = LoadIconResource(kNotepadIcon);
  spec.menu = menu_;
  spec.accelerators = accelerators_;
  notepad_ = platform::OpenNotepadWindow(spec);
  if (notepad_) return true;
  g_notepad = nullptr;
  DestroyWindow(dialog_);
  dialog_ = nullptr;
  return false;
}

void TDISGUISE_NOTEPAD::CloseDialog() {
  if (dialog_) DestroyWindow(dialog_);  // its WM_DESTROY saves the memo
  dialog_ = nullptr;
  if (g_notepad == this) g_notepad = nullptr;
  notepad_.reset();
}

void TDISGUISE_NOTEPAD::LoadMemo() {
  if (memo_shown_ || !notepad_) return;
  memo_shown_ = true;
  notepad_->SetText(::LoadMemo());
}

void TDISGUISE_NOTEPAD::SaveMemo() {
  if (!memo_shown_ || !notepad_) return;
  ::SaveMemo(notepad_->Text());
}

// With a notepad the questions belong to it (its icon, and the focus back in it after).
int TDISGUISE_NOTEPAD::ConfirmEnd(HWND parent, const char* caption, int icon, bool taskbar) {
  return Ask(false, parent, caption, icon, taskbar);
}

int TDISGUISE_NOTEPAD::ConfirmQuit(HWND parent, const char* caption, int icon, bool taskbar) {
  return Ask(true, parent, caption, icon, taskbar);
}

int TDISGUISE_NOTEPAD::Ask(bool quit, HWND parent, const char* caption, int icon, bool taskbar) {
  if (dialog_) {
    parent = dialog_;
    if (!icon) icon = kNotepadIcon;
  }
  const int result = quit ? TDISGUISE_COMMON::ConfirmQuit(parent, caption, icon, taskbar)
                          : TDISGUISE_COMMON::ConfirmEnd(parent, caption, icon, taskbar);
  if (notepad_) notepad_->Focus();
  return result;
}

// ---- window mode

TDISGUISE_NOTEPAD_WINDOW::TDISGUISE_NOTEPAD_WINDOW() {
  // In full-screen mode no dialog is made and the start fails.
  if (!g_framed || !OpenDialog(false)) return;
  LoadMemo();
  PostMessageA(dialog_, kNotepadShowCaret, 0, 0);
  EnterDialogMode();
  dialog_mode_taken_ = true;
  notepad_->Focus();
  if (g_mainWindow) {
    saved_menu_ = GetMenu(g_mainWindow);
    SetMenu(g_mainWindow, LoadMenuResource(kNotepadMenuResource));
    menu_replaced_ = true;
  }
}

TDISGUISE_NOTEPAD_WINDOW::~TDISGUISE_NOTEPAD_WINDOW() {
  if (menu_replaced_ && g_mainWindow) {
    HMENU notepad_menu = GetMenu(g_mainWindow);
    SetMenu(g_mainWindow, saved_menu_);
    if (notepad_menu && notepad_menu != saved_menu_) DestroyMenu(notepad_menu);
  }
  CloseDialog();
  if (dialog_mode_taken_) LeaveDialogMode();
  dialog_mode_taken_ = false;
  if (g_mainWindow) SetForegroundWindow(g_mainWindow);
}

LRESULT TDISGUISE_NOTEPAD_WINDOW::DialogMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      // Keys of the notepad reach the game window as its own commands.
      if (HIWORD(wParam) == 1 && IsNotepadCommand(LOWORD(wParam)))
        PostMessageA(g_mainWindow, WM_COMMAND, LOWORD(wParam), 0);
      return 0;
    case kNotepadShowCaret:
      if (notepad_) notepad_->ClearSelection();
      return 0;
    case WM_CLOSE:
      return 0;  // a child has no close of its own
    case WM_DESTROY:
      SaveMemo();
      if (dialog_mode_taken_) LeaveDialogMode();
      dialog_mode_taken_ = false;
      dialog_ = nullptr;
      return 0;
    default:
      return DefWindowProcA(dialog_, message, wParam, lParam);
  }
}

// ---- full-screen mode

bool TDISGUISE_NOTEPAD_FULLSCREEN::Open() {
  if (!OpenDialog(true)) return false;
  LoadMemo();
  PostMessageA(dialog_, kNotepadShowCaret, 0, 0);
  notepad_->Focus();
  return true;
}

bool TDISGUISE_NOTEPAD_FULLSCREEN::RunMessageLoop() {
  MSG msg;
  while (!notepad_closed_) {
    if (!GetMessageA(&msg)) {
      // The quit belongs to the game's own loop: it is handed on, not swallowed.
      LogPrint("TDISGUISE_NOTEPAD: the program quits");
      PostQuitMessage(static_cast<int>(msg.wParam));
      CloseDialog();
      return false;
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  CloseDialog();
  return true;
}

LRESULT TDISGUISE_NOTEPAD_FULLSCREEN::DialogMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case kNotepadShowCaret:
      if (notepad_) notepad_->ClearSelection();
      return 0;
    case WM_COMMAND: {
      const UINT id = LOWORD(wParam);
      if (id == kCmdDisguise || id == kCmdDisguiseMenu) {
        if (ConfirmEnd(dialog_, Sjis("メモ帳"), kNotepadIcon, false) == 0) DestroyWindow(dialog_);
      } else if (id == IDCANCEL || id == kCmdQuit) {
        SendMessageA(dialog_, WM_CLOSE, 0, 0);
      }
      return 0;
    }
    case WM_CLOSE:
      if (ConfirmQuit(dialog_, Sjis("メモ帳"), kNotepadIcon, false) != 0) return 0;
      PostMessageA(g_mainWindow, WM_APP_CLOSE_NOW, 0, 0);
      DestroyWindow(dialog_);
      return 0;
    case WM_DESTROY:
      SaveMemo();
      notepad_closed_ = true;
      dialog_ = nullptr;
      return 0;
    default:
      return DefWindowProcA(dialog_, message, wParam, lParam);
  }
}

LRESULT TDISGUISE_NOTEPAD_FULLSCREEN::WindowHook(HWND, UINT message, WPARAM wParam, LPARAM) {
  if (!dialog_) return 1;
  // The notepad's own loop is running: the game window's F1 ends the notepad through its
  // dialog, never by deleting the disguise under that loop.
  if (message == WM_COMMAND && (LOWORD(wParam) == kCmdDisguise || LOWORD(wParam) == kCmdDisguiseMenu)) {
    PostMessageA(dialog_, WM_COMMAND, LOWORD(wParam), 0);
    return 0;
  }
  // The game window never comes in front of the notepad.
  if (message == WM_ACTIVATE && LOWORD(wParam) != WA_INACTIVE) {
    if (notepad_) notepad_->Focus();
    return 0;
  }
  if (message == WM_ACTIVATEAPP && wParam) return 0;
  return 1;
}
