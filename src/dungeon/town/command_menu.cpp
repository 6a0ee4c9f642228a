/*
 * Builds the command window and its sub-lists and answers their events through one shared handler.
 * A chosen line goes from CommandMenuHandler to Confirm, which branches on the line's menu id and
 * opens the next window, hands over to the script or passes a member id to ChooseMember. What a
 * member line does depends on the mode that OpenSubList stored in the window's param. Opening a
 * window leaves the parent open with its chosen line marked; cancelling goes back one window at a
 * time until the last one releases the town menus.
 */
#include "dungeon/town/command_menu.h"

#include <string>

#include "core/window_host.h"
#include "dungeon/town/equip_menu.h"
#include "dungeon/town/item_use_menu.h"
#include "dungeon/town/menu_labels.h"
#include "dungeon/town/records_menu.h"
#include "dungeon/town/status_windows.h"
#include "dungeon/town/town_input.h"
#include "gamedata/gamedata_access.h"
#include "script/script_vars.h"

namespace {

void AddLabel(CSelectMenu* menu, std::int32_t id, std::uint32_t flags) { AddMenuLine(menu, id, flags, GetMenuLabel(id)); }


// A member chosen in a member list or the target selection, by the list's mode.
std::int32_t ChooseMember(CMenuWindow* window, std::int32_t id) {
  const std::uint32_t unit = MenuIdToUnit(id);
  switch (window->param) {
    case kSubListItemTarget:
    case kSubListSpellTarget:
      HandUseToScript(window->param == kSubListItemTarget ? kMenuResultUseItem : kMenuResultUseSpell, unit);
      window->MarkItemById(id);
      PlayTownSound("se001");
      // 1 makes Confirm return at once, since the mark and the sound are already done here. The
      // other modes return 0 and leave both to Confirm.
      return 1;
    case kSubListSpells:
      OpenUseSkill(window, window->x + 4, unit);
      return 0;
    case kSubListEquipment:
      OpenEquipWindow(window, window->x + 4, unit);
      return 0;
    case kSubListStatus:
      OpenStatusWindow(window, window->x + 4, unit);
      return 0;
    default:
      return 0;
  }
}

std::int32_t Confirm(CSelectMenu* menu, std::intptr_t param, CMenuWindow* window) {
  const SelectMenuItem* item = ChoosableLine(menu, param);
  if (!item) return 0;
  const auto id = static_cast<std::int32_t>(item->user);
  const std::int32_t index = static_cast<std::int32_t>(param);
  switch (id) {
    case 39:
      // The row offset is the chosen line's index, so the sub-list's top is level with that line:
      // index 0 in a window at y 5 gives y 5.
      OpenSubList(window, 4, index, -1, {40, 41, 42, 43}, kSubListPlain, &CommandMenuHandler, nullptr);
      break;
    case 40:
      OpenItemList(window, window->x + 4, kItemKindConsumable, true);
      break;
    case 41:
    case 42:
    case 43: {
      constexpr std::int32_t kinds[] = {kItemKindWeapon, kItemKindLapis, kItemKindMaterial};
      // Ids 41, 42 and 43 index the table as 0, 1 and 2; a new id in this case group needs its own
      // entry.
      OpenItemList(window, window->x + 4, kinds[id - 41], false);
      break;
    }
    case 44:
    case 45:
    case 46: {
      std::vector<std::int32_t> ids = PresentMemberMenuIds();
      // Only the status list gets the two extra lines. Their ids lie outside 52-57, so Confirm
      // handles them itself and they never reach ChooseMember as units.
      if (id == 46) ids.insert(ids.end(), {48, 49});
      constexpr std::int32_t modes[] = {kSubListSpells, kSubListEquipment, kSubListStatus};
      // The mode travels in the new window's param: 44 gives spells, 45 equipment and 46 status,
      // and ChooseMember reads it when a member is chosen.
      OpenSubList(window, 4, index, -1, ids, modes[id - 44], &CommandMenuHandler, nullptr);
      break;
    }
    case 48:
      OpenTitlesWindow(window, window->x + 4);
      break;
    case 49:
      OpenRecordsWindow(window, window->x + 4);
      break;
    case 50:
      SetScriptVar("Result", kMenuResultTutorial);
      SuspendMenusForScript();
      break;
    case 51:
      // The system menu is toggled only while the window host reports no active disguise; the line
      // is marked either way.
      if (!GetWindowHost().ActiveDisguise()) GetWindowHost().ToggleSystemMenu();
      break;
    default:
      if (id >= 52 && id <= 57 && ChooseMember(window, id) != 0) return 1;
      break;
  }
  // The branches above can end the menus, as the tutorial's suspension may, so both menu and
  // window are checked again before the window is touched.
  if (!CSelectMenu::Exists(menu) || !IsMenuWindowOpen(window)) return 1;
  PlayTownSound("se001");
  window->MarkItem(window->FindItemById(id));
  return 0;
}

}  // namespace

std::vector<std::int32_t> PresentMemberMenuIds() {
  std::vector<std::int32_t> ids;
  const std::int32_t n = gamedata::GetPlayerNum();
  for (std::int32_t i = 0; i < n; ++i)
    if (const std::int32_t id = UnitToMenuId(gamedata::GetPlayerID(i)); id != 0) ids.push_back(id);
  return ids;
}

CMenuWindow* OpenCommandMenu(CMenuWindow* parent, bool withTutorial) {
  // Pairs with ReleaseMenuIcons in the destroy event of a "Command" window that has no open
  // parent.
  AcquireMenuIcons();
  // A parent that is no longer open counts as none, so its position and layer are not read.
  if (parent && !IsMenuWindowOpen(parent)) parent = nullptr;
  if (CMenuWindow* old = FindMenuWindow("Command")) CloseMenuWindow(old);
  auto* w = new CMenuWindow(parent);
  w->name = "Command";
  MenuWindowLayout l;
  l.x = 3, l.y = 5, l.width = -1, l.height = -1;
  l.handler = &CommandMenuHandler;
  l.user = w;
  CSelectMenu* menu = w->Open(l);
  w->SetLayer(parent ? parent->ChildLayer() : 0);
  for (std::int32_t id : {39, 44, 45, 46}) AddLabel(menu, id, kItemCentred);
  if (withTutorial) AddLabel(menu, 50, kItemCentred);
  AddLabel(menu, 51, kItemCentred);
  w->CreateBalloon(11, 25, 42, 4);
  if (menu) menu->Activate();
  return w;
}

CMenuWindow* OpenSubList(CMenuWindow* parent, std::int32_t dx, std::int32_t dy, std::int32_t width,
                         const std::vector<std::int32_t>& ids, std::int32_t mode, MenuWindowHandler handler,
                         const char* name) {
  // Only a named sub-list replaces an open one of the same name; with a null name nothing is
  // closed first.
  if (name)
    if (CMenuWindow* old = FindMenuWindow(name)) CloseMenuWindow(old);
  if (parent && !IsMenuWindowOpen(parent)) parent = nullptr;
  auto* w = new CMenuWindow(parent);
  if (name) w->name = name;
  // Set before the lines exist, because the handler decides by this value what a chosen member
  // line does.
  w->param = mode;
  MenuWindowLayout l;
  l.x = (parent ? parent->x : 0) + dx;
  l.y = (parent ? parent->y : 0) + dy;
  l.width = width;
  l.height = static_cast<std::int32_t>(ids.size());
  l.handler = handler;
  l.user = w;
  l.menuFlags = kMenuPointerFollows;
  CSelectMenu* menu = w->Open(l);
  w->SetLayer(parent ? parent->ChildLayer() : 0);
  for (std::int32_t id : ids) AddLabel(menu, id, 0);
  if (menu) menu->Activate();
  return w;
}

std::int32_t CommandMenuHandler(CSelectMenu* menu, int event, std::intptr_t param, CMenuWindow* window) {
  if (!window) return 0;
  switch (event) {
    case kEventChosen:
      return Confirm(menu, param, window);
    case kEventCancel:
      PlayTownSound("se002");
      if (window->parent && IsMenuWindowOpen(window->parent)) {
        // The parent takes the input back before this window is closed; afterwards window must not
        // be used to reach it.
        window->parent->UnmarkAndActivate();
        CloseMenuWindow(window);
      } else {
        CloseMenuWindow(window);
        ReleaseTownMenus();
        // Without this a script polling "Result" in a town (no dungeon to take the game back)
        // would wait for menus that are gone.
        SetScriptVar("Result", kMenuResultClosed);
      }
      return 1;
    case kEventCursor: {
      // A negative index means no line, which leaves the balloon with an empty text.
      const SelectMenuItem* item = param >= 0 ? menu->GetItem(static_cast<std::int32_t>(param)) : nullptr;
      const std::string help = item ? GetMenuLabelHelp(static_cast<std::int32_t>(item->user)) : std::string();
      window->SetBalloonText(help.c_str());
      return 0;
    }
    case kEventDestroy:
      // With an open parent the icons are still in use, so they are released only by a "Command"
      // window that stands alone.
      if (window->parent && IsMenuWindowOpen(window->parent)) window->parent->SelectColumn(0);
      else if (window->name == "Command") ReleaseMenuIcons();
      return 0;
    default:
      return 0;
  }
}
