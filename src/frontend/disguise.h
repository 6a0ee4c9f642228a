// The screen disguise: while one is active the game is paused behind it and it sees the
// main window's messages first. The notepad and task-tray disguises come with the front
// end (later); until then F1 toggles the plain black screen.
#pragma once

#include "platform/win_types.h"

class TDISGUISE {
 public:
  virtual ~TDISGUISE() = default;
  // 1: ignore the close; 2: ask the quit confirmation; anything else: close now.
  virtual int CloseQuery() { return 2; }
  // The show command for minimising the main window (asked with 2).
  virtual int ShowCommand(int asked) { return 2; }
  virtual bool PresentAllowed() { return true; }
  // 0 consumes the message.
  virtual LRESULT WindowHook(HWND window, UINT message, WPARAM wParam, LPARAM lParam) { return 1; }
  // False while the disguise must stay (it refuses to be removed).
  virtual bool AllowsRemoval() { return true; }
};

// The active disguise (null when none) and the most recently created one.
extern TDISGUISE* g_activeDisguise;
extern TDISGUISE* g_lastDisguise;

// Removes the active disguise when it allows it, else creates one; true when a disguise
// is active afterwards.
bool ToggleDisguise();
