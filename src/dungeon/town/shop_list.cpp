// The shop's buy and sell lists and its exchange list: building them, the checks on a
// confirmed line (a refusal notice, or the quantity window), help and totals as the cursor
// moves, and the windows they leave behind when they close.
#include <string>
#include <vector>

#include "core/log.h"
#include "core/text_literal.h"
#include "dungeon/town/facility_lists.h"
#include "dungeon/town/facility_window.h"
#include "dungeon/town/message_window.h"
#include "dungeon/town/shop_menu.h"
#include "dungeon/town/shop_offer.h"
#include "dungeon/town/skill_area_view.h"
#include "dungeon/town/status_text.h"
#include "dungeon/town/status_windows.h"
#include "dungeon/town/town_input.h"
#include "gamedata/dun_tables.h"
#include "gamedata/gamedata_access.h"
#include "gamedata/help_texts.h"
#include "script/script_vars.h"

namespace {

std::int32_t ShopListHandler(CSelectMenu* menu, int event, std::intptr_t param, CMenuWindow* window);
std::int32_t TradeListHandler(CSelectMenu* menu, int event, std::intptr_t param, CMenuWindow* window);

// The record starts zeroed. ListEntries and TradeEntries take an id of 0 in it to mean that the
// tables don't know the item.
gamedata::item_info_t Info(std::int32_t id) {
  gamedata::item_info_t info{};
  gamedata::GetItemInfo(info, static_cast<std::uint32_t>(id));
  return info;
}

// The goods the list shows: the party's pieces of the kinds when selling, else the shop's
// goods of the kinds in id order (goods the tables do not know are left out).
std::vector<std::int32_t> ListEntries(bool selling, std::int32_t mask) {
  std::vector<std::int32_t> ids;
  // Held pieces are filtered by the kind mask inside GetItems and keep the order it returns; the
  // shop's goods are sorted and filtered here through ShopListsItem.
  if (selling) {
    std::vector<std::uint32_t> held;
    gamedata::GetItems(held, mask | 0x100);
    for (std::uint32_t id : held) ids.push_back(static_cast<std::int32_t>(id));
    return ids;
  }
  for (std::int32_t id : SortedIds(ShopItemList())) {
    const gamedata::item_info_t info = Info(id);
    if (info.id == 0) {
      LogPrint("shop: no item %08x; left out of the list", static_cast<unsigned>(id));
      continue;
    }
    if (ShopListsItem(mask, info.flags)) ids.push_back(id);
  }
  return ids;
}

// The trade list's goods in id order, those without a price in fragments left out.
std::vector<std::int32_t> TradeEntries() {
  std::vector<std::int32_t> ids;
  for (std::int32_t id : SortedIds(ShopTradeList())) {
    // Goods need both an exchange row and an item record; lacking either one keeps them off the
    // list.
    if (!gamedata::FindTrade(id) || Info(id).id == 0) {
      LogPrint("shop: no exchange price for %08x; left out of the list", static_cast<unsigned>(id));
      continue;
    }
    ids.push_back(id);
  }
  return ids;
}

// Gives 0 for an item without an exchange row, though TradeEntries has already kept such items off
// the list.
std::int32_t TradePrice(std::int32_t id) {
  const gamedata::dun_trade_row_t* row = gamedata::FindTrade(id);
  return row ? row->price : 0;
}

// Collects the facts MakeShopOffer judges a deal by. The item's values hold the buying price, the
// selling price and the stock limit, in that order. Price and funds are in the same unit: money
// when buying, fragments when exchanging. Selling costs the party nothing, so funds keeps its
// default there.
ShopItemState ItemState(std::int32_t id, const gamedata::item_info_t& info, ShopDeal deal) {
  const auto item = static_cast<std::uint32_t>(id);
  ShopItemState s;
  s.held = gamedata::GetItemCount(item);
  s.worn = gamedata::GetEquipCount(0, item);
  s.maxStock = info.values[2];
  s.sellable = (info.flags & 4u) != 0;
  s.full = gamedata::IsItemOverflow(item, 1);
  switch (deal) {
    case ShopDeal::kBuy:
      s.price = info.values[0];
      s.funds = gamedata::GetMoney();
      break;
    case ShopDeal::kSell: s.price = info.values[1]; break;
    case ShopDeal::kTrade:
      s.price = TradePrice(id);
      s.funds = gamedata::GetItemCount(static_cast<std::uint32_t>(kFragmentItem));
      break;
  }
  return s;
}

// The item's help and, in the lapis and exchange lists, the area of its skill.
void ShowItemHelp(CMenuWindow* window, std::int32_t id, const gamedata::item_info_t& info) {
  const std::int32_t skill = window->areaView ? gamedata::GetItemSkill(static_cast<std::uint32_t>(id)) : 0;
  window->SetBalloonText(gamedata::FormatItemHelp(info, skill).c_str());
  if (window->areaView) {
    // An item without a skill clears the view, or the area of the line visited before would stay
    // on show.
    if (skill != 0) window->areaView->Show(skill);
    else window->areaView->Clear();
  }
}

void ClearItemHelp(CMenuWindow* window) {
  window->SetBalloonText("");
  if (window->areaView) window->areaView->Clear();
}

// The checks of a confirmed line; the quantity window or the notice.
void Offer(CSelectMenu* menu, std::intptr_t index, CMenuWindow* window, std::int32_t id, ShopDeal deal) {
  const gamedata::item_info_t info = Info(id);
  const ShopOffer offer = MakeShopOffer(deal, ItemState(id, info, deal));
  const std::int32_t row = ChosenRow(menu, static_cast<std::int32_t>(index));
  // A null refusal means the deal may go ahead.
  if (offer.refusal) {
    PlayTownSound("se003");
    // Only the exchange refusals are used as format strings, filled with the fragment item's name;
    // the others are shown as they are.
    const std::string text =
        deal == ShopDeal::kTrade ? FormatText(offer.refusal, gamedata::IdToName(kFragmentItem).c_str()) : offer.refusal;
    OpenMessageWindow(window, row, text.c_str());
    return;
  }
  const bool selling = deal == ShopDeal::kSell;
  // The last argument is the kind mask the list was opened with. The exchange list has no such
  // mask and passes 0.
  OpenQuantityWindow(window, window->x + 19, row, offer.count, selling, id,
                     deal == ShopDeal::kTrade ? 0 : window->param2);
  PlayTownSound("se001");
}

// What the two lists share: confirm on the quit line or a line that cannot be used, the area
// view's drawing and cancel. -1 when the event is the list's own business.
std::int32_t CommonListEvent(CSelectMenu* menu, int event, std::intptr_t param, CMenuWindow* window) {
  switch (event) {
    case kEventChosen: {
      SelectMenuItem* item = EventItem(menu, param);
      if (!item || (item->flags & kTownUnusable) || LineId(item) == 0) return 0;  // 0: a kind header
      window->MarkItem(item);
      // A positive id is a piece of goods. It is marked by now, and -1 lets the list's own handler
      // go on to Offer. What is left below is the quit line, whose id is negative.
      if (LineId(item) > 0) return -1;
      PlayTownSound("se001");
      CloseUnderParent(window);
      return 1;
    }
    case kEventCancel:
      CancelWindow(window, false);
      return 1;
    case kEventAfterAll:
      // Draws only while this list has the input, so the area is not drawn once a quantity window
      // or a notice has become the active menu.
      if (window->areaView && window->CurrentMenu() == CSelectMenu::Active()) window->areaView->Draw();
      return 0;
    default:
      return -1;
  }
}

std::int32_t ShopListHandler(CSelectMenu* menu, int event, std::intptr_t param, CMenuWindow* window) {
  if (!window) return 0;
  // Both 0 and 1 are final answers from the shared part; only -1 goes on to the switch below. For
  // a chosen event that means a usable line with a positive id, so the case below needs no checks
  // of its own.
  if (const std::int32_t done = CommonListEvent(menu, event, param, window); done >= 0) return done;
  // OpenShopList stores the direction in param and the kind mask in param2.
  const bool selling = window->param != 0;
  const std::int32_t mask = window->param2;
  switch (event) {
    case kEventChosen:
      Offer(menu, param, window, LineId(EventItem(menu, param)), selling ? ShopDeal::kSell : ShopDeal::kBuy);
      return 1;
    case kEventCursor: {
      const std::int32_t id = LineId(EventItem(menu, param));
      if (id <= 0) {
        ClearItemHelp(window);
        UpdateEasyStatus(true, -1, selling, 0);
        return 0;
      }
      const gamedata::item_info_t info = Info(id);
      ShowItemHelp(window, id, info);
      UpdateEasyStatus(true, selling ? info.values[1] : info.values[0], selling, id);
      // The same condition decides in OpenShopList whether the equipment preview is opened:
      // buying, with one of the low three mask bits set.
      if (!selling && (mask & 7)) UpdateEmuStatus(static_cast<std::uint32_t>(id));
      return 0;
    }
    case kEventDestroy:
      // The window owns its area view. Setting the pointer to null after the delete makes the help
      // functions and the drawing skip it if another event arrives.
      delete window->areaView;
      window->areaView = nullptr;
      // Found by name because only a list for buying equipment opens it; finding none is normal
      // for the other lists.
      if (CMenuWindow* emu = FindMenuWindow("EmuStatus")) CloseMenuWindow(emu);
      OpenEasyStatus(false, false);
      return 0;
    default:
      return 0;
  }
}

std::int32_t TradeListHandler(CSelectMenu* menu, int event, std::intptr_t param, CMenuWindow* window) {
  if (!window) return 0;
  if (const std::int32_t done = CommonListEvent(menu, event, param, window); done >= 0) return done;
  switch (event) {
    case kEventChosen:
      Offer(menu, param, window, LineId(EventItem(menu, param)), ShopDeal::kTrade);
      return 1;
    case kEventCursor: {
      const std::int32_t id = LineId(EventItem(menu, param));
      if (id <= 0) {
        ClearItemHelp(window);
        UpdateEasyStatus(true, 0, false, kFragmentItem);
        return 0;
      }
      ShowItemHelp(window, id, Info(id));
      // The status is given the fragment item whatever line the cursor is on, because that is what
      // the price is counted in.
      UpdateEasyStatus(true, TradePrice(id), false, kFragmentItem);
      return 0;
    }
    case kEventDestroy:
      delete window->areaView;
      window->areaView = nullptr;
      OpenEasyStatus(false, false);
      return 0;
    default:
      return 0;
  }
}

}  // namespace

// Builds the buy list or the sell list. The entries are collected before the window opens, because
// the layout needs the number of lines.
CMenuWindow* OpenShopList(CMenuWindow* parent, bool selling, std::int32_t mask) {
  CMenuWindow* w = NewFacilityWindow(parent);
  w->param = selling ? 1 : 0;
  w->param2 = mask;
  if (mask & kKindLapis) w->areaView = new SkillAreaView();
  const std::vector<std::int32_t> ids = ListEntries(selling, mask);
  const bool equipment = (mask & 7) != 0;
  std::size_t lines = ids.size();
  // Weapons are grouped under kind headers, and each run of one kind adds a line. Kinds 1, 1, 2
  // start at 3 lines, gain one at the first weapon and one at the change to 2, and end at 5. The
  // test for i == 0 gives the first run its header even if its kind is 0.
  if (mask & kKindWeapons) {
    std::int32_t kind = 0;
    for (std::size_t i = 0; i < ids.size(); ++i) {
      const std::int32_t k = WeaponKindOf(ids[i]);
      if (i == 0 || k != kind) ++lines;
      kind = k;
    }
  }
  const std::int32_t px = w->parent ? w->parent->x : 0;
  MenuWindowLayout l;
  const std::string caption = FormatText(Sjis("　%-20s %5s   所持%s"), Sjis("名前"), Sjis("金額"),
                                         equipment ? Sjis("/装備") : "");
  l.caption = caption.c_str();
  // With the parent at 10, a sell list or an equipment list starts at 14 and a list for buying
  // anything else at 16.
  l.x = px + (selling || equipment ? 4 : 6);
  l.y = 4;
  l.width = equipment ? 20 : 18;
  // An empty list still needs one line for its notice.
  l.height = FacilityListHeight(ids.empty() ? 1 : lines);
  l.handler = &ShopListHandler;
  CSelectMenu* menu = OpenFacilityWindow(w, l);
  if (ids.empty()) {
    AddEmptyLine(menu, selling ? Sjis("何も持っていません") : Sjis("品切れ中です"));
  } else if (mask & kKindWeapons) {
    AddKindRuns(menu, ids, [selling](std::int32_t id) { return FormatShopItemLine(static_cast<std::uint32_t>(id), selling); });
  } else {
    for (std::int32_t id : ids)
      AddFacilityLine(menu, 0, FormatShopItemLine(static_cast<std::uint32_t>(id), selling).c_str(), id);
  }
  AddQuitLine(menu);
  w->CreateBalloon(11, 25, 42, 4);
  if (!selling && equipment) OpenEmuStatus(w, w->x + 23, 4, -1, 0);
  // A weapon list begins with a kind header, which can't be chosen, so the cursor is moved on
  // before the menu is activated.
  CursorToFirstSelectable(menu);
  ActivateWithHelp(menu);
  return w;
}

CMenuWindow* OpenBuyList(CMenuWindow* parent, std::int32_t mask) {
  // Clears what an earlier menu may have left in "Result", such as a quest id from the quest
  // board.
  SetScriptVar("Result", 0);
  return OpenShopList(parent, false, mask);
}

CMenuWindow* OpenSellList(CMenuWindow* parent, std::int32_t mask) {
  SetScriptVar("Result", 0);
  return OpenShopList(parent, true, mask);
}

// Unlike the shop list, this one has an area view whatever goods it holds, and it leaves param and
// param2 unset because TradeListHandler doesn't read them.
CMenuWindow* OpenTradeList(CMenuWindow* parent) {
  CMenuWindow* w = NewFacilityWindow(parent);
  w->areaView = new SkillAreaView();
  const std::vector<std::int32_t> ids = TradeEntries();
  MenuWindowLayout l;
  const std::string caption = FormatText(Sjis("　%-17s %8s   所持/装備"), Sjis("名前"), Sjis("必要個数"));
  l.caption = caption.c_str();
  // The parentheses make the 6 apply in both cases: a parent at 10 gives 16, no parent gives 6.
  // Without them it would be added only when there is no parent.
  l.x = (w->parent ? w->parent->x : 0) + 6;
  l.y = 4;
  l.width = 20;
  l.height = FacilityListHeight(ids.size());
  l.handler = &TradeListHandler;
  CSelectMenu* menu = OpenFacilityWindow(w, l);
  if (ids.empty()) AddEmptyLine(menu, Sjis("品切れ中です"));
  for (std::int32_t id : ids)
    AddFacilityLine(menu, 0, FormatTradeItemLine(static_cast<std::uint32_t>(id)).c_str(), id);
  AddQuitLine(menu);
  w->CreateBalloon(11, 25, 42, 4);
  CursorToFirstSelectable(menu);
  ActivateWithHelp(menu);
  return w;
}
