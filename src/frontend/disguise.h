// The screen disguise: F1 hides the game behind a black screen, a notepad or in the task
// tray (the kind comes from "WindowDisguiseType" / "FullScreenDisguiseType"), and pressed
// again brings it back after a yes/no question. Every disguise mutes the sound, pauses the
// music and gives the main window another title and icon, and puts all of it back exactly
// when it ends. While one is current the game is paused behind it and it sees the main
// window's messages first.
#pragma once

#include <memory>
#include <string>

#include "core/screen_disguise.h"
#include "platform/dialogs/notepad_window.h"
#include "platform/shell/tray_icon.h"
#include "platform/video/window_icon.h"

// The current disguise (null when none) and the one being built (null otherwise).
extern TDISGUISE* g_activeDisguise;
extern TDISGUISE* g_lastDisguise;

// The tray icon's message to the main window.
constexpr UINT kTrayCallbackMessage = WM_USER + 11;
// The default disguise icon and the notepad's.
constexpr int kDisguiseIcon = 237;
constexpr int kNotepadIcon = 243;
// Sent to the notepad dialog after it opens: no selection, caret in view.
constexpr UINT kNotepadShowCaret = WM_USER + 15;

// What every disguise shares: sound and music silenced, title and icon replaced.
class TDISGUISE_COMMON : public TDISGUISE {
 public:
  // A null title keeps the window's title.
  TDISGUISE_COMMON(const char* title, int icon);
  ~TDISGUISE_COMMON() override;
  TDISGUISE_COMMON(const TDISGUISE_COMMON&) = delete;
  TDISGUISE_COMMON& operator=(const TDISGUISE_COMMON&) = delete;

  virtual bool CanAsk() { return true; }
  // 1 when the player answers No to "戻しますか？" (stay disguised), else 0.
  virtual int ConfirmEnd(HWND parent, const char* caption, int icon, bool taskbar);
  // 1 when the player answers No to "終了しますか？" (do not quit), else 0.
  virtual int ConfirmQuit(HWND parent, const char* caption, int icon, bool taskbar);

  int CloseQuery() override { return ConfirmQuit(nullptr, nullptr, 0, false); }
  const std::string* Title() const { return has_title_ ? &title_ : nullptr; }
  int Icon() const { return icon_; }

 private:
  LONG saved_master_volume_ = 0;
  int saved_music_cap_ = 0;
  bool has_title_ = false;
  std::string title_;
  std::string saved_title_;
  int icon_ = kDisguiseIcon;
  HICON saved_icon_ = nullptr;
};

// The black screen: the frame is cleared to black before it is presented.
class TDISGUISE_BLACK final : public TDISGUISE_COMMON {
 public:
  TDISGUISE_BLACK() : TDISGUISE_COMMON("", kDisguiseIcon) {}
};

// The task tray: the main window is hidden and a tray icon brings it back.
class TDISGUISE_HIDE final : public TDISGUISE_COMMON {
 public:
  TDISGUISE_HIDE();
  ~TDISGUISE_HIDE() override;

  bool tray_ok() const { return tray_ok_; }
  bool CanAsk() override;
  int ShowCommand(int asked) override { return 0; }  // stays hidden when deactivated
  LRESULT WindowHook(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  // False: the tray hook consumed the message.
  bool OnTrayMessage(WPARAM wParam, LPARAM lParam);

  HMENU tray_menu_ = nullptr;
  std::unique_ptr<platform::TrayIcon> tray_;
  bool tray_ok_ = false;
  int hook_nesting_ = 0;
  bool icon_added_ = false;
  bool restore_window_ = true;
  bool started_fullscreen_ = false;
};

// The notepad: a text box whose text is kept in the memo file. `dialog_` is the message
// window that stands for the notepad's dialog; the native window reports to it.
class TDISGUISE_NOTEPAD : public TDISGUISE_COMMON {
 public:
  TDISGUISE_NOTEPAD();
  ~TDISGUISE_NOTEPAD() override;

  HWND dialog() const { return dialog_; }
  platform::NotepadWindow* notepad() const { return notepad_.get(); }
  // Fills the notepad with the memo once.
  void LoadMemo();
  // Keeps the notepad's text and writes the memo file.
  void SaveMemo();
  int ConfirmEnd(HWND parent, const char* caption, int icon, bool taskbar) override;
  int ConfirmQuit(HWND parent, const char* caption, int icon, bool taskbar) override;
  // The dialog's messages (its procedure forwards them here).
  virtual LRESULT DialogMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;

 protected:
  // Makes the dialog and its native window; false when no notepad can be shown.
  bool OpenDialog(bool framed);
  // Destroys the dialog (which saves the memo) and then its native window.
  void CloseDialog();

  HWND dialog_ = nullptr;
  std::unique_ptr<platform::NotepadWindow> notepad_;
  bool memo_shown_ = false;

 private:
  int Ask(bool quit, HWND parent, const char* caption, int icon, bool taskbar);

  HACCEL accelerators_ = nullptr;
  HMENU menu_ = nullptr;
};

// Window mode: the notepad covers the game window's client area and the window shows the
// notepad's menu bar.
class TDISGUISE_NOTEPAD_WINDOW final : public TDISGUISE_NOTEPAD {
 public:
  TDISGUISE_NOTEPAD_WINDOW();
  ~TDISGUISE_NOTEPAD_WINDOW() override;

  bool dialog_ok() const { return dialog_ != nullptr; }
  bool PresentAllowed() override { return false; }  // the notepad covers the picture
  LRESULT DialogMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  bool dialog_mode_taken_ = false;
  HMENU saved_menu_ = nullptr;
  bool menu_replaced_ = false;
};

// Full-screen mode: a framed notepad over the game, which waits in the notepad's own
// message loop until it closes.
class TDISGUISE_NOTEPAD_FULLSCREEN final : public TDISGUISE_NOTEPAD {
 public:
  // Shows the notepad; false when none can be shown.
  bool Open();
  // Handles messages until the notepad closes; false when the program is to quit.
  bool RunMessageLoop();

  LRESULT WindowHook(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT DialogMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  bool notepad_closed_ = false;
};

// With a current disguise: asks to end it (false: stays); else starts the configured kind.
bool ToggleDisguise();
bool StartBlackDisguise();
bool StartTrayDisguise();
// Window mode: the notepad; false when a disguise is current or no notepad can be shown.
bool StartNotepadWindowDisguise();
// Full-screen mode: runs the notepad until it closes; false when a disguise is current, in
// window mode, or when no notepad can be shown.
bool RunNotepadFullscreenDisguise();
// Ends the current disguise at once; true.
bool EndDisguise();
// Shut-down: ends a disguise still current while the sound and the windows still exist.
void EndDisguiseAtExit();
// The disguise's yes/no question: IDYES or IDNO (No is the default).
int AskDisguiseQuestion(const char* text, HWND parent, const char* caption, int icon, bool taskbar);
