// The title plate, the party status, the equipment preview, the materials and the shop line
// texts; the member status with its skill list is in member_status.cpp.
#include "dungeon/town/status_windows.h"

#include <algorithm>

#include "core/log.h"
#include "core/text_literal.h"
#include "dungeon/dun_main.h"
#include "dungeon/town/menu_labels.h"
#include "dungeon/town/status_text.h"
#include "gamedata/dun_tables.h"
#include "gamedata/gamedata_access.h"

namespace {

// Closes an open window of the name and makes a new one under the parent.
CMenuWindow* Reopen(const char* name, CMenuWindow* parent) {
  // The parent is tested only after the old window is closed, so a parent that went away with it
  // is not used and the new window gets none.
  if (CMenuWindow* old = FindMenuWindow(name)) CloseMenuWindow(old);
  auto* w = new CMenuWindow(parent && IsMenuWindowOpen(parent) ? parent : nullptr);
  w->name = name;
  return w;
}

// The id travels in the item's user value, and the update functions later address the line by it.
// Id 0 marks spacer lines, which no update writes to. Most lines start with empty text and are
// filled by the update call that ends each open function.
void AddLine(CSelectMenu* menu, std::int32_t id, std::uint32_t flags = 10, const char* text = "") {
  if (!menu) return;
  SelectMenuItem item;
  item.flags = flags;
  item.caption = const_cast<char*>(text);
  item.colour = 0xFFFFFFFFu;
  item.user = static_cast<std::uint32_t>(id);
  menu->AddItem(item);
}

// Whom a preview without a given member measures the piece on: the weapon's own wearer,
// else (a piece anyone may wear) the first present member who may wear it; 0 for none.
std::uint32_t PreviewMember(std::uint32_t item) {
  // No piece means nobody to measure on, so UpdateEmuStatus blanks its panel for item 0 unless the
  // window holds a member of its own.
  if (item == 0) return 0;
  // The wearer is returned without asking whether that member is in the party; only the search
  // below is limited to present members.
  if (const std::uint32_t owner = gamedata::GetWeaponOwner(item); owner != 0) return owner;
  const std::int32_t n = gamedata::GetPlayerNum();
  for (std::int32_t i = 0; i < n; ++i)
    if (const std::uint32_t unit = gamedata::GetPlayerID(i); gamedata::CanEquipItem(unit, item)) return unit;
  return 0;
}

// The present members in party order, those without a menu place left out (logged).
std::vector<std::uint32_t> MenuMembers() {
  std::vector<std::uint32_t> members;
  const std::int32_t n = gamedata::GetPlayerNum();
  for (std::int32_t i = 0; i < n; ++i) {
    const std::uint32_t unit = gamedata::GetPlayerID(i);
    // Such a member must not reach OpenEasyStatus: a menu id of 0 would give k = -52 there, and so
    // line ids 0 and 6 instead of ones from 52-57 and 58-63.
    if (UnitToMenuId(unit) == 0) {
      LogPrint("town menu: party member %u has no place in the menus; left out", unit);
      continue;
    }
    members.push_back(unit);
  }
  return members;
}

}  // namespace

std::int32_t MemberPartyIndex(std::uint32_t unit) {
  const std::int32_t id = UnitToMenuId(unit);
  // Members' menu ids start at 52, so unit 30 has id 54 and asks for index 2. The test for 0 comes
  // first because the subtraction would wrap to a huge unsigned number.
  return id == 0 ? -1 : gamedata::CheckPlayerIndex(static_cast<std::uint32_t>(id - 52));
}

std::string CurrentDungeonTitle() { return DunMainInstance ? DunMainInstance->title : std::string(); }

void OpenTitleWindow(const char* text) {
  CMenuWindow* w = Reopen("Title", nullptr);
  MenuWindowLayout l;
  l.x = 51, l.y = 2, l.width = 10, l.height = 1, l.menuFlags = kMenuDisabled;
  CSelectMenu* menu = w->Open(l);
  // A null or empty text falls back to the dungeon's title. The string is a named local so that
  // the pointer given to AddLine stays valid during the call.
  const std::string shown = text && *text ? std::string(text) : CurrentDungeonTitle();
  AddLine(menu, 1, 14, shown.c_str());
  w->SetLayer(0);
}

void OpenEasyStatus(bool showTotal, bool selling) {
  const std::vector<std::uint32_t> members = MenuMembers();
  CMenuWindow* w = Reopen("EasyStatus", nullptr);
  MenuWindowLayout l;
  l.x = 51, l.y = 5, l.width = 10;
  // One money line, the optional total, and three lines a member (spacer, name, level): four
  // members with the total make 1 + 1 + 12 = 14. This must agree with the AddLine calls below.
  l.height = 1 + (showTotal ? 1 : 0) + 3 * static_cast<std::int32_t>(members.size());
  l.menuFlags = kMenuDisabled;
  CSelectMenu* menu = w->Open(l);
  AddLine(menu, 26);
  if (showTotal) AddLine(menu, 27);
  for (std::uint32_t unit : members) {
    const std::int32_t k = UnitToMenuId(unit) - 52;
    AddLine(menu, 0);
    AddLine(menu, 52 + k);
    AddLine(menu, 58 + k);
  }
  w->SetLayer(0);
  // The lines were added empty, so this first update supplies their text, with no item chosen (0)
  // and an amount of -1.
  UpdateEasyStatus(showTotal, -1, selling, 0);
}

void UpdateEasyStatus(bool showTotal, std::int32_t amount, bool selling, std::int32_t item) {
  CMenuWindow* w = FindMenuWindow("EasyStatus");
  if (!w) return;
  // The loop walks the six menu places, not the party: k 0-5 stands for units 10-60, and the lines
  // found in the window decide who is refreshed. A member who joins later appears only after the
  // window is opened again.
  for (std::int32_t k = 0; k < 6; ++k) {
    const auto unit = static_cast<std::uint32_t>(10 * (k + 1));
    if (!w->FindItemById(52 + k)) continue;  // not in the window
    gamedata::unit_status_t status{};
    gamedata::GetStatus(status, unit);
    const std::string name = gamedata::IdToName(static_cast<std::int32_t>(unit));
    w->SetItemTextById(52 + k, EasyStatusNameLine(name, status.hp, status.max_hp).c_str());
    w->SetItemTextById(58 + k,
                       EasyStatusLevelLine(gamedata::IsPoison(unit), status.level, status.mp, status.max_mp).c_str());
  }
  // With the fragments as the chosen item, the money line is also given their name and held count;
  // for any other item it gets an empty name and 0.
  const bool fragments = item == kFragmentItem;
  const auto itemId = static_cast<std::uint32_t>(item);
  w->SetItemTextById(26, EasyStatusMoneyLine(fragments, fragments ? gamedata::IdToName(item) : std::string(),
                                             fragments ? gamedata::GetItemCount(itemId) : 0, gamedata::GetMoney())
                             .c_str());
  if (showTotal) {
    EasyStatusTotal t;
    t.fragments = fragments;
    t.selling = selling;
    t.amount = amount;
    t.fragmentsHeld = gamedata::GetItemCount(static_cast<std::uint32_t>(kFragmentItem));
    // Item 0 means nothing is chosen, so its stock is 0 without a lookup.
    t.stock = item != 0 ? gamedata::GetItemCount(itemId) : 0;
    t.money = gamedata::GetMoney();
    w->SetItemTextById(27, EasyStatusTotalLine(t).c_str());
  }
}

CMenuWindow* OpenEmuStatus(CMenuWindow* parent, std::int32_t x, std::int32_t y, std::int32_t slot,
                           std::uint32_t unit) {
  CMenuWindow* w = Reopen("EmuStatus", parent);
  MenuWindowLayout l;
  l.caption = " ";
  l.x = x, l.y = y, l.width = 18, l.height = 11, l.user = w, l.menuFlags = kMenuDisabled;
  CSelectMenu* menu = w->Open(l);
  for (std::int32_t id : {4, 5, 0, 6, 7, 0, 12, 13, 14, 15, 16}) AddLine(menu, id);
  // The window's own parent is asked, not the argument, because Reopen drops a parent that is no
  // longer open.
  w->SetLayer(w->parent ? w->parent->ChildLayer() : 0);
  // The slot and the member are kept in the window, so later updates need only the item. Both must
  // be set before the UpdateEmuStatus call below, which reads them back.
  w->param = slot;
  w->param2 = static_cast<std::int32_t>(unit);
  UpdateEmuStatus(0);
  return w;
}

void UpdateEmuStatus(std::uint32_t item) {
  CMenuWindow* w = FindMenuWindow("EmuStatus");
  if (!w) return;
  // A member fixed at opening wins. With 0 stored the member is worked out anew for each item, so
  // the name and the figures can change from one weapon to the next.
  const std::uint32_t unit = w->param2 != 0 ? static_cast<std::uint32_t>(w->param2) : PreviewMember(item);
  if (unit == 0) {
    // Nobody to measure it on (no piece, or no present member may wear it): a blank panel
    // rather than a nameless one with every figure 0.
    w->SetColumnHeaderText(0, "");
    for (std::int32_t id : {4, 5, 6, 7, 12, 13, 14, 15, 16}) w->SetItemTextById(id, "");
    return;
  }
  gamedata::unit_status_t now{}, preview{};
  gamedata::GetStatus(now, unit);
  // A negative slot previews the item as the weapon; otherwise it is previewed as the lapis in
  // that slot. Both are compared with the member's present status.
  if (w->param < 0) gamedata::GetStatusWithWeapon(preview, unit, item);
  else gamedata::GetStatusWithLapis(preview, unit, static_cast<std::uint32_t>(w->param), item);
  w->SetColumnHeaderText(0, FormatText(Sjis("%sのつよさ"), gamedata::IdToName(static_cast<std::int32_t>(unit)).c_str())
                                .c_str());
  w->SetItemTextById(4, EmuPointsLine(4, now.max_hp, preview.max_hp).c_str());
  w->SetItemTextById(5, EmuPointsLine(5, now.max_mp, preview.max_mp).c_str());
  // This line and the next each hold two figures, so 8 and 9 are passed only as numbers of the
  // second halves; the window has no lines with those ids.
  w->SetItemTextById(6, EmuPairLine(6, now.attack, preview.attack, 8, now.magic, preview.magic).c_str());
  w->SetItemTextById(7, EmuPairLine(7, now.guard, preview.guard, 9, now.shield, preview.shield).c_str());
  for (std::int32_t e = 1; e <= 5; ++e)
    w->SetItemTextById(11 + e, EmuElementLine(e, now.element_offense[e], preview.element_offense[e],
                                              now.element_defense[e], preview.element_defense[e])
                                   .c_str());
}

void OpenAlcMaterials(std::int32_t x) {
  CMenuWindow* w = Reopen("AlcMaterials", nullptr);
  MenuWindowLayout l;
  l.caption = " ";
  l.x = x, l.y = 4, l.width = 18, l.height = 5, l.menuFlags = kMenuDisabled;
  CSelectMenu* menu = w->Open(l);
  // The five lines match the five material places of a recipe row, with line id = index + 1.
  for (std::int32_t id = 1; id <= 5; ++id) AddLine(menu, id);
  w->SetLayer(0);
  UpdateAlcMaterials(0);
}

void UpdateAlcMaterials(std::int32_t recipe) {
  CMenuWindow* w = FindMenuWindow("AlcMaterials");
  if (!w) return;
  // Recipe 0 means no choice and blanks the window silently; an unknown recipe blanks it too, but
  // is logged.
  const gamedata::dun_alchemy_row_t* row = recipe != 0 ? gamedata::FindAlchemy(recipe) : nullptr;
  if (recipe != 0 && !row) LogPrint("town menu: no synthesis recipe for %08x", static_cast<unsigned>(recipe));
  if (!row) {
    w->SetColumnHeaderText(0, "");
    for (std::int32_t id = 1; id <= 5; ++id) w->SetItemTextById(id, "");
    return;
  }
  w->SetColumnHeaderText(0, MaterialsCaption(gamedata::IdToName(recipe)).c_str());
  for (std::int32_t i = 0; i < 5; ++i) {
    const auto& m = row->materials[i];
    std::string line;
    // A place with count 0 is unused. Its line is still written, as empty text, so that the
    // previous recipe's material does not stay on show.
    if (m.count != 0) {
      const auto id = static_cast<std::uint32_t>(m.id);
      line = MaterialLine(i == 0, gamedata::IdToName(m.id), m.count, gamedata::GetItemCount(id),
                          gamedata::GetEquipCount(0, id));
    }
    w->SetItemTextById(i + 1, line.c_str());
  }
}

std::string FormatShopItemLine(std::uint32_t item, bool selling) {
  gamedata::item_info_t info{};
  gamedata::GetItemInfo(info, item);
  // The record was zeroed before the call, so an id of 0 means that no item was filled in.
  if (info.id == 0) {
    LogPrint("town menu: no item %08x for a shop line", item);
    return {};
  }
  ShopLineValues v;
  v.name = info.name;
  v.equipment = (info.flags & 2u) != 0;
  // The first value is the buying price, the second the selling price.
  v.price = selling ? info.values[1] : info.values[0];
  v.stock = gamedata::GetItemCount(item);
  v.worn = gamedata::GetEquipCount(0, item);
  // Selling greys an item that is not in stock or brings no money. Buying greys only a price above
  // the money held: with 500 money, 500 is still affordable and 501 is grey.
  v.grey = selling ? v.stock <= 0 || v.price <= 0 : v.price > gamedata::GetMoney();
  return ShopLine(v);
}

std::string FormatTradeItemLine(std::uint32_t item) {
  gamedata::item_info_t info{};
  gamedata::GetItemInfo(info, item);
  const gamedata::dun_trade_row_t* row = gamedata::FindTrade(static_cast<std::int32_t>(item));
  // Both the item and its trade row are needed: the name comes from the first, the price from the
  // second.
  if (info.id == 0 || !row) {
    LogPrint("town menu: no trade row for %08x", item);
    return {};
  }
  ShopLineValues v;
  v.name = info.name;
  v.equipment = (info.flags & 2u) != 0;
  v.price = row->price;
  v.stock = gamedata::GetItemCount(item);
  v.worn = gamedata::GetEquipCount(0, item);
  // The price is counted in fragments, not money: a price of 5 is grey with 4 held and normal with
  // 5.
  v.grey = gamedata::GetItemCount(static_cast<std::uint32_t>(kFragmentItem)) < row->price;
  return TradeLine(v);
}
