// The shop: its top menu ("Shop") over the buy list, the sell lists by kind and the exchange
// list, each deal chosen in a quantity window, and every deal changing the party record's
// stock and money (or lapis fragments). The smith reuses the buy and sell lists. Leaving the
// top menu removes every menu window and sets "Result" to 0.
#pragma once

#include <cstdint>

#include "dungeon/town/menu_window.h"

// Kind masks of the lists (the party record's item listing bits): weapons, any equipment
// (the shop's own goods only), lapis, materials, consumables.
enum : std::int32_t { kKindWeapons = 1, kKindEquipment = 2, kKindLapis = 4, kKindMaterials = 8, kKindConsumables = 16 };

bool OpenShopMenu(bool trade);
// The top menu's and its sell-kind list's handler (the smith's sell-kind list uses it too).
std::int32_t ShopMenuHandler(CSelectMenu* menu, int event, std::intptr_t param, CMenuWindow* window);

CMenuWindow* OpenShopList(CMenuWindow* parent, bool selling, std::int32_t mask);
CMenuWindow* OpenBuyList(CMenuWindow* parent, std::int32_t mask);
CMenuWindow* OpenSellList(CMenuWindow* parent, std::int32_t mask);
CMenuWindow* OpenTradeList(CMenuWindow* parent);
// Lists count … 1 and the quit line at (x, y); mask 0 means a trade.
CMenuWindow* OpenQuantityWindow(CMenuWindow* parent, std::int32_t x, std::int32_t y, std::int32_t count,
                                bool selling, std::int32_t item, std::int32_t mask);

// Whether the shop's goods of this kind mask list the item (by its item-info flags).
bool ShopListsItem(std::int32_t mask, std::uint32_t itemFlags);
