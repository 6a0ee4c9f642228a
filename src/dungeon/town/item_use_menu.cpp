/*
 * Builds the item and spell lists, remembers what was chosen and passes it to the script. A
 * confirm runs from a list's handler through HandChoice, which either opens the member selection
 * or calls HandUseToScript at once. After the script has applied the use, the Update functions
 * rewrite the lines on show and the Reset functions pick the menu to go back to. These steps share
 * one memory of item, spell, row and target, so the row must be stored before the member selection
 * opens, and the item before the script runs.
 */
#include "dungeon/town/item_use_menu.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/text_literal.h"
#include "dungeon/dun_main.h"
#include "dungeon/town/command_menu.h"
#include "dungeon/town/menu_labels.h"
#include "dungeon/town/skill_area_view.h"
#include "dungeon/town/status_text.h"
#include "dungeon/town/town_input.h"
#include "gamedata/gamedata_access.h"
#include "gamedata/help_texts.h"
#include "scenario/save/game_save.h"
#include "script/script_vars.h"

namespace {

// The menus' memory for the run of the program: a list opened again starts on the item or
// spell used last, and the target selection stands beside the row that was chosen.
struct UseMemory {
  std::uint32_t item = 0;
  std::int32_t spell = 0;
  std::int32_t row = 0;
  std::uint32_t target = 0;  // the member of the last hand-over (0: none)
};
UseMemory& Memory() {
  static UseMemory memory;
  return memory;
}

std::int32_t KindLabel(std::int32_t kind) {
  switch (kind) {
    case kItemKindWeapon: return 69;
    case kItemKindLapis: return 70;
    case kItemKindMaterial: return 72;
    default: return 71;
  }
}

// Stock plus the pieces the members wear.
std::int32_t HeldCount(std::uint32_t id) { return gamedata::GetItemCount(id) + gamedata::GetEquipCount(0, id); }

// The row of the line on screen (the list may have scrolled), for placing the target selection.
std::int32_t ScreenRow(CSelectMenu* menu, std::intptr_t index) {
  RECT r{};
  if (menu && menu->lineHeight > 0 && menu->GetItemRect(&r, static_cast<std::int32_t>(index)))
    return std::max<std::int32_t>(0, (r.top - menu->contentRect.top) / menu->lineHeight);
  return static_cast<std::int32_t>(index);
}

// Id 0 stands for nothing remembered. An id no longer in the list leaves the cursor where it is.
void MoveCursorToId(CSelectMenu* menu, std::int32_t id) {
  if (!menu || id == 0) return;
  for (std::int32_t i = 0; i < menu->Count(); ++i)
    if (static_cast<std::int32_t>(menu->GetItem(i)->user) == id) {
      menu->MoveCursor(i - menu->current);
      return;
    }
}

// The row comes from the memory, so a caller that reacts to a choice stores it first.
// UpdateDefSelect writes HP and MP into the lines; it finds the window by its name and so has to
// run after OpenSubList.
void OpenDefSelect(CMenuWindow* list, std::int32_t mode) {
  OpenSubList(list, 14, Memory().row, 17, PresentMemberMenuIds(), mode, &CommandMenuHandler, "DefSelect");
  UpdateDefSelect();
}

// A chosen item or spell: its id in "Code", then the target selection when a member is to
// be chosen, else straight to the script.
std::int32_t HandChoice(CSelectMenu* menu, std::intptr_t param, CMenuWindow* window, std::int32_t id,
                        bool chooseTarget, std::int32_t targetMode) {
  SetScriptVar("Code", id);
  if (chooseTarget) {
    Memory().row = ScreenRow(menu, param);
    OpenDefSelect(window, targetMode);
  } else {
    // targetMode also tells items from spells here. Target 0 means that no member was picked.
    HandUseToScript(targetMode == kSubListItemTarget ? kMenuResultUseItem : kMenuResultUseSpell, 0);
  }
  PlayTownSound("se001");
  window->MarkItemById(id);
  return 1;
}

// Closing a list: back to the window that opened it.
std::int32_t CloseList(CMenuWindow* window) {
  PlayTownSound("se002");
  if (window->parent && IsMenuWindowOpen(window->parent)) window->parent->UnmarkAndActivate();
  CloseMenuWindow(window);
  return 1;
}

// A list going away: its parent's first column takes the input, and the in-memory save
// image takes in what was used.
void ListDestroyed(CMenuWindow* window) {
  LeaveToParent(window);
  save::PushGameData(nullptr, nullptr, false);
}

// Makes the window's current column menu the one the script's MENU_Return gives back.
void SuspendOn(CMenuWindow* window) {
  // Activation comes before the suspension, since the menu active at that moment is the one given
  // back. A null window still suspends the menus.
  if (window)
    if (CSelectMenu* m = window->CurrentMenu()) m->Activate();
  SuspendMenusForScript();
}

}  // namespace

std::uint32_t LastUsedItem() { return Memory().item; }
std::int32_t LastUsedSpell() { return Memory().spell; }
void ForgetLastUsed() { Memory() = UseMemory{}; }

void HandUseToScript(std::int32_t result, std::uint32_t target) {
  // Stored even when 0, so that a use without a member clears the target of the one before;
  // ResetUseItemMenu would otherwise go back to the member selection.
  Memory().target = target;
  SetScriptVar("Result", result);
  SetScriptVar("Target", static_cast<int>(target));
  if (DunMainInstance) {
    DunMainInstance->result = result;
    DunMainInstance->params[1] = static_cast<std::int32_t>(target);
  }
  SuspendMenusForScript();
}

CMenuWindow* OpenItemList(CMenuWindow* parent, std::int32_t x, std::int32_t kind, bool useMode) {
  const std::string caption = FormatText(Sjis("　%-20s総数"), GetMenuLabel(KindLabel(kind)));
  CMenuWindow* w = OpenChildListWindow(parent, "UseItem", caption.c_str(), x, 14, 17, &UseItemHandler);
  // param decides in UseItemHandler whether a confirm counts: with 0 the list is for viewing only.
  w->param = useMode ? 1 : 0;
  w->param2 = kind;
  if (kind == kItemKindLapis) w->areaView = new SkillAreaView();
  CSelectMenu* menu = w->CurrentMenu();

  std::vector<std::uint32_t> ids;
  gamedata::GetItems(ids, kind);
  std::int32_t lines = 0;
  for (std::uint32_t id : ids) {
    const std::int32_t count = HeldCount(id);
    // Goods neither in stock nor worn are left out; materials stay in the list with a count of 0,
    // greyed.
    if (count == 0 && kind != kItemKindMaterial) continue;
    gamedata::item_info_t info{};
    gamedata::GetItemInfo(info, id);
    const std::string text = FormatText(" %-20s %3d", info.name, count);
    // In use mode the lowest bit of the item's flags must be set as well; when viewing, owning one
    // piece is enough for the normal colour.
    const bool usable = useMode ? (info.flags & 1u) && count >= 1 : count >= 1;
    AddMenuLine(menu, static_cast<std::int32_t>(id), usable ? 0 : 1, text.c_str(), usable ? kMenuDefaultColour : kMenuGrey);
    ++lines;
  }
  if (useMode) MoveCursorToId(menu, static_cast<std::int32_t>(Memory().item));
  FinishListWindow(w, lines, Sjis("なし"));
  return w;
}

std::int32_t UseItemHandler(CSelectMenu* menu, int event, std::intptr_t param, CMenuWindow* window) {
  if (!window) return 0;
  switch (event) {
    case kEventChosen: {
      const SelectMenuItem* line = window->param == 1 ? ChoosableLine(menu, param) : nullptr;
      if (!line) return 0;
      const std::uint32_t id = line->user;
      Memory().item = id;
      // The bit of value 8 asks for a member: flags 9 open the member selection, flags 1 go to the
      // script at once with target 0.
      gamedata::item_info_t info{};
      gamedata::GetItemInfo(info, id);
      // An item for one member is given to the member the player chooses, in a dungeon or
      // in town alike ("Target" carries the choice where no dungeon takes it).
      return HandChoice(menu, param, window, static_cast<std::int32_t>(id), (info.flags & 8u) != 0, kSubListItemTarget);
    }
    case kEventCancel:
      return CloseList(window);
    case kEventCursor: {
      const std::int32_t id = MenuLineId(menu, param);
      if (id < 1) {
        window->SetBalloonText(nullptr);
        if (window->areaView) window->areaView->Clear();
        return 0;
      }
      gamedata::item_info_t info{};
      gamedata::GetItemInfo(info, static_cast<std::uint32_t>(id));
      // Lapis lists alone have an area view, so for the other kinds the skill stays 0 and the help
      // is formatted without one.
      const std::int32_t skill = window->areaView ? gamedata::GetItemSkill(static_cast<std::uint32_t>(id)) : 0;
      window->SetBalloonText(gamedata::FormatItemHelp(info, skill).c_str());
      if (window->areaView) {
        if (skill != 0) window->areaView->Show(skill);
        else window->areaView->Clear();
      }
      return 0;
    }
    case kEventAfterAll:
      DrawActiveAreaView(window);
      return 0;
    case kEventDestroy:
      ListDestroyed(window);
      return 0;
    default:
      return 0;
  }
}

void OpenDefSelectForItem(CMenuWindow* itemList) { OpenDefSelect(itemList, kSubListItemTarget); }
void OpenDefSelectForSpell(CMenuWindow* spellList) { OpenDefSelect(spellList, kSubListSpellTarget); }

void UpdateDefSelect() {
  CMenuWindow* w = FindMenuWindow("DefSelect");
  if (!w) return;
  const std::int32_t n = gamedata::GetPlayerNum();
  for (std::int32_t i = 0; i < n; ++i) {
    const std::uint32_t unit = gamedata::GetPlayerID(i);
    const std::int32_t id = UnitToMenuId(unit);
    if (id == 0) continue;
    gamedata::unit_status_t s{};
    gamedata::GetStatus(s, unit);
    const std::int32_t maxHp = TruncatedValue(s.max_hp), maxMp = TruncatedValue(s.max_mp);
    // Full points are grey; below that the quarter is tested before the half, as a value up to a
    // quarter would pass the second test too. Of 100 points, 25 give ff8020, 26 to 50 ffb030 and
    // 51 to 99 white. A maximum of 0 with 0 points takes the first branch, so there is no division
    // by it.
    const char* hpColour = "[ffffff]";
    if (s.hp == maxHp) hpColour = "[a0a0a0]";
    else if (s.hp / s.max_hp <= 0.25) hpColour = "[ff8020]";
    else if (s.hp / s.max_hp <= 0.5) hpColour = "[ffb030]";
    const char* mpColour = s.mp == maxMp ? "[a0a0a0]" : "[ffffff]";
    const std::string line =
        FormatText("%s%-8s  %sH%4d/%4d  %sM%3d/%3d", gamedata::IsPoison(unit) ? "{14}" : "{00}",
                   gamedata::IdToName(static_cast<std::int32_t>(unit)).c_str(), hpColour, s.hp, maxHp, mpColour, s.mp,
                   maxMp);
    w->SetItemTextById(id, line.c_str());
  }
}

CMenuWindow* OpenUseSkill(CMenuWindow* parent, std::int32_t x, std::uint32_t unit) {
  const std::string caption =
      FormatText(Sjis("　%sの魔法"), gamedata::IdToName(static_cast<std::int32_t>(unit)).c_str());
  CMenuWindow* w = OpenChildListWindow(parent, "UseSkill", caption.c_str(), x, 14, 17, &UseSkillHandler);
  // Unlike in the item list, param holds the caster here, and param2 lets a confirm through.
  w->param = static_cast<std::int32_t>(unit);
  w->param2 = 1;
  CSelectMenu* menu = w->CurrentMenu();
  std::vector<std::int32_t> skills;
  gamedata::GetUsableMasterSkills(skills, 0, unit);
  for (std::int32_t skill : skills) {
    gamedata::skill_info_t info{};
    gamedata::GetSkillInfo(info, skill);
    const std::string text = FormatText(" %s%-20s %2dMP", gamedata::FormatIconTag(static_cast<std::uint32_t>(skill)).c_str(),
                                        info.name, TruncatedValue(info.mp_cost));
    const bool usable = (info.flags & 4u) != 0;
    AddMenuLine(menu, skill, usable ? 0 : 1, text.c_str(), usable ? kMenuDefaultColour : kMenuGrey);
  }
  // The last spell is not kept per member: the cursor moves only if this one has it in the list.
  MoveCursorToId(menu, Memory().spell);
  FinishListWindow(w, static_cast<std::int32_t>(skills.size()), Sjis("ここで使える魔法はありません"));
  return w;
}

std::int32_t UseSkillHandler(CSelectMenu* menu, int event, std::intptr_t param, CMenuWindow* window) {
  if (!window) return 0;
  switch (event) {
    case kEventChosen: {
      const SelectMenuItem* line = window->param2 != 0 ? ChoosableLine(menu, param) : nullptr;
      if (!line) return 0;
      const auto spell = static_cast<std::int32_t>(line->user);
      Memory().spell = spell;
      gamedata::skill_info_t info{};
      gamedata::GetSkillInfo(info, spell);
      // The caster is written here because HandUseToScript fills only the result and params[1].
      if (DunMainInstance) DunMainInstance->params[2] = window->param;
      // A spell's caster and target go to the script through the dungeon; without one the
      // spell is handed over at once.
      return HandChoice(menu, param, window, spell, DunMainInstance && (info.flags & 8u) != 0, kSubListSpellTarget);
    }
    case kEventCancel:
      return CloseList(window);
    case kEventCursor: {
      const std::int32_t spell = MenuLineId(menu, param);
      if (spell <= 0) {
        window->SetBalloonText(nullptr);
        return 0;
      }
      gamedata::skill_info_t info{};
      gamedata::GetSkillInfo(info, spell);
      window->SetBalloonText(gamedata::FormatSkillHelp(info).c_str());
      return 0;
    }
    case kEventDestroy:
      ListDestroyed(window);
      return 0;
    default:
      return 0;
  }
}

void UpdateUseItemLine() {
  CMenuWindow* w = FindMenuWindow("UseItem");
  if (!w) return;
  const std::uint32_t id = Memory().item;
  if (id == 0 || !w->FindItemById(static_cast<std::int32_t>(id))) return;
  const std::int32_t count = gamedata::GetItemCount(id);
  gamedata::item_info_t info{};
  gamedata::GetItemInfo(info, id);
  const bool none = count < 1;
  // An item used up keeps its line, greyed and with count 0, so the rows below do not shift. With
  // stock left the tag is empty and the text has the same columns as in OpenItemList.
  const std::string text = FormatText("%s %-20s %3d", none ? "[a0a0a0]" : "", info.name, count);
  SelectMenuItem line;
  line.flags = none ? 1 : 0;
  // caption points into text, which has to live until SetItemById returns.
  line.caption = const_cast<char*>(text.c_str());
  line.colour = none ? kMenuGrey : kMenuDefaultColour;
  line.user = id;
  w->SetItemById(static_cast<std::int32_t>(id), line);
}

void ResetUseItemMenu() {
  CMenuWindow* list = FindMenuWindow("UseItem");
  if (!list) return;
  // Used on a member: the dungeon's parameter names him (a script may change it), else the
  // menus' own memory of the hand-over.
  const bool onMember = DunMainInstance ? DunMainInstance->params[1] != 0 : Memory().target != 0;
  if (onMember) {
    CMenuWindow* targets = FindMenuWindow("DefSelect");
    // Read after the script has taken the piece: with 2 at first, 1 is left and the member
    // selection returns; after the last one it is closed and the list takes over.
    if (gamedata::GetItemCount(Memory().item) > 0) {
      SuspendOn(targets);
      return;
    }
    if (targets) CloseMenuWindow(targets);
  }
  SuspendOn(list);
}

void ResetUseSkillMenu() {
  CMenuWindow* list = FindMenuWindow("UseSkill");
  if (!list) return;
  // Without a dungeon, without a target or with the member selection closed, the spell list is the
  // one to return to.
  CMenuWindow* targets = DunMainInstance && DunMainInstance->params[1] != 0 ? FindMenuWindow("DefSelect") : nullptr;
  SuspendOn(targets ? targets : list);
}
