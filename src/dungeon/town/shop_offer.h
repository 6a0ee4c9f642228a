// What a shop list offers when the player confirms a line: how many the quantity window
// lists (n down to 1), or the notice that refuses the deal; and the totals of a deal, worked
// out in 64 bits and held to the int range before the party record clamps the money.
#pragma once

#include <cstdint>

enum class ShopDeal { kBuy, kSell, kTrade };

// The party's side of one item.
struct ShopItemState {
  std::int32_t held = 0;      // in stock
  std::int32_t worn = 0;      // in the party's weapon and lapis slots
  std::int32_t maxStock = 0;  // the item's stock limit (stock and worn pieces together)
  std::int32_t price = 0;     // buying or selling price, or the fragments a trade asks
  std::int32_t funds = 0;     // the money, or the fragments held
  bool sellable = false;
  bool full = false;  // one more would pass the stock limit
};

struct ShopOffer {
  std::int32_t count = 0;
  // The refusing notice (CP932), null when the deal is offered; the trade's names the
  // fragment item through "%s".
  const char* refusal = nullptr;
};

// The quantity window never lists more lines than its two-digit counts show.
constexpr std::int32_t kMostShopQuantity = 99;

ShopOffer MakeShopOffer(ShopDeal deal, const ShopItemState& item);
// n times the unit price, held to the int range.
std::int32_t DealTotal(std::int32_t n, std::int32_t unitPrice);
