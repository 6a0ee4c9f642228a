// Inside the platform's menus: the item records the menu functions, the layout and the
// menu loop share.
#pragma once

#include <string>
#include <vector>

#include "platform/menu/menu.h"

namespace platform {

struct MenuItem {
  UINT flags = 0;           // MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_POPUP, MF_SEPARATOR
  UINT id = 0;
  HMENU submenu = nullptr;  // owned
  std::string text;         // CP932, '&' marks the mnemonic, '\t' starts the key text
  HBITMAP picture = nullptr;  // a picture of the system beside the text (HBMMENU_POPUP_CLOSE)

  bool Separator() const { return (flags & MF_SEPARATOR) != 0; }
  bool Selectable() const { return !(flags & (MF_GRAYED | MF_DISABLED | MF_SEPARATOR)); }
};

// By position, or by command id through the submenus; `owner` receives the menu
// that holds the item.
MenuItem* FindMenuItem(HMENU menu, UINT item, UINT flags, HMENU* owner);

// Detaches a destroyed menu from any window that shows it.
void ForgetMenu(HMENU menu);

// Told after an item of a menu changed between enabled and greyed (a window's own menu
// then passes the change on to the window manager).
void SetMenuStateObserver(void (*observer)(HMENU menu));

}  // namespace platform

struct HMENU__ {
  bool popup = false;
  std::vector<platform::MenuItem> items;
};
