// What the main window asks of a screen disguise (the front end makes them): whether the
// window may close, how it minimises, whether the game may present, and its view of the
// window's messages.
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
