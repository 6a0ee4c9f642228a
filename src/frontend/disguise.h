// The screen disguise: F1 hides the game behind a black screen or in the task tray (the kind
// comes from "WindowDisguiseType" / "FullScreenDisguiseType"), and pressed again brings it
// back after a yes/no question. Every disguise mutes the sound, pauses the music and gives
// the main window another title, and puts all of it back exactly when it ends. While one is
// current the game is paused behind it and it sees the main window's messages first.
#pragma once

#include <memory>
#include <string>

#include "core/screen_disguise.h"
#include "platform/shell/tray_icon.h"

// The current disguise (null when none) and the one being built (null otherwise).
extern TDISGUISE* g_activeDisguise;
extern TDISGUISE* g_lastDisguise;

// The tray icon's message to the main window.
constexpr UINT kTrayCallbackMessage = WM_USER + 11;
// The default disguise icon.
constexpr int kDisguiseIcon = 237;

// What every disguise shares: sound and music silenced, title replaced.
class TDISGUISE_COMMON : public TDISGUISE {
 public:
  // A null title keeps the window's title.
  TDISGUISE_COMMON(const char* title, int icon);
  ~TDISGUISE_COMMON() override;
  TDISGUISE_COMMON(const TDISGUISE_COMMON&) = delete;
  TDISGUISE_COMMON& operator=(const TDISGUISE_COMMON&) = delete;

  virtual bool CanAsk() { return true; }
  // 1 when the player answers No to "戻しますか？" (stay disguised), else 0.
  int ConfirmEnd(HWND parent, const char* caption, int icon, bool taskbar);
  // 1 when the player answers No to "終了しますか？" (do not quit), else 0.
  int ConfirmQuit(HWND parent, const char* caption, int icon, bool taskbar);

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
  bool OnTrayMessage(LPARAM lParam);

  std::unique_ptr<platform::TrayIcon> tray_;
  bool tray_ok_ = false;
  int hook_nesting_ = 0;
  bool icon_added_ = false;
  bool restore_window_ = true;
  bool started_fullscreen_ = false;
};

// With a current disguise: asks to end it (false: stays); else starts the configured kind.
bool ToggleDisguise();
bool StartBlackDisguise();
bool StartTrayDisguise();
// Ends the current disguise at once; true.
bool EndDisguise();
// The disguise's yes/no question: IDYES or IDNO (No is the default).
int AskDisguiseQuestion(const char* text, HWND parent, const char* caption, int icon, bool taskbar);
