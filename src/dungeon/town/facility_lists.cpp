/*
 * Keeps the four lists in one function-local static, built on first use, and returns references,
 * so a caller's change is seen by later callers.
 */
#include "dungeon/town/facility_lists.h"

namespace {

struct FacilityLists {
  std::vector<std::int32_t> items, trade, alchemy, quests;
};

FacilityLists& Lists() {
  static FacilityLists lists;
  return lists;
}

}  // namespace

std::vector<std::int32_t>& ShopItemList() { return Lists().items; }
std::vector<std::int32_t>& ShopTradeList() { return Lists().trade; }
std::vector<std::int32_t>& AlchemyList() { return Lists().alchemy; }
std::vector<std::int32_t>& QuestList() { return Lists().quests; }
