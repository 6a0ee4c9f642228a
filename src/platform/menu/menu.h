// Menus: a menu bar or popup is a list of items (command items with an id, popups that
// own a submenu, separators), each with a CP932 text and greyed/disabled/checked flags.
// Items are addressed by position or by command id (searched through submenus). The
// window backend draws a window's menu bar inside the window above the view and runs
// the menu loop (menu_loop.h).
#pragma once

#include <cstdint>

#include "platform/win_types.h"

struct HMENU__;
using HMENU = HMENU__*;

constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_UNCHECKED = 0x0000;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_HILITE = 0x0080;
constexpr UINT MF_SEPARATOR = 0x0800;
// The menu's default item (GetMenuState reports it).
constexpr UINT MFS_DEFAULT = 0x1000;

HMENU CreateMenu();
HMENU CreatePopupMenu();
// Destroys the menu and every submenu it owns.
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);

// With MF_POPUP, `id_or_popup` is the submenu (the menu then owns it).
BOOL AppendMenuA(HMENU menu, UINT flags, std::uintptr_t id_or_popup, const char* text);
BOOL InsertMenuA(HMENU menu, UINT item, UINT flags, std::uintptr_t id_or_popup, const char* text);
// Replaces the item's kind, flags, id and text.
BOOL ModifyMenuA(HMENU menu, UINT item, UINT flags, std::uintptr_t id_or_popup, const char* text);
// DeleteMenu also destroys a submenu; RemoveMenu only detaches it.
BOOL DeleteMenu(HMENU menu, UINT item, UINT flags);
BOOL RemoveMenu(HMENU menu, UINT item, UINT flags);

// Both return the previous state (MF_GRAYED/MF_DISABLED or MF_CHECKED bits), or
// 0xFFFFFFFF when the item does not exist.
DWORD EnableMenuItem(HMENU menu, UINT item, UINT enable);
DWORD CheckMenuItem(HMENU menu, UINT item, UINT check);
// The item's flags (MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_POPUP, MF_SEPARATOR), or
// 0xFFFFFFFF when it does not exist.
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
// Makes the item (by command or, with by_position, by position) the default item of the menu
// that holds it; the menu's other items lose the marking. An item of 0xFFFFFFFF with
// by_position clears the marking of `menu`.
BOOL SetMenuDefaultItem(HMENU menu, UINT item, UINT by_position);

// The pictures of the system that an item may show beside its text; the close picture is the
// only one drawn here.
struct HBITMAP__;
using HBITMAP = HBITMAP__*;
inline HBITMAP const HBMMENU_POPUP_CLOSE = reinterpret_cast<HBITMAP>(std::uintptr_t{8});
constexpr UINT MIIM_BITMAP = 0x0080;
// The part of an item's record that SetMenuItemInfoA and GetMenuItemInfoA reach: with
// MIIM_BITMAP in fMask, the picture (null: none).
struct MENUITEMINFOA {
  UINT cbSize = sizeof(MENUITEMINFOA);
  UINT fMask = 0;
  HBITMAP hbmpItem = nullptr;
};
BOOL SetMenuItemInfoA(HMENU menu, UINT item, BOOL by_position, const MENUITEMINFOA* info);
BOOL GetMenuItemInfoA(HMENU menu, UINT item, BOOL by_position, MENUITEMINFOA* info);

int GetMenuItemCount(HMENU menu);
// 0xFFFFFFFF for a popup item or a missing position.
UINT GetMenuItemID(HMENU menu, int position);
HMENU GetSubMenu(HMENU menu, int position);
// Copies the text (CP932) and returns its length; 0 when the item does not exist.
int GetMenuStringA(HMENU menu, UINT item, char* buffer, int size, UINT flags);

// The menu bar of a window (null: none). Changing it resizes the client area of a
// framed window and redraws.
BOOL SetMenu(HWND window, HMENU menu);
HMENU GetMenu(HWND window);
BOOL DrawMenuBar(HWND window);
