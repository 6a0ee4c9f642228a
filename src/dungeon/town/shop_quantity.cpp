// The quantity window of the shop's lists: the player picks how many, and the deal is done
// on the party record (stock, money or fragments); the list's lines and the party status
// follow, and an exchange lets the script say a word ("trade_voice").
#include <string>

#include "core/text_literal.h"
#include "dungeon/town/facility_lists.h"
#include "dungeon/town/facility_window.h"
#include "dungeon/town/shop_menu.h"
#include "dungeon/town/shop_offer.h"
#include "dungeon/town/status_text.h"
#include "dungeon/town/status_windows.h"
#include "dungeon/town/town_input.h"
#include "gamedata/dun_tables.h"
#include "gamedata/gamedata_access.h"
#include "script/lua_script.h"
#include "script/script_stack.h"
#include "script/script_system.h"

namespace {

constexpr auto kFragments = static_cast<std::uint32_t>(kFragmentItem);

struct Deal {
  bool selling;
  std::int32_t item;
  std::int32_t mask;  // 0: a trade
  std::int32_t unitPrice;
};

// Rebuilds the deal from the fields OpenQuantityWindow stored in the window: param is the selling
// flag, param2 the item, param3 the mask. The price is looked up afresh on each call, and a trade
// without a table row costs 0.
Deal DealOf(const CMenuWindow* window) {
  Deal d{window->param != 0, window->param2, window->param3, 0};
  if (d.mask == 0) {
    const gamedata::dun_trade_row_t* row = gamedata::FindTrade(d.item);
    d.unitPrice = row ? row->price : 0;
  } else {
    gamedata::item_info_t info{};
    gamedata::GetItemInfo(info, static_cast<std::uint32_t>(d.item));
    d.unitPrice = d.selling ? info.values[1] : info.values[0];
  }
  return d;
}

// A trade reports against the fragment item, since fragments are what it spends; a purchase or a
// sale reports against the item itself.
void ShowTotal(const Deal& d, std::int32_t amount) {
  if (d.mask == 0) UpdateEasyStatus(true, amount, false, kFragmentItem);
  else UpdateEasyStatus(true, amount, d.selling, d.item);
}

void CallTradeVoice() {
  ScriptStack* stack = GetScriptStack();
  if (stack) stack->lua.CallFunction("trade_voice", nullptr, 0, nullptr);
}

void Trade(CMenuWindow* list, const Deal& d, std::int32_t n) {
  gamedata::AddItemCount(static_cast<std::uint32_t>(d.item), n);
  // Fragments are a stock item, so paying is a negative count: 3 pieces at 4 fragments add -12.
  // The trade lines are then written again together, because they draw on the same fragments.
  gamedata::AddItemCount(kFragments, -DealTotal(n, d.unitPrice));
  for (std::int32_t id : ShopTradeList())
    list->SetItemTextById(id, FormatTradeItemLine(static_cast<std::uint32_t>(id)).c_str());
  UpdateEasyStatus(true, d.unitPrice, false, kFragmentItem);
  CallTradeVoice();
}

void SellOrBuy(CMenuWindow* list, const Deal& d, std::int32_t n) {
  const auto item = static_cast<std::uint32_t>(d.item);
  if (d.selling) {
    gamedata::AddItemCount(item, -n);
    gamedata::AddMoney(DealTotal(n, d.unitPrice));
    list->SetItemTextById(d.item, FormatShopItemLine(item, true).c_str());
  } else {
    gamedata::AddItemCount(item, n);
    // The minus goes in with the count: 3 pieces at 200 give DealTotal(-3, 200) = -600.
    gamedata::AddMoney(DealTotal(-n, d.unitPrice));
    // Lines that the money no longer pays for turn grey.
    for (std::int32_t id : ShopItemList()) {
      // The record starts zeroed, and an id of 0 is skipped, as are goods that this list's mask
      // does not show.
      gamedata::item_info_t info{};
      gamedata::GetItemInfo(info, static_cast<std::uint32_t>(id));
      if (info.id != 0 && ShopListsItem(d.mask, info.flags))
        list->SetItemTextById(id, FormatShopItemLine(static_cast<std::uint32_t>(id), false).c_str());
    }
  }
  UpdateEasyStatus(true, d.unitPrice, d.selling, d.item);
}

std::int32_t QuantityHandler(CSelectMenu* menu, int event, std::intptr_t param, CMenuWindow* window) {
  if (!window) return 0;
  // A parent that is no longer open counts as no list; a chosen quantity is then dropped and the
  // window just closes.
  CMenuWindow* list = window->parent && IsMenuWindowOpen(window->parent) ? window->parent : nullptr;
  switch (event) {
    case kEventCursor: {
      const Deal d = DealOf(window);
      // The quit line has a negative id and passes an amount of 0 instead of a price.
      ShowTotal(d, LineId(EventItem(menu, param)) < 0 ? 0 : d.unitPrice);
      return 0;
    }
    case kEventChosen: {
      const SelectMenuItem* item = EventItem(menu, param);
      if (!item) return 0;
      const std::int32_t n = LineId(item);
      PlayTownSound("se001");
      // The list becomes active again whether a quantity or the quit line was chosen, and before a
      // deal rewrites its lines.
      if (list) list->UnmarkAndActivate();
      if (n >= 0 && list) {
        const Deal d = DealOf(window);
        if (d.mask == 0) Trade(list, d, n);
        else SellOrBuy(list, d, n);
        PlayTownSound("se087");
      }
      CloseMenuWindow(window);
      return 1;
    }
    case kEventCancel:
      CancelWindow(window, true);
      return 1;
    default:
      return 0;
  }
}

}  // namespace

CMenuWindow* OpenQuantityWindow(CMenuWindow* parent, std::int32_t x, std::int32_t y, std::int32_t count,
                                bool selling, std::int32_t item, std::int32_t mask) {
  CMenuWindow* w = NewFacilityWindow(parent);
  w->param = selling ? 1 : 0;
  w->param2 = item;
  w->param3 = mask;
  MenuWindowLayout l;
  l.x = x, l.y = y, l.width = 5, l.height = 1;
  l.handler = &QuantityHandler;
  l.menuFlags = kMenuNoThumb;
  CSelectMenu* menu = OpenFacilityWindow(w, l);
  const char* format = mask == 0 ? Sjis("%2d個交換") : selling ? Sjis("%2d個売る") : Sjis("%2d個買う");
  // The line id is the quantity itself, which QuantityHandler reads back as n.
  for (std::int32_t n = count; n >= 1; --n) AddFacilityLine(menu, 0, FormatText(format, n).c_str(), n);
  AddQuitLine(menu);
  // The lines count down, so index count - 1 is the line for one piece: with count 5 they read 5,
  // 4, 3, 2, 1 and the cursor starts at index 4.
  CursorTo(menu, count - 1);
  ActivateWithHelp(menu);
  return w;
}
