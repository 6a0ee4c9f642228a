// The smith's top menu, its synthesis list and the confirmation of a synthesis.
#include "dungeon/town/smith_menu.h"

#include <vector>

#include "core/log.h"
#include "core/text_literal.h"
#include "dungeon/town/command_menu.h"
#include "dungeon/town/facility_lists.h"
#include "dungeon/town/facility_window.h"
#include "dungeon/town/message_window.h"
#include "dungeon/town/shop_menu.h"
#include "dungeon/town/status_text.h"
#include "dungeon/town/status_windows.h"
#include "dungeon/town/town_input.h"
#include "gamedata/dun_tables.h"
#include "gamedata/gamedata_access.h"
#include "gamedata/help_texts.h"

namespace {

// A recipe without a table row costs 0, so callers need no null check of their own.
std::int32_t RecipePrice(std::int32_t recipe) {
  const gamedata::dun_alchemy_row_t* row = gamedata::FindAlchemy(recipe);
  return row ? row->price : 0;
}

// Opens the window that belongs to the chosen line and leaves the top menu open beneath it with
// that line marked. Events other than a choice go to the handler shared by the facility top menus.
std::int32_t SmithMenuHandler(CSelectMenu* menu, int event, std::intptr_t param, CMenuWindow* window) {
  if (!window) return 0;
  switch (event) {
    case kEventChosen: {
      SelectMenuItem* item = EventItem(menu, param);
      if (!item || (item->flags & kTownUnusable)) return 0;
      const std::int32_t id = LineId(item);
      switch (id) {
        case 74:
          OpenEasyStatus(true, false);
          OpenSynthesisList(window);
          break;
        case 75:
          OpenEasyStatus(true, false);
          OpenBuyList(window, kKindWeapons);
          break;
        case 68:
          // The sell kinds run under the shop's own handler, so ids 69 to 72 must keep the meaning
          // they have there.
          OpenSubList(window, 4, static_cast<std::int32_t>(param), -1, {69, 70, 71, 72}, kSubListPlain,
                      &ShopMenuHandler, nullptr);
          break;
        case 73: OpenCommandMenu(window, false); break;
        default:
          // A non-negative id without a case is ignored; a negative one is the quit line and
          // closes the menu.
          if (id >= 0) return 0;
          PlayTownSound("se001");
          CloseUnderParent(window);
          return 1;
      }
      // The window is looked up again after the calls above, and is not marked or otherwise
      // touched if it is no longer open.
      if (!IsMenuWindowOpen(window)) return 1;
      PlayTownSound("se001");
      window->MarkItem(window->FindItemById(id));
      return 0;
    }
    default:
      return FacilityTopMenuEvent(menu, event, param, window);
  }
}

// Why the recipe cannot be made now (null when it can), and whether only a worn first weapon
// makes it possible.
const char* SynthesisRefusal(std::int32_t recipe, bool& equipped) {
  // Tests run in the order room, money, materials, and the first failure gives the notice. The
  // flag is cleared up front, so it is true only on the path where the stock alone falls short but
  // counting the worn weapon suffices.
  equipped = false;
  if (gamedata::IsItemOverflow(static_cast<std::uint32_t>(recipe), 1))
    return Sjis("アイテム袋がいっぱいでこれ以上合成できません");
  if (gamedata::GetMoney() < RecipePrice(recipe)) return Sjis("お金が足りません");
  if (!gamedata::HasAlchemyMaterials(recipe, false)) {
    if (!gamedata::HasAlchemyMaterials(recipe, true)) return Sjis("素材が足りません");
    equipped = true;
  }
  return nullptr;
}

// Leads from a recipe line to either a refusal notice or the confirmation, and keeps the help
// text, the preview and the materials window in step with the cursor.
std::int32_t SynthesisListHandler(CSelectMenu* menu, int event, std::intptr_t param, CMenuWindow* window) {
  if (!window) return 0;
  switch (event) {
    case kEventChosen: {
      SelectMenuItem* item = EventItem(menu, param);
      if (!item || (item->flags & kTownUnusable)) return 0;
      const std::int32_t recipe = LineId(item);
      if (recipe < 0) {
        PlayTownSound("se001");
        CloseUnderParent(window);
        return 1;
      }
      // Id 0 names no recipe, so choosing such a line does nothing.
      if (recipe == 0) return 0;
      const std::int32_t row = ChosenRow(menu, static_cast<std::int32_t>(param));
      bool equipped = false;
      // The check is made again at the moment of choice, so a grey line can still be chosen and
      // answers with its reason.
      if (const char* refusal = SynthesisRefusal(recipe, equipped)) {
        PlayTownSound("se003");
        OpenMessageWindow(window, row, refusal);
        return 1;
      }
      // The equipped flag found by the check travels with the confirmation, which words its
      // question by it and hands it on to Synthesise.
      OpenSynthesisConfirm(window, window->x + 19, row, recipe, equipped);
      PlayTownSound("se001");
      window->MarkItem(item);
      return 1;
    }
    case kEventCursor: {
      const std::int32_t recipe = LineId(EventItem(menu, param));
      // Covers the quit line (negative) and lines without a recipe (0). The preview and materials
      // windows are not updated here, so they are left as the last recipe set them.
      if (recipe <= 0) {
        window->SetBalloonText("");
        UpdateEasyStatus(true, -1, false, 0);
        return 0;
      }
      gamedata::item_info_t info{};
      gamedata::GetItemInfo(info, static_cast<std::uint32_t>(recipe));
      window->SetBalloonText(gamedata::FormatItemHelp(info, 0).c_str());
      UpdateEasyStatus(true, RecipePrice(recipe), false, recipe);
      UpdateEmuStatus(static_cast<std::uint32_t>(recipe));
      UpdateAlcMaterials(recipe);
      return 0;
    }
    case kEventCancel:
      CancelWindow(window, false);
      return 1;
    case kEventDestroy:
      // OpenSynthesisList opened these two side windows, so they must go with the list; they are
      // found by name because no pointer to them is kept.
      if (CMenuWindow* emu = FindMenuWindow("EmuStatus")) CloseMenuWindow(emu);
      if (CMenuWindow* materials = FindMenuWindow("AlcMaterials")) CloseMenuWindow(materials);
      // Counterpart of the OpenEasyStatus(true, false) call that the top menu makes before opening
      // this list.
      OpenEasyStatus(false, false);
      return 0;
    default:
      return 0;
  }
}

// Makes the weapon: into the stock (onto its maker's wearer when the worn weapon was used),
// the materials and the price taken.
void Synthesise(std::int32_t recipe, bool equipped) {
  const gamedata::dun_alchemy_row_t* row = gamedata::FindAlchemy(recipe);
  // Without a recipe row nothing is added, taken or paid.
  if (!row) return;
  // The wearer of the base weapon, materials[0], has to be read before SetWeapon changes what that
  // member wears.
  const std::uint32_t owner = gamedata::GetWeaponOwner(static_cast<std::uint32_t>(row->materials[0].id));
  gamedata::AddItemCount(static_cast<std::uint32_t>(recipe), 1);
  // The new weapon is already in the stock when it is put on. The swap also comes before the
  // materials are taken, because ConsumeAlchemyMaterials gets no word that the base weapon was a
  // worn one.
  if (equipped && !gamedata::SetWeapon(owner, static_cast<std::uint32_t>(recipe)))
    LogPrint("smith: %08x could not be put on %u", static_cast<unsigned>(recipe), owner);
  gamedata::ConsumeAlchemyMaterials(recipe);
  gamedata::AddMoney(-row->price);
}

// Works from what OpenSynthesisConfirm stored: param is the recipe, param2 the equipped flag,
// param3 the row for the notice. Both answers reactivate the list; the notice then opens over it
// after a synthesis.
std::int32_t SynthesisConfirmHandler(CSelectMenu* menu, int event, std::intptr_t param, CMenuWindow* window) {
  if (!window) return 0;
  CMenuWindow* list = window->parent && IsMenuWindowOpen(window->parent) ? window->parent : nullptr;
  const std::int32_t recipe = window->param;
  const bool equipped = window->param2 != 0;
  switch (event) {
    case kEventChosen: {
      const SelectMenuItem* item = EventItem(menu, param);
      if (!item) return 0;
      PlayTownSound("se001");
      if (list) list->UnmarkAndActivate();
      // Line id 1 is "yes"; any other line closes the window with nothing made.
      if (LineId(item) != 1) {
        CloseMenuWindow(window);
        return 1;
      }
      // Copied out now because the window is closed before the notice that needs the row is
      // opened.
      const std::int32_t row = window->param3;
      Synthesise(recipe, equipped);
      // One synthesis changes the money and materials that other recipes depend on too, so the
      // lines of the whole recipe list are written again, not just the one made.
      if (list)
        for (std::int32_t id : AlchemyList()) list->SetItemTextById(id, FormatRecipeLine(id).c_str());
      UpdateAlcMaterials(recipe);
      UpdateEasyStatus(true, RecipePrice(recipe), false, recipe);
      // The confirmation goes and the notice opens in its place.
      PlayTownSound("se087");
      const char* format = equipped ? Sjis("『%s』を作ってもらって装備した！") : Sjis("『%s』を作ってもらった！");
      const std::string notice = FormatText(format, gamedata::IdToName(recipe).c_str());
      CloseMenuWindow(window);
      // The list is tested again because a window was closed since the test at the top, and the
      // notice needs an open parent.
      if (list && IsMenuWindowOpen(list)) OpenMessageWindow(list, row, notice.c_str());
      return 1;
    }
    case kEventCursor:
      // On "no" the amount is 0, as nothing would be paid.
      UpdateEasyStatus(true, LineId(EventItem(menu, param)) == 1 ? RecipePrice(recipe) : 0, false, recipe);
      return 0;
    case kEventCancel:
      CancelWindow(window, true);
      return 1;
    default:
      return 0;
  }
}

}  // namespace

bool OpenSmithMenu(bool synthesis) {
  std::vector<FacilityLine> lines;
  if (synthesis) lines.push_back({Sjis("合成"), 74});
  lines.insert(lines.end(), {{Sjis("買う"), 75}, {Sjis("売る"), 68}, {Sjis("準備する"), 73}, {Sjis("-やめる-"), kQuitLineId}});
  CSelectMenu* menu = OpenFacilityTopMenu("", lines, &SmithMenuHandler);
  if (!menu) return false;
  ActivateWithHelp(menu);
  return true;
}

std::string FormatRecipeLine(std::int32_t recipe) {
  const auto id = static_cast<std::uint32_t>(recipe);
  // Counts a worn base weapon, as SynthesisRefusal does before refusing for materials. Room in the
  // stock is not part of this test, so a line in normal colour can still be refused for a full
  // bag.
  const bool ready = gamedata::GetMoney() >= RecipePrice(recipe) && gamedata::HasAlchemyMaterials(recipe, true);
  return FormatText(" %s%-20s %5d    %3d /%3d", ready ? "" : "[a0a0a0]", gamedata::IdToName(recipe).c_str(),
                    RecipePrice(recipe), gamedata::GetItemCount(id), gamedata::GetEquipCount(0, id));
}

CMenuWindow* OpenSynthesisList(CMenuWindow* parent) {
  std::vector<std::int32_t> ids;
  for (std::int32_t id : SortedIds(AlchemyList())) {
    // Dropped before the height is worked out, so that the count below matches the lines really
    // added.
    if (!gamedata::FindAlchemy(id)) {
      LogPrint("smith: no recipe for %08x; left out of the list", static_cast<unsigned>(id));
      continue;
    }
    ids.push_back(id);
  }
  std::size_t lines = 0;
  // Adds one line per recipe and one more for a heading wherever the weapon kind differs from the
  // line before: kinds A, A, B give 2 + 1 + 2 = 5. The test for i == 0 comes first and keeps ids[i
  // - 1] inside the vector.
  for (std::size_t i = 0; i < ids.size(); ++i) lines += 1 + (i == 0 || WeaponKindOf(ids[i]) != WeaponKindOf(ids[i - 1]));
  CMenuWindow* w = NewFacilityWindow(parent);
  MenuWindowLayout l;
  const std::string caption = FormatText(Sjis("　%-20s %5s   所持/装備"), Sjis("名前"), Sjis("金額"));
  l.caption = caption.c_str();
  l.x = (w->parent ? w->parent->x : 0) + 4;
  l.y = 4;
  // Twenty full-width characters, which is the caption's 40 bytes: 2 + 20 + 1 + 5 + 3 + 9.
  l.width = 20;
  l.height = FacilityListHeight(lines);
  l.handler = &SynthesisListHandler;
  CSelectMenu* menu = OpenFacilityWindow(w, l);
  if (ids.empty()) AddEmptyLine(menu, Sjis("準備中です"));
  AddKindRuns(menu, ids, &FormatRecipeLine);
  AddQuitLine(menu);
  w->CreateBalloon(11, 25, 42, 4);
  // Both side windows stand at x + 23, clear of the list's width of 20.
  OpenAlcMaterials(w->x + 23);
  OpenEmuStatus(w, w->x + 23, 12, -1, 0);
  // Index 0 is the first kind's heading, so the cursor starts on the first recipe below it.
  CursorTo(menu, 1);
  ActivateWithHelp(menu);
  return w;
}

CMenuWindow* OpenSynthesisConfirm(CMenuWindow* list, std::int32_t x, std::int32_t y, std::int32_t recipe,
                                  bool equipped) {
  CMenuWindow* w = NewFacilityWindow(list);
  w->param = recipe;
  w->param2 = equipped ? 1 : 0;
  w->param3 = y;  // the row the notice after the synthesis opens at
  MenuWindowLayout l;
  l.caption = equipped ? Sjis("装備中の武器を合成しますか？") : Sjis("合成しますか？");
  // The width follows the caption in full-width characters: 14 for the question about a worn
  // weapon, 7 for the plain one.
  l.x = x, l.y = y, l.width = equipped ? 14 : 7, l.height = 2;
  l.handler = &SynthesisConfirmHandler;
  CSelectMenu* menu = OpenFacilityWindow(w, l);
  AddYesNo(menu);
  return w;
}
