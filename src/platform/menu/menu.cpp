/*
 * Keeps each menu as a heap object whose pointer is registered in one set of live menus, so a null
 * or unregistered handle is refused before it is dereferenced. FindMenuItem turns a position or a
 * command id into a pointer to the stored item, and the editing calls change that item in place.
 * An item owns its submenu: deleting or replacing the item destroys it, while RemoveMenu hands it
 * back to whoever still holds the handle.
 */
#include "platform/menu/menu.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "platform/menu/menu_model.h"

namespace {

// A function-local static is built on first use, so menus can be made even while other statics are
// still being constructed.
std::set<HMENU>& LiveMenus() {
  static std::set<HMENU> menus;
  return menus;
}

HMENU NewMenu(bool popup) {
  HMENU menu = new HMENU__;
  menu->popup = popup;
  LiveMenus().insert(menu);
  return menu;
}

// Only the listed bits are stored, so how the item was addressed does not end up in its state:
// MF_BYPOSITION | MF_CHECKED (0x0408) is kept as 0x0008. MFS_DEFAULT is dropped too;
// SetMenuDefaultItem is the one that sets it.
platform::MenuItem MakeItem(UINT flags, std::uintptr_t id_or_popup, const char* text) {
  platform::MenuItem item;
  item.flags = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_SEPARATOR);
  if (flags & MF_POPUP)
    item.submenu = reinterpret_cast<HMENU>(id_or_popup);
  else
    item.id = static_cast<UINT>(id_or_popup);
  if (text && !(flags & MF_SEPARATOR)) item.text = text;
  return item;
}

}  // namespace

namespace platform {

// The result points into the items vector of the menu that holds the item, so it is valid only
// until that vector grows, shrinks or goes. `owner`, when given, receives that menu, which may be
// a submenu of `menu`.
MenuItem* FindMenuItem(HMENU menu, UINT item, UINT flags, HMENU* owner) {
  if (!IsMenu(menu)) return nullptr;
  if (flags & MF_BYPOSITION) {
    if (item >= menu->items.size()) return nullptr;
    if (owner) *owner = menu;
    return &menu->items[item];
  }
  // This menu's own commands come before those in submenus, so with a repeated id the nearer item
  // wins. Popups and separators never match by id.
  for (auto& entry : menu->items) {
    if (!(entry.flags & (MF_POPUP | MF_SEPARATOR)) && entry.id == item) {
      if (owner) *owner = menu;
      return &entry;
    }
  }
  for (auto& entry : menu->items) {
    if (entry.submenu)
      if (MenuItem* found = FindMenuItem(entry.submenu, item, flags, owner)) return found;
  }
  return nullptr;
}

}  // namespace platform

HMENU CreateMenu() { return NewMenu(false); }
HMENU CreatePopupMenu() { return NewMenu(true); }

BOOL IsMenu(HMENU menu) { return menu && LiveMenus().count(menu) ? TRUE : FALSE; }

BOOL DestroyMenu(HMENU menu) {
  if (!IsMenu(menu)) return FALSE;
  // The nested call checks IsMenu itself, so a submenu that is no longer registered is passed
  // over.
  for (auto& item : menu->items)
    if (item.submenu) DestroyMenu(item.submenu);
  // The handle leaves the set before the memory is freed, so IsMenu never vouches for a deleted
  // menu.
  LiveMenus().erase(menu);
  platform::ForgetMenu(menu);
  delete menu;
  return TRUE;
}

BOOL AppendMenuA(HMENU menu, UINT flags, std::uintptr_t id_or_popup, const char* text) {
  if (!IsMenu(menu)) return FALSE;
  menu->items.push_back(MakeItem(flags, id_or_popup, text));
  return TRUE;
}

BOOL InsertMenuA(HMENU menu, UINT item, UINT flags, std::uintptr_t id_or_popup, const char* text) {
  if (!IsMenu(menu)) return FALSE;
  // The end is the default place: with 3 items, position 1 inserts before the second item, while
  // position 5 or an id this menu does not hold appends.
  size_t at = menu->items.size();
  if (flags & MF_BYPOSITION) {
    if (item < at) at = item;
  } else {
    for (size_t i = 0; i < menu->items.size(); ++i)
      if (!menu->items[i].submenu && menu->items[i].id == item) at = i;
  }
  menu->items.insert(menu->items.begin() + static_cast<std::ptrdiff_t>(at), MakeItem(flags, id_or_popup, text));
  return TRUE;
}

BOOL ModifyMenuA(HMENU menu, UINT item, UINT flags, std::uintptr_t id_or_popup, const char* text) {
  platform::MenuItem* entry = platform::FindMenuItem(menu, item, flags, nullptr);
  if (!entry) return FALSE;
  // Read before the assignment below overwrites the whole item, which also drops a default
  // marking.
  HMENU old_submenu = entry->submenu;
  *entry = MakeItem(flags, id_or_popup, text);
  // Passing the same popup again keeps it, since the item still owns it.
  if (old_submenu && old_submenu != entry->submenu) DestroyMenu(old_submenu);
  return TRUE;
}

namespace {
BOOL Remove(HMENU menu, UINT item, UINT flags, bool destroy) {
  HMENU owner = nullptr;
  platform::MenuItem* entry = platform::FindMenuItem(menu, item, flags, &owner);
  if (!entry) return FALSE;
  // Copied first, because erasing the item leaves `entry` invalid.
  HMENU submenu = entry->submenu;
  // The index is counted in the owner's vector, as an item found by id may sit in a submenu of
  // `menu`.
  owner->items.erase(owner->items.begin() + (entry - owner->items.data()));
  if (destroy && submenu) DestroyMenu(submenu);
  return TRUE;
}
}  // namespace

BOOL DeleteMenu(HMENU menu, UINT item, UINT flags) { return Remove(menu, item, flags, true); }
BOOL RemoveMenu(HMENU menu, UINT item, UINT flags) { return Remove(menu, item, flags, false); }

BOOL SetMenuItemInfoA(HMENU menu, UINT item, BOOL by_position, const MENUITEMINFOA* info) {
  platform::MenuItem* entry = platform::FindMenuItem(menu, item, by_position ? MF_BYPOSITION : MF_BYCOMMAND, nullptr);
  if (!entry || !info) return FALSE;
  if (info->fMask & MIIM_BITMAP) entry->picture = info->hbmpItem;
  return TRUE;
}

BOOL GetMenuItemInfoA(HMENU menu, UINT item, BOOL by_position, MENUITEMINFOA* info) {
  platform::MenuItem* entry = platform::FindMenuItem(menu, item, by_position ? MF_BYPOSITION : MF_BYCOMMAND, nullptr);
  if (!entry || !info) return FALSE;
  if (info->fMask & MIIM_BITMAP) info->hbmpItem = entry->picture;
  return TRUE;
}

namespace {
void (*g_menu_state_observer)(HMENU) = nullptr;
}  // namespace

void platform::SetMenuStateObserver(void (*observer)(HMENU menu)) { g_menu_state_observer = observer; }

DWORD EnableMenuItem(HMENU menu, UINT item, UINT enable) {
  // `enable` carries both the new state and, in MF_BYPOSITION, the way to read `item`.
  platform::MenuItem* entry = platform::FindMenuItem(menu, item, enable, nullptr);
  if (!entry) return 0xFFFFFFFFu;
  DWORD previous = entry->flags & (MF_GRAYED | MF_DISABLED);
  entry->flags = (entry->flags & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
  // The observer hears of real changes only, and gets the menu the caller passed, even when the
  // item lies in one of its submenus.
  if (g_menu_state_observer && previous != (enable & (MF_GRAYED | MF_DISABLED))) g_menu_state_observer(menu);
  return previous;
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT check) {
  platform::MenuItem* entry = platform::FindMenuItem(menu, item, check, nullptr);
  if (!entry) return 0xFFFFFFFFu;
  DWORD previous = entry->flags & MF_CHECKED;
  entry->flags = (entry->flags & ~MF_CHECKED) | (check & MF_CHECKED);
  return previous;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
  platform::MenuItem* entry = platform::FindMenuItem(menu, item, flags, nullptr);
  return entry ? entry->flags : 0xFFFFFFFFu;
}

BOOL SetMenuDefaultItem(HMENU menu, UINT item, UINT by_position) {
  if (!IsMenu(menu)) return FALSE;
  // Handled before the lookup, where 0xFFFFFFFF would be a position past the end and fail.
  if (by_position && item == 0xFFFFFFFFu) {
    for (auto& entry : menu->items) entry.flags &= ~MFS_DEFAULT;
    return TRUE;
  }
  HMENU owner = nullptr;
  platform::MenuItem* entry = platform::FindMenuItem(menu, item, by_position ? MF_BYPOSITION : MF_BYCOMMAND, &owner);
  if (!entry || !owner) return FALSE;
  // A menu has one default item, so the marking is cleared in the menu that holds the item before
  // it is set.
  for (auto& other : owner->items) other.flags &= ~MFS_DEFAULT;
  entry->flags |= MFS_DEFAULT;
  return TRUE;
}

int GetMenuItemCount(HMENU menu) { return IsMenu(menu) ? static_cast<int>(menu->items.size()) : -1; }

UINT GetMenuItemID(HMENU menu, int position) {
  if (!IsMenu(menu) || position < 0 || static_cast<size_t>(position) >= menu->items.size()) return 0xFFFFFFFFu;
  const auto& item = menu->items[static_cast<size_t>(position)];
  return item.submenu ? 0xFFFFFFFFu : item.id;
}

HMENU GetSubMenu(HMENU menu, int position) {
  if (!IsMenu(menu) || position < 0 || static_cast<size_t>(position) >= menu->items.size()) return nullptr;
  return menu->items[static_cast<size_t>(position)].submenu;
}

int GetMenuStringA(HMENU menu, UINT item, char* buffer, int size, UINT flags) {
  platform::MenuItem* entry = platform::FindMenuItem(menu, item, flags, nullptr);
  if (!entry) return 0;
  if (buffer && size > 0) {
    // `size` counts the terminator: a 4-byte buffer gets "Fil" of "File", while the return value
    // is still 4. A null buffer just asks for the length.
    size_t n = std::min(entry->text.size(), static_cast<size_t>(size - 1));
    entry->text.copy(buffer, n);
    buffer[n] = '\0';
  }
  return static_cast<int>(entry->text.size());
}
