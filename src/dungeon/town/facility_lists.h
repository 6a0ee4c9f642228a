// The four lists that the town scripts fill before they open a facility: the shop's goods
// and its exchange goods, the smith's recipes and the quest board's quests (0 there is a
// separator). Process-wide, empty at start, kept until a script clears them; not saved.
#pragma once

#include <cstdint>
#include <vector>

std::vector<std::int32_t>& ShopItemList();
std::vector<std::int32_t>& ShopTradeList();
std::vector<std::int32_t>& AlchemyList();
std::vector<std::int32_t>& QuestList();
