/*
 * Runs the equipment window, the candidate list and the change of a weapon or lapis. The equipment
 * window keeps the unit in param; choosing a line turns its id into a slot and opens the
 * candidates, which keep the slot in param and the unit in param2. Moving the cursor there updates
 * the help, the area view and the preview, while choosing goes through Change, which writes the
 * party record, refreshes both windows and then closes the list. g_openedFrom is shared by the
 * equipment window's functions so that its line can be marked again after a refresh.
 */
#include "dungeon/town/equip_menu.h"

#include <string>
#include <vector>

#include "core/text_literal.h"
#include "dungeon/town/skill_area_view.h"
#include "dungeon/town/status_text.h"
#include "dungeon/town/status_windows.h"
#include "dungeon/town/town_input.h"
#include "gamedata/gamedata_access.h"
#include "gamedata/help_texts.h"
#include "scenario/save/game_save.h"

namespace {

// The equipment window's line through which the candidates were opened (0: none).
std::int32_t g_openedFrom = 0;

std::uint32_t PieceInSlot(std::uint32_t unit, std::int32_t slot) {
  return slot < 0 ? gamedata::GetWeapon(unit) : gamedata::GetLapis(unit, static_cast<std::uint32_t>(slot));
}

// A candidate line as it stands now: " はずす" is choosable while the slot holds a piece; a
// piece is marked "E" when it is the one in the slot and grey when there is none to wear.
struct CandidateLine {
  std::string text;
  std::uint32_t flags = 0;
  std::uint32_t colour = kMenuDefaultColour;
};

CandidateLine MakeCandidateLine(std::int32_t slot, std::uint32_t unit, std::int32_t id) {
  CandidateLine line;
  bool usable = false;
  if (id == kTakeOffLine) {
    line.text = Sjis(" はずす");
    usable = slot < 0 ? gamedata::HasWeapon(unit) : gamedata::HasLapis(unit, static_cast<std::uint32_t>(slot));
  } else {
    const auto piece = static_cast<std::uint32_t>(id);
    const bool worn = PieceInSlot(unit, slot) == piece;
    const std::int32_t stock = gamedata::GetItemCount(piece);
    // For a weapon the worn count comes from GetEquipCount, but for a lapis only this slot counts.
    // With a stock of 0, a lapis in this slot stays choosable (0 + 1), while one not in it turns
    // grey (0 + 0).
    const std::int32_t wornCount = slot < 0 ? gamedata::GetEquipCount(0, piece) : worn ? 1 : 0;
    line.text = FormatText("%s%-20s %2d", worn ? "[ffff00]E" : " ", gamedata::IdToName(id).c_str(), stock);
    usable = stock + wornCount != 0;
  }
  line.flags = usable ? 0 : 1;
  line.colour = usable ? kMenuDefaultColour : kMenuGrey;
  return line;
}

void RefreshCandidateLine(CMenuWindow* list, std::int32_t id) {
  // The piece that comes off need not be among the candidates, so a missing line is simply passed
  // over.
  if (!list->FindItemById(id)) return;
  const CandidateLine l = MakeCandidateLine(list->param, static_cast<std::uint32_t>(list->param2), id);
  SelectMenuItem item;
  item.flags = l.flags;
  // The caption points into l, which has to live until SetItemById has returned.
  item.caption = const_cast<char*>(l.text.c_str());
  item.colour = l.colour;
  item.user = static_cast<std::uint32_t>(id);
  list->SetItemById(id, item);
}

std::string PieceHelp(std::uint32_t piece, bool withSkill) {
  if (piece == 0) return {};
  // An id of 0 after the lookup counts as an unknown piece, and its help is empty just as for
  // piece 0.
  gamedata::item_info_t info{};
  gamedata::GetItemInfo(info, piece);
  if (info.id == 0) return {};
  return gamedata::FormatItemHelp(info, withSkill ? gamedata::GetItemSkill(piece) : 0);
}

// The balloon shows the piece's help; the area view shows a lapis's skill.
void ShowPiece(CMenuWindow* window, std::uint32_t piece, bool lapis) {
  const std::string help = PieceHelp(piece, lapis);
  window->SetBalloonText(help.empty() ? nullptr : help.c_str());
  // The candidate list for weapons has no area view, so the balloon is all there is to update.
  if (!window->areaView) return;
  const std::int32_t skill = lapis && piece != 0 ? gamedata::GetItemSkill(piece) : 0;
  if (skill != 0) window->areaView->Show(skill);
  else window->areaView->Clear();
}

void CloseInformationWindows() {
  for (const char* name : {"Status", "EmuStatus"})
    if (CMenuWindow* w = FindMenuWindow(name)) CloseMenuWindow(w);
}

// Leaving the candidate list: the preview goes and the equipment window takes the input.
void LeaveCandidates(CMenuWindow* list) {
  CloseInformationWindows();
  // The parent is read before the list is closed, because list must not be used after that. A
  // parent that is not open is left alone.
  CMenuWindow* equip = list->parent && IsMenuWindowOpen(list->parent) ? list->parent : nullptr;
  if (equip) equip->UnmarkAndActivate();
  if (IsMenuWindowOpen(list)) CloseMenuWindow(list);
}

std::int32_t Change(CMenuWindow* list, std::int32_t chosen) {
  const std::int32_t slot = list->param;
  const auto unit = static_cast<std::uint32_t>(list->param2);
  const std::uint32_t old = PieceInSlot(unit, slot);
  std::uint32_t piece = chosen == kTakeOffLine ? 0 : static_cast<std::uint32_t>(chosen);
  // Choosing the piece already in the slot therefore acts like the take-off line: old 120 and
  // chosen 120 store 0.
  if (piece == old) piece = 0;  // the piece worn now comes off
  if (slot < 0) gamedata::SetWeapon(unit, piece);
  else gamedata::SetLapis(unit, static_cast<std::uint32_t>(slot), piece);
  // Both pieces changed their stock or their "E" mark. A 0 stands for an empty slot and has no
  // line to refresh.
  for (std::uint32_t id : {old, piece})
    if (id != 0) RefreshCandidateLine(list, static_cast<std::int32_t>(id));
  // The take-off line turns grey once the slot is empty and choosable once it is filled.
  RefreshCandidateLine(list, kTakeOffLine);
  UpdateEasyStatus(false, -1, false, 0);
  UpdateEquipWindow();
  // Fetched before LeaveCandidates closes the list, for the cursor move that follows.
  CMenuWindow* equip = list->parent && IsMenuWindowOpen(list->parent) ? list->parent : nullptr;
  LeaveCandidates(list);
  if (equip)
    if (CSelectMenu* m = equip->CurrentMenu()) m->MoveCursor(1);
  PlayTownSound("se001");
  return 1;
}

}  // namespace

CMenuWindow* OpenEquipWindow(CMenuWindow* parent, std::int32_t x, std::uint32_t unit) {
  const std::string caption = FormatText(Sjis("　%sの装備"), gamedata::IdToName(static_cast<std::int32_t>(unit)).c_str());
  CMenuWindow* w = OpenChildListWindow(parent, "Equip", caption.c_str(), x, 14, 9, &EquipWindowHandler);
  w->param = static_cast<std::int32_t>(unit);
  w->areaView = new SkillAreaView();
  CSelectMenu* menu = w->CurrentMenu();
  // Id 30 is the weapon and 31 to 38 are lapis holes 0 to 7. The lines start empty and
  // UpdateEquipWindow fills them, which needs param to be set already.
  AddMenuLine(menu, 30, 0, "");
  for (std::int32_t id = 31; id <= 38; ++id) AddMenuLine(menu, id, 10, "");
  // Cleared before the update, or a line remembered from an earlier window would be marked in this
  // one.
  g_openedFrom = 0;
  UpdateEquipWindow();
  w->CreateBalloon(11, 25, 42, 4);
  if (menu) menu->Activate();
  return w;
}

void UpdateEquipWindow() {
  CMenuWindow* w = FindMenuWindow("Equip");
  if (!w) return;
  UpdateEquipmentLines(w, static_cast<std::uint32_t>(w->param));
  if (g_openedFrom != 0) w->MarkItemById(g_openedFrom);
}

std::int32_t EquipWindowHandler(CSelectMenu* menu, int event, std::intptr_t param, CMenuWindow* window) {
  if (!window) return 0;
  const auto unit = static_cast<std::uint32_t>(window->param);
  switch (event) {
    case kEventChosen: {
      SelectMenuItem* line = ChoosableLine(menu, param);
      if (!line) return 0;
      const auto id = static_cast<std::int32_t>(line->user);
      OpenEquipCandidates(window, window->x + 10, id - 31, unit);
      PlayTownSound("se001");
      if (IsMenuWindowOpen(window)) {
        window->MarkItem(window->FindItemById(id));
        // Remembered so that UpdateEquipWindow, called from Change while the candidates are open,
        // can mark this line again.
        g_openedFrom = id;
      }
      return 1;
    }
    case kEventCancel:
      PlayTownSound("se002");
      if (window->parent && IsMenuWindowOpen(window->parent)) window->parent->UnmarkAndActivate();
      CloseMenuWindow(window);
      return 1;
    case kEventCursor: {
      const std::int32_t id = MenuLineId(menu, param);
      if (id == 30) ShowPiece(window, gamedata::GetWeapon(unit), false);
      else if (id >= 31 && id <= 38) ShowPiece(window, gamedata::GetLapis(unit, static_cast<std::uint32_t>(id - 31)), true);
      else ShowPiece(window, 0, false);
      return 0;
    }
    case kEventAfterAll:
      DrawActiveAreaView(window);
      return 0;
    case kEventDestroy:
      LeaveToParent(window);
      g_openedFrom = 0;
      return 0;
    default:
      return 0;
  }
}

CMenuWindow* OpenEquipCandidates(CMenuWindow* parent, std::int32_t x, std::int32_t slot, std::uint32_t unit) {
  CMenuWindow* w =
      OpenChildListWindow(parent, nullptr, Sjis("　装備品　　　　　　　所持"), x, 14, 17, &EquipCandidateHandler);
  // RefreshCandidateLine and the handler know the slot and the unit only from these two fields.
  w->param = slot;
  w->param2 = static_cast<std::int32_t>(unit);
  if (slot >= 0) w->areaView = new SkillAreaView();
  CSelectMenu* menu = w->CurrentMenu();

  std::vector<std::uint32_t> ids;
  gamedata::GetEquipableItems(ids, slot < 0 ? 0x101 : 0x104, unit);
  // When nothing fits the slot, even the take-off line is left out, and FinishListWindow below
  // gets a count of 0 with the "なし" caption.
  if (!ids.empty()) {
    std::vector<std::int32_t> lines{kTakeOffLine};
    for (std::uint32_t id : ids) lines.push_back(static_cast<std::int32_t>(id));
    for (std::int32_t id : lines) {
      const CandidateLine line = MakeCandidateLine(slot, unit, id);
      AddMenuLine(menu, id, line.flags, line.text.c_str(), line.colour);
    }
  }
  // Opened before the cursor is moved, as the handler's cursor event updates this preview.
  OpenEmuStatus(w, x + 17, 5, slot, unit);
  const std::uint32_t worn = PieceInSlot(unit, slot);
  for (std::int32_t i = 0; menu && worn != 0 && i < menu->Count(); ++i)
    if (menu->GetItem(i)->user == worn) menu->MoveCursor(i - menu->current);
  FinishListWindow(w, static_cast<std::int32_t>(ids.size()), Sjis("なし"));
  return w;
}

std::int32_t EquipCandidateHandler(CSelectMenu* menu, int event, std::intptr_t param, CMenuWindow* window) {
  if (!window) return 0;
  const bool lapis = window->param >= 0;
  switch (event) {
    case kEventChosen: {
      const SelectMenuItem* line = ChoosableLine(menu, param);
      if (!line) return 0;
      return Change(window, static_cast<std::int32_t>(line->user));
    }
    case kEventCancel:
      PlayTownSound("se002");
      LeaveCandidates(window);
      return 1;
    case kEventCursor: {
      const SelectMenuItem* line =
          CSelectMenu::Exists(menu) && param >= 0 && param < menu->Count() ? menu->GetItem(static_cast<std::int32_t>(param)) : nullptr;
      // 0 stands for no line. It shows no help and passes piece 0 to the preview.
      const std::int32_t id = line ? static_cast<std::int32_t>(line->user) : 0;
      if (id == kTakeOffLine) {
        window->SetBalloonText(Sjis("はずす\n　装備をはずします。"));
        if (window->areaView) window->areaView->Clear();
        // The preview gets piece 0 here, the same value that Change stores for taking off.
        UpdateEmuStatus(0);
        return 0;
      }
      ShowPiece(window, id > 0 ? static_cast<std::uint32_t>(id) : 0, lapis);
      UpdateEmuStatus(id > 0 ? static_cast<std::uint32_t>(id) : 0);
      return 0;
    }
    case kEventAfterAll:
      DrawActiveAreaView(window);
      return 0;
    case kEventDestroy:
      LeaveToParent(window);
      // Done whenever the list is destroyed, so after a cancel as well as after a change.
      save::PushGameData(nullptr, nullptr, false);
      return 0;
    default:
      return 0;
  }
}
