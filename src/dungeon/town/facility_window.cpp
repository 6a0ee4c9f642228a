/*
 * Provides the pieces from which facility menus are put together: window creation, lines, cursor
 * moves, yes/no questions and default event handling. A top menu is opened without a parent, and
 * further windows hang below it, each taking its layer from its parent. Closing a window gives the
 * input back to the parent. When FacilityTopMenuEvent gets the destroy event of a parentless
 * window, it ends the whole facility and sets the script's "Result".
 */
#include "dungeon/town/facility_window.h"

#include <algorithm>

#include "core/text_literal.h"
#include "dungeon/town/menu_labels.h"
#include "dungeon/town/status_text.h"
#include "dungeon/town/town_input.h"
#include "gamedata/gamedata_access.h"
#include "scenario/save/game_save.h"
#include "script/script_vars.h"

void AddFacilityLine(CSelectMenu* menu, std::uint32_t flags, const char* caption, std::int32_t id,
                     std::uint32_t colour) {
  // A null menu is accepted, so callers can add lines without checking that their window opened.
  if (!menu) return;
  SelectMenuItem item;
  item.flags = flags;
  item.caption = const_cast<char*>(caption);
  item.colour = colour;
  item.user = static_cast<std::uint32_t>(id);
  menu->AddItem(item);
}

void AddQuitLine(CSelectMenu* menu) { AddFacilityLine(menu, kItemCentred, Sjis("-やめる-"), kQuitLineId); }

void AddEmptyLine(CSelectMenu* menu, const char* caption) {
  AddFacilityLine(menu, 10, caption, kEmptyLineId, kTownGreyColour);
}

std::string WeaponKindHeader(std::int32_t kind) {
  const char* name = "-------";
  switch (kind) {
    case 10: name = Sjis("- 大剣 -"); break;
    case 20: name = Sjis(" 片手剣 "); break;
    case 30: name = Sjis("- 槍斧 -"); break;
    case 40: name = Sjis("-- 杖 --"); break;
    case 50: name = Sjis(" 双頭剣 "); break;
    case 60: name = Sjis("-- 弓 --"); break;
    default: break;
  }
  // The six named kinds are padded to eight half-width columns, which keeps their headers equally
  // wide.
  return FormatText("----------------%s----------------", name);
}

std::int32_t WeaponKindOf(std::int32_t id) {
  return static_cast<std::int32_t>(gamedata::GetWeaponOwner(static_cast<std::uint32_t>(id)));
}

std::int32_t FacilityListHeight(std::size_t lines) {
  // Shows 1 to 17 lines plus one extra row: 0 lines give 2, 5 give 6 and 40 give 18. The cap comes
  // before the cast, so a huge size cannot wrap.
  return std::clamp<std::int32_t>(static_cast<std::int32_t>(std::min<std::size_t>(lines, 17)), 1, 17) + 1;
}

std::int32_t ChosenRow(const CSelectMenu* menu, std::int32_t index) {
  // Turns the scroll distance into whole lines hidden above. With scroll 60 and line height 20,
  // index 7 gives 7 - 3 + 5 = 9; the result never exceeds 18.
  const std::int32_t offset = menu && menu->lineHeight > 0 ? menu->scroll / menu->lineHeight : 0;
  return std::min(index - offset + 5, 18);
}

SelectMenuItem* EventItem(CSelectMenu* menu, std::intptr_t index) {
  // Existence is tested first, because Count must not be called on a menu that is gone.
  if (!CSelectMenu::Exists(menu) || index < 0 || index >= menu->Count()) return nullptr;
  return menu->GetItem(static_cast<std::int32_t>(index));
}

std::int32_t LineId(const SelectMenuItem* item) { return item ? static_cast<std::int32_t>(item->user) : 0; }

void CursorTo(CSelectMenu* menu, std::int32_t index) {
  if (!menu || index < 0 || index >= menu->Count()) return;
  menu->MoveCursor(index - menu->current);
}

void ActivateWithHelp(CSelectMenu* menu) {
  if (!menu) return;
  menu->Activate();
  // Sends the cursor event for the line the cursor is already on, so its help appears without a
  // move.
  menu->Notify(kEventCursor, menu->current);
}

void CursorToFirstSelectable(CSelectMenu* menu) {
  if (!menu) return;
  for (std::int32_t i = 0; i < menu->Count(); ++i)
    if (!(menu->GetItem(i)->flags & kItemDisabled)) return CursorTo(menu, i);
}

CMenuWindow* NewFacilityWindow(CMenuWindow* parent) {
  return new CMenuWindow(parent && IsMenuWindowOpen(parent) ? parent : nullptr);
}

CSelectMenu* OpenFacilityTopMenu(const char* name, const std::vector<FacilityLine>& lines, MenuWindowHandler handler) {
  AcquireMenuIcons();
  // Having no parent is what makes the destroy event in FacilityTopMenuEvent release the icons
  // acquired above.
  CMenuWindow* w = NewFacilityWindow(nullptr);
  w->name = name;
  MenuWindowLayout l;
  l.x = 4, l.y = 5, l.width = 4, l.height = static_cast<std::int32_t>(lines.size());
  l.handler = handler;
  CSelectMenu* menu = OpenFacilityWindow(w, l);
  for (const FacilityLine& line : lines) AddFacilityLine(menu, kItemCentred, line.caption, line.id);
  w->CreateBalloon(11, 25, 42, 4);
  return menu;
}

CSelectMenu* OpenFacilityWindow(CMenuWindow* window, MenuWindowLayout layout) {
  // The layout is a copy, so the caller's own is untouched; any user value it held is replaced by
  // the window.
  layout.user = window;
  CSelectMenu* menu = window->Open(layout);
  window->SetLayer(window->parent ? window->parent->ChildLayer() : 0);
  return menu;
}

std::vector<std::int32_t> SortedIds(const std::vector<std::int32_t>& ids) {
  // Sorts a copy, so the caller's list keeps its order; duplicates remain.
  std::vector<std::int32_t> sorted = ids;
  std::sort(sorted.begin(), sorted.end());
  return sorted;
}

void CloseUnderParent(CMenuWindow* window) {
  // The parent is reached through the window, so this has to happen before the window closes.
  if (window->parent && IsMenuWindowOpen(window->parent)) window->parent->UnmarkAndActivate();
  CloseMenuWindow(window);
}

void CancelWindow(CMenuWindow* window, bool rebuildSave) {
  PlayTownSound("se002");
  CloseUnderParent(window);
  if (rebuildSave) save::PushGameData(nullptr, nullptr, false);
}

void AddYesNo(CSelectMenu* menu) {
  AddFacilityLine(menu, kItemCentred, Sjis("はい"), 1);
  // "いいえ" shares its id with the quit line, so a handler can treat both the same way. The cursor
  // starts on it, at index 1.
  AddFacilityLine(menu, kItemCentred, Sjis("いいえ"), kQuitLineId);
  CursorTo(menu, 1);
  if (menu) menu->Activate();
}

std::int32_t FacilityTopMenuEvent(CSelectMenu* menu, int event, std::intptr_t param, CMenuWindow* window) {
  switch (event) {
    case kEventCancel:
      CancelWindow(window, false);
      return 1;
    case kEventCursor:
      // Without a valid line the id is 0, and the help text is looked up for that.
      window->SetBalloonText(GetMenuLabelHelp(LineId(EventItem(menu, param))).c_str());
      return 0;
    case kEventDestroy:
      // The facility is left: every menu goes and the script learns that it is closed.
      if (!window->parent) {
        ReleaseMenuIcons();
        ReleaseTownMenus();
        SetScriptVar("Result", 0);
      }
      return 0;
    default:
      return 0;
  }
}
