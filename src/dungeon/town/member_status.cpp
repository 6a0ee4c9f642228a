// A member's status window and its skill list: the two windows form a ring, the status
// shows level, points, strength, element rates and equipment with help texts in its balloon,
// the skill list the member's attacks and spells with the area each reaches; both close
// together and switch to the previous or next member by mouse, Tab and pad.
#include <algorithm>
#include <vector>

#include "core/text_literal.h"
#include "dungeon/town/menu_labels.h"
#include "dungeon/town/skill_area_view.h"
#include "dungeon/town/status_text.h"
#include "dungeon/town/status_windows.h"
#include "dungeon/town/town_input.h"
#include "gamedata/gamedata_access.h"
#include "gamedata/help_texts.h"

namespace {

// Gives -1 where there is no line; 0 is the id of the blank spacer lines. The cursor handlers
// treat both as nothing to show.
std::int32_t ItemId(CSelectMenu* menu, std::intptr_t index) {
  const SelectMenuItem* item = index >= 0 && menu ? menu->GetItem(static_cast<std::int32_t>(index)) : nullptr;
  return item ? static_cast<std::int32_t>(item->user) : -1;
}

std::string ItemHelp(std::uint32_t id) {
  if (id == 0) return {};
  gamedata::item_info_t info{};
  gamedata::GetItemInfo(info, id);
  // info starts zeroed, so an id of 0 after the call means no record was found, and the help stays
  // empty.
  return info.id == 0 ? std::string() : gamedata::FormatItemHelp(info, 0);
}

// The member chosen by this frame's switch inputs: -1 previous, +1 next, 0 none.
int MemberSwitch() {
  int choice = 0;
  const bool tab = TownKeyFiring(kTownKeyTab);
  if (TownMouseFiring(3) || (tab && TownShiftHeld()) || TownPadTriggered(4) || TownPadFiring(6)) choice = -1;
  // Tested last, so the next member wins when inputs for both directions come in one frame. Tab
  // counts as next unless shift is held.
  if (TownMouseFiring(4) || (tab && !TownShiftHeld()) || TownPadTriggered(5) || TownPadFiring(7)) choice = 1;
  return choice;
}

std::vector<std::uint32_t> PresentMembers() {
  std::vector<std::uint32_t> members;
  const std::int32_t n = gamedata::GetPlayerNum();
  for (std::int32_t i = 0; i < n; ++i) members.push_back(gamedata::GetPlayerID(i));
  return members;
}

// Closes the status window by confirm or cancel (and the skill list with it).
std::int32_t CloseStatus(CSelectMenu*, int event, std::intptr_t param, CMenuWindow* status) {
  if (event == kEventChosen && param < 0) return 0;
  if (!TownClickAllowed()) return 0;
  PlayTownSound(event == kEventChosen ? "se001" : "se002");
  if (!status) return 1;
  if (status->parent && IsMenuWindowOpen(status->parent)) status->parent->UnmarkAndActivate();
  // Sets off the destroy event, in which StatusWindowHandler closes the skill list.
  CloseMenuWindow(status);
  return 1;
}

}  // namespace

void OpenStatusWindow(CMenuWindow* parent, std::int32_t x, std::uint32_t unit) {
  // The window is looked up by name, so only one "Status" may exist at a time. Closing the old one
  // also takes its skill list away through the destroy event.
  if (CMenuWindow* old = FindMenuWindow("Status")) CloseMenuWindow(old);
  if (parent && !IsMenuWindowOpen(parent)) parent = nullptr;
  auto* w = new CMenuWindow(parent);
  w->name = "Status";
  w->param = static_cast<std::int32_t>(unit);
  MenuWindowLayout l;
  l.caption = "";
  l.x = x, l.y = 5, l.width = 14, l.height = 13, l.columns = 2;
  l.handler = &StatusWindowHandler;
  l.user = w;
  CSelectMenu* left = w->Open(l);
  const std::int32_t layer = parent ? parent->ChildLayer() : 0;
  w->SetLayer(layer);
  // Lines start empty and are filled by id in UpdateStatusWindow; id 0 makes a spacer. Flags 10
  // include 8, which keeps the cursor off a line, so this column is for display, and its 13 lines
  // fill the height of 13 rows.
  for (std::int32_t id : {2, 0, 4, 5, 0, 6, 7, 0, 12, 13, 14, 15, 16}) AddMenuLine(left, id, 10, "");
  CSelectMenu* right = w->columnMenus.size() > 1 ? w->columnMenus[1] : nullptr;
  AddMenuLine(right, 3, 10, "");
  AddMenuLine(right, 0, 10, "");
  // 30 is the weapon, 31 to 38 are its lapis holes. Flags 0 let the cursor rest on them;
  // UpdateEquipmentLines sets the flags of the holes anew.
  for (std::int32_t id = 30; id <= 38; ++id) AddMenuLine(right, id, 0, "");

  // The list has no parent of its own, so it is handed the layer of the status window.
  CMenuWindow* skills = OpenSkillList(x + 31, 5, layer, unit);
  if (skills) {
    w->prev = w->next = skills;
    skills->prev = skills->next = w;
  }
  UpdateStatusWindow();
  w->CreateBalloon(11, 25, 42, 4);
  // The first column has no line the cursor may rest on, so the second takes it.
  w->SelectColumn(1);
}

void UpdateEquipmentLines(CMenuWindow* w, std::uint32_t unit) {
  const std::uint32_t weapon = gamedata::GetWeapon(unit);
  const std::string weaponName = weapon ? gamedata::IdToName(static_cast<std::int32_t>(weapon)) : std::string();
  w->SetItemTextById(30, StatusWeaponLine(weaponName).c_str());
  // Clamped to the eight lines there are. With 3 holes, 31 to 33 get text and can be selected,
  // while 34 to 38 become blank with flags 10; without a weapon that goes for all eight.
  const std::int32_t holes = weapon ? std::clamp(gamedata::GetLapisHoleCount(weapon), 0, 8) : 0;
  for (std::int32_t i = 0; i < 8; ++i) {
    SelectMenuItem item;
    item.colour = 0xFFFFFFFFu;
    // The whole line is replaced, so its id must be set again: ItemId reads it for the help, and
    // the next update looks the line up by it.
    item.user = static_cast<std::uint32_t>(31 + i);
    std::string text;
    if (i < holes) {
      const std::uint32_t lapis = gamedata::GetLapis(unit, static_cast<std::uint32_t>(i));
      text = StatusLapisLine(i, lapis ? gamedata::IdToName(static_cast<std::int32_t>(lapis)) : std::string());
      item.flags = 0;
    } else {
      item.flags = 10;
    }
    item.caption = const_cast<char*>(text.c_str());
    w->SetItemById(31 + i, item);
  }
}

void UpdateStatusWindow() {
  CMenuWindow* w = FindMenuWindow("Status");
  if (!w) return;
  const auto unit = static_cast<std::uint32_t>(w->param);
  gamedata::unit_status_t s{};
  gamedata::GetStatus(s, unit);
  const bool poisoned = gamedata::IsPoison(unit);
  const std::string name = gamedata::IdToName(w->param);
  // The caption row is the first column's.
  w->SetColumnHeaderText(0, StatusHeaderLine(MemberPartyIndex(unit), name, poisoned).c_str());
  w->SetItemTextById(2, StatusLevelLine(s.level).c_str());
  w->SetItemTextById(3, StatusNextLine(gamedata::GetNextExp(unit)).c_str());
  w->SetItemTextById(4, StatusPointsLine(4, s.hp, s.max_hp).c_str());
  w->SetItemTextById(5, StatusPointsLine(5, s.mp, s.max_mp).c_str());
  w->SetItemTextById(6, StatusPairLine(6, s.attack, 8, s.magic).c_str());
  w->SetItemTextById(7, StatusPairLine(7, s.guard, 9, s.shield).c_str());
  // Elements 1 to 5 lie on ids 12 to 16; entry 0 of the rates is not shown.
  for (std::int32_t e = 1; e <= 5; ++e)
    w->SetItemTextById(11 + e, StatusElementLine(e, s.element_offense[e], s.element_defense[e]).c_str());
  UpdateEquipmentLines(w, unit);
  // The cursor event is sent again so that the balloon follows changed equipment. It is left out
  // while the skill list has the input, as the balloon then belongs to the skill under the cursor.
  CSelectMenu* current = w->CurrentMenu();
  if (current && CSelectMenu::Active() == current && w->handler)
    w->handler(current, kEventCursor, current->current, w);
}

std::int32_t StatusWindowHandler(CSelectMenu* menu, int event, std::intptr_t param, CMenuWindow* window) {
  if (!window) return 0;
  switch (event) {
    case kEventChosen:
    case kEventCancel:
      return CloseStatus(menu, event, param, window);
    case kEventCursor: {
      const std::int32_t id = ItemId(menu, param);
      const auto unit = static_cast<std::uint32_t>(window->param);
      std::string help;
      // Weapon and lapis lines carry help; a lapis line's hole is its id less 31, so 33 asks for
      // hole 2. Other lines clear the balloon.
      if (id == 30) help = ItemHelp(gamedata::GetWeapon(unit));
      else if (id >= 31 && id <= 38) help = ItemHelp(gamedata::GetLapis(unit, static_cast<std::uint32_t>(id - 31)));
      window->SetBalloonText(help.empty() ? nullptr : help.c_str());
      return 0;
    }
    case kEventFrame: {
      if (TownConfirmPressed()) return menu->Notify(kEventChosen, menu->current);
      const std::vector<std::uint32_t> members = PresentMembers();
      if (members.size() < 2) return 0;
      const int choice = MemberSwitch();
      if (choice == 0) return 0;
      const auto unit = static_cast<std::uint32_t>(window->param);
      const auto at = std::find(members.begin(), members.end(), unit);
      const std::size_t n = members.size();
      const std::size_t index = at == members.end() ? 0 : static_cast<std::size_t>(at - members.begin());
      // The added n keeps the sum from going below zero before the modulo. With 4 members,
      // previous from place 0 gives (0 + 4 + 3) % 4 = 3, and next from place 3 gives (3 + 4 + 5) %
      // 4 = 0.
      const std::uint32_t chosen = members[(index + n + static_cast<std::size_t>(choice + static_cast<int>(n))) % n];
      if (chosen == unit) return 0;
      // Taken before OpenStatusWindow, which closes this very window; window must not be used
      // after that call.
      CMenuWindow* parent = window->parent && IsMenuWindowOpen(window->parent) ? window->parent : nullptr;
      OpenStatusWindow(parent, parent ? parent->x + 4 : window->x, chosen);
      // Has to follow the opening, because the old window's destroy event takes the parent's mark
      // off.
      if (parent) parent->MarkItem(parent->FindItemById(UnitToMenuId(chosen)));
      PlayTownSound("se001");
      return 1;
    }
    case kEventDestroy: {
      if (CMenuWindow* skills = FindMenuWindow("SkillList")) CloseMenuWindow(skills);
      if (window->parent && IsMenuWindowOpen(window->parent)) {
        window->parent->UnmarkAndActivate();
        window->parent->SelectColumn(0);
      }
      return 0;
    }
    default:
      return 0;
  }
}

CMenuWindow* OpenSkillList(std::int32_t x, std::int32_t y, std::int32_t layer, std::uint32_t unit) {
  if (CMenuWindow* old = FindMenuWindow("SkillList")) CloseMenuWindow(old);
  auto* w = new CMenuWindow(nullptr);
  w->name = "SkillList";
  w->param = static_cast<std::int32_t>(unit);
  // Owned by this window and deleted in its destroy event.
  w->areaView = new SkillAreaView();
  MenuWindowLayout l;
  l.caption = Sjis("　こうげき・まほう一覧");
  l.x = x, l.y = y, l.width = 14, l.height = 13;
  l.handler = &SkillListHandler;
  l.user = w;
  CSelectMenu* menu = w->Open(l);
  std::vector<std::int32_t> skills;
  gamedata::GetMasterSkill(skills, 3, unit);
  for (std::int32_t skill : skills) {
    gamedata::skill_info_t info{};
    gamedata::GetSkillInfo(info, skill);
    const std::string line = FormatText(" %s%-20s %2dMP", gamedata::FormatIconTag(static_cast<std::uint32_t>(skill)).c_str(),
                                        info.name, TruncatedValue(info.mp_cost));
    AddMenuLine(menu, skill, 0, line.c_str());
  }
  if (skills.empty()) AddMenuLine(menu, 0, 1, Sjis(" 　なし"), 0xffa0a0a0u);
  w->SetLayer(layer);
  return w;
}

std::int32_t SkillListHandler(CSelectMenu* menu, int event, std::intptr_t param, CMenuWindow* window) {
  if (!window) return 0;
  CMenuWindow* status = FindMenuWindow("Status");
  switch (event) {
    case kEventChosen:
    case kEventCancel:
      if (event == kEventChosen && param < 0) return 0;
      if (!TownClickAllowed()) return 0;
      PlayTownSound(event == kEventChosen ? "se001" : "se002");
      if (status) {
        if (status->parent && IsMenuWindowOpen(status->parent)) status->parent->UnmarkAndActivate();
        // Closing the status window is enough: its destroy event closes this list too, so window
        // must not be used afterwards.
        CloseMenuWindow(status);
      }
      return 1;
    case kEventCursor: {
      if (!status) return 0;
      const std::int32_t skill = ItemId(menu, param);
      if (skill <= 0) {
        // The list creates no balloon of its own and writes into that of the status window.
        status->SetBalloonText(nullptr);
        if (window->areaView) window->areaView->Clear();
        return 0;
      }
      gamedata::skill_info_t info{};
      gamedata::GetSkillInfo(info, skill);
      status->SetBalloonText(gamedata::FormatSkillHelp(info).c_str());
      if (window->areaView) window->areaView->Show(skill);
      return 0;
    }
    case kEventFrame:
      if (TownConfirmPressed()) return menu->Notify(kEventChosen, menu->current);
      if (status && PresentMembers().size() > 1 && MemberSwitch() != 0) {
        // The status window does the switch, reading the same inputs again in this frame. It
        // closes this list on the way, so nothing here may touch window after the call.
        if (CSelectMenu* target = status->CurrentMenu()) return target->Notify(kEventFrame, target->current);
      }
      return 0;
    case kEventAfterAll:
      DrawActiveAreaView(window);
      return 0;
    case kEventDestroy:
      delete window->areaView;
      // Cleared so that a later test of areaView does not reach the deleted object.
      window->areaView = nullptr;
      return 0;
    default:
      return 0;
  }
}
