// The in-game system menu: save, load, screen mode, settings, return to title, quit.
#pragma once

#include "frontend/sysmenu/toplevel.h"

class system_menu_t : public toplevel_menu_ex {
 public:
  system_menu_t();
  void on_select(menu2::CMenu2& menu, bool decided, const menu2::GridT* cell) override;
  bool on_message(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  int pad_button_ = -2;  // the pad button of function 11, read on first use
};

// The caption of the screen-mode item for the current mode.
const char* ScreenModeCaption();
bool OpenSystemMenu();
bool CloseSystemMenus(bool completed);
