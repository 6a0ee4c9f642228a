/*
 * Turns one item's counts and funds into a quantity limit or a refusing notice, and multiplies a
 * deal out; both functions work on their arguments alone and change no party data.
 */
#include "dungeon/town/shop_offer.h"

#include <algorithm>
#include <climits>

#include "core/text_literal.h"

ShopOffer MakeShopOffer(ShopDeal deal, const ShopItemState& s) {
  ShopOffer offer;
  if (deal == ShopDeal::kSell) {
    if (s.held <= 0) offer.refusal = Sjis("アイテム袋にひとつもありません");
    else if (!s.sellable) offer.refusal = Sjis("このアイテムは売れません");
    else offer.count = std::min(s.held, kMostShopQuantity);
    return offer;
  }
  // Room is tested before funds, so a full bag is the reason given even when the money is short
  // too.
  if (s.full) {
    offer.refusal = deal == ShopDeal::kBuy ? Sjis("アイテム袋がいっぱいでこれ以上買えません")
                                           : Sjis("アイテム袋がいっぱいでこれ以上交換できません");
    return offer;
  }
  if (s.funds < s.price) {
    offer.refusal = deal == ShopDeal::kBuy ? Sjis("お金が足りません") : Sjis("%sが足りません");
    return offer;
  }
  // Worn pieces take room in the stock limit as well: the party never pays for pieces that
  // the stock could not take.
  std::int64_t count = static_cast<std::int64_t>(s.maxStock) - s.held - s.worn;
  // A free item skips the division by zero. With a limit of 99, 95 held, 1 worn, 500 funds and a
  // price of 200, 3 would fit but 2 are offered.
  if (s.price != 0) count = std::min<std::int64_t>(count, s.funds / s.price);
  offer.count = static_cast<std::int32_t>(std::clamp<std::int64_t>(count, 1, kMostShopQuantity));
  return offer;
}

std::int32_t DealTotal(std::int32_t n, std::int32_t unitPrice) {
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(static_cast<std::int64_t>(n) * unitPrice, INT32_MIN, INT32_MAX));
}
