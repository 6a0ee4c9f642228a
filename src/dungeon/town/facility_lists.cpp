#include "dungeon/town/facility_lists.h"

std::vector<std::int32_t>& ShopItemList() {
  static std::vector<std::int32_t> list;
  return list;
}

std::vector<std::int32_t>& ShopTradeList() {
  static std::vector<std::int32_t> list;
  return list;
}

std::vector<std::int32_t>& AlchemyList() {
  static std::vector<std::int32_t> list;
  return list;
}

std::vector<std::int32_t>& QuestList() {
  static std::vector<std::int32_t> list;
  return list;
}
