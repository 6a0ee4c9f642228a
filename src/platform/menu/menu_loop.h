// The menu loop: while a menu is open it takes the window's pointer and key messages
// (other messages, paints and timers included, are dispatched as usual), tells the window
// WM_ENTERMENULOOP, WM_INITMENU, WM_INITMENUPOPUP before each popup opens, and
// WM_EXITMENULOOP; a chosen command is posted as WM_COMMAND afterwards.
#pragma once

#include "platform/menu/menu.h"
#include "platform/win_types.h"

namespace platform {
// Runs the window's menu bar. `item` is the bar item to start on (-1: none); with `open`
// its popup opens at once, otherwise it is only highlighted (keyboard entry).
void RunMenuBarLoop(HWND window, int item, bool open);
// The bar item at a desktop point, or -1.
int MenuBarItemAt(HWND window, POINT screen);
// The bar item whose mnemonic is the character, or -1.
int MenuBarItemForKey(HWND window, char32_t key);
}  // namespace platform

constexpr UINT TPM_RIGHTBUTTON = 0x0002;
constexpr UINT TPM_CENTERALIGN = 0x0004;  // the point is the middle of the popup's top edge
constexpr UINT TPM_RETURNCMD = 0x0100;
// Shows the popup with its corner at the desktop point over the window; with
// TPM_RETURNCMD returns the chosen command (0 for none), otherwise posts WM_COMMAND.
int TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND window, const RECT* unused);
