// The shop: what confirming a line offers (the quantity table and the refusal notices), the
// deal totals, and the shop's windows on the demo tables with the town party: the top menu,
// the buy, sell and exchange lists with their lines and headers, and the deals done through
// the quantity window.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "core/text_literal.h"
#include "dungeon/town/facility_lists.h"
#include "dungeon/town/facility_window.h"
#include "dungeon/town/shop_menu.h"
#include "dungeon/town/shop_offer.h"
#include "dungeon/town/status_windows.h"
#include "scenario/save/game_save.h"
#include "town_facility_fixture.h"

namespace {

// Checks the shop at two levels. MakeShopOffer and DealTotal are fed plain values from tables,
// without windows. The window tests first put stock, money and the offered ids into shared state,
// then open a menu and drive it with Choose and Cancel, where Newest gives the window just opened.
// Results are read back from captions, item counts, money, script variables and the log. Filling
// the lists and the store has to come before opening, and Choose takes a line's position, not its
// id.
std::string S(const char* utf8) { return Sjis(utf8); }

// For buying and trading the count is the smallest of three limits: the room (maxStock less held
// and worn), funds divided by price, and 99. Selling is limited by the number held and by 99.
TEST(ShopOffer, TheQuantityWindowOffersWhatStockAndFundsAllow) {
  struct Case {
    const char* what;
    ShopDeal deal;
    ShopItemState item;
    std::int32_t count;
  };
  // First row: 99 - 97 leaves room for 2 while 1000 / 300 pays for 3, so 2 are offered. Division
  // rounds down, so 5 fragments at a price of 2 give 2. A price of 0 puts no limit on the count
  // even with funds of 0, which leaves 20 - 5 = 15.
  const Case cases[] = {
      {"money for 3, room for 2", ShopDeal::kBuy, {.held = 97, .maxStock = 99, .price = 300, .funds = 1000}, 2},
      {"money for 3, room for 98", ShopDeal::kBuy, {.held = 1, .maxStock = 99, .price = 300, .funds = 1000}, 3},
      {"free goods: all the room", ShopDeal::kBuy, {.held = 5, .maxStock = 20, .price = 0, .funds = 0}, 15},
      {"worn pieces take room", ShopDeal::kBuy, {.held = 1, .worn = 1, .maxStock = 3, .price = 10, .funds = 999}, 1},
      {"at most 99 lines", ShopDeal::kBuy, {.maxStock = 99999999, .price = 0}, 99},
      {"5 fragments at 2", ShopDeal::kTrade, {.maxStock = 20, .price = 2, .funds = 5}, 2},
      {"fragments for 2, room for 1", ShopDeal::kTrade, {.held = 19, .maxStock = 20, .price = 2, .funds = 5}, 1},
      {"sell all held", ShopDeal::kSell, {.held = 7, .maxStock = 20, .price = 25, .sellable = true}, 7},
      {"sell at most 99", ShopDeal::kSell, {.held = 150, .maxStock = 999, .price = 1, .sellable = true}, 99},
  };
  for (const Case& c : cases) {
    const ShopOffer offer = MakeShopOffer(c.deal, c.item);
    // A null refusal is what marks an offer as open, so both fields are checked together.
    EXPECT_EQ(offer.refusal, nullptr) << c.what;
    EXPECT_EQ(offer.count, c.count) << c.what;
  }
}

// A refused deal carries a notice and a count of 0. The rows with full set have enough funds, so
// the full bag alone must cause the refusal; 299 against 300 and 9 against 10 are one short.
TEST(ShopOffer, RefusalsNameWhatIsMissing) {
  struct Case {
    ShopDeal deal;
    ShopItemState item;
    const char* notice;
  };
  // The last notice keeps its %s: the offer returns the bare format, and the exchange list fills
  // in the name of the fragment.
  const Case cases[] = {
      {ShopDeal::kSell, {.held = 0, .sellable = true}, "アイテム袋にひとつもありません"},
      {ShopDeal::kSell, {.held = 3, .sellable = false}, "このアイテムは売れません"},
      {ShopDeal::kBuy, {.price = 10, .funds = 100, .full = true}, "アイテム袋がいっぱいでこれ以上買えません"},
      {ShopDeal::kBuy, {.maxStock = 20, .price = 300, .funds = 299}, "お金が足りません"},
      {ShopDeal::kTrade, {.price = 2, .funds = 9, .full = true}, "アイテム袋がいっぱいでこれ以上交換できません"},
      {ShopDeal::kTrade, {.maxStock = 20, .price = 10, .funds = 9}, "%sが足りません"},
  };
  for (const Case& c : cases) {
    const ShopOffer offer = MakeShopOffer(c.deal, c.item);
    // This must be an ASSERT, because building a std::string from a null pointer on the next line
    // would be undefined.
    ASSERT_NE(offer.refusal, nullptr) << c.notice;
    EXPECT_EQ(std::string(offer.refusal), S(c.notice));
    EXPECT_EQ(offer.count, 0);
  }
}

// 99 * 99999999 is 9899999901, far above the 32-bit maximum of 2147483647, so the product needs a
// wider type before it is clamped. A negative count gives a negative total, clamped at the lower
// end.
TEST(ShopOffer, TotalsAreWorkedOutWideAndHeldToTheIntRange) {
  EXPECT_EQ(DealTotal(3, 300), 900);
  EXPECT_EQ(DealTotal(-3, 300), -900);
  EXPECT_EQ(DealTotal(99, 99999999), INT32_MAX);
  EXPECT_EQ(DealTotal(-99, 99999999), INT32_MIN);
}

using TownShop = TownFacilityTest;

TEST_F(TownShop, TheTopMenuOffersTheExchangeOnlyWhenAskedAndStartsOnBuying) {
  ASSERT_TRUE(OpenShopMenu(true));
  CMenuWindow* shop = FindMenuWindow("Shop");
  ASSERT_NE(shop, nullptr);
  EXPECT_EQ(Captions(shop), (std::vector<std::string>{S("交換"), S("買う"), S("売る"), S("準備する"), S("-やめる-")}));
  EXPECT_EQ(shop->height, 5);
  EXPECT_EQ(shop->CurrentMenu()->current, 1);
  EXPECT_EQ(MenuIconCount(), 1);
  // Windows and icons are released by separate calls. After this the old shop pointer must not be
  // used, so the window is looked up again below.
  ReleaseTownMenus();
  ReleaseMenuIcons();
  ASSERT_TRUE(OpenShopMenu(false));
  shop = FindMenuWindow("Shop");
  EXPECT_EQ(Captions(shop), (std::vector<std::string>{S("買う"), S("売る"), S("準備する"), S("-やめる-")}));
  EXPECT_EQ(shop->CurrentMenu()->current, 0);
  // Leaving plays "se001", removes every window and sets "Result" to 0.
  SetScriptVar("Result", 5);
  Choose(shop, 3);
  EXPECT_EQ(MenuWindowCount(), 0);
  EXPECT_EQ(GetScriptVar("Result"), 0);
  EXPECT_EQ(MenuIconCount(), 0);
}

TEST_F(TownShop, BuyingAPotionTakesTheMoneyAndGreysWhatIsNoLongerAffordable) {
  // The ids are out of order on purpose and include one unknown item and one sword, so sorting,
  // logging and filtering by kind are seen in a single list.
  ShopItemList() = {static_cast<std::int32_t>(kHiPotion), 0x05FFFFFF, static_cast<std::int32_t>(kPotion),
                    static_cast<std::int32_t>(kSword)};
  // 320 is chosen to run out exactly: 4 potions at 50 leave 120, which is the price of one better
  // potion.
  Store().SetMoney(320);
  // Emptied so that the message looked for below can only come from this opening.
  ClearLogText();
  ASSERT_TRUE(OpenShopMenu(false));
  Choose(FindMenuWindow("Shop"), 0);  // "買う": the consumables
  CMenuWindow* list = Newest();
  ASSERT_NE(list, nullptr);
  EXPECT_NE(LogText().find("shop: no item 05ffffff"), std::string::npos) << LogText();
  // Sorted by id, the sword (equipment) left out; x = the top menu's x + 6.
  EXPECT_EQ(Ids(list), (std::vector<std::int32_t>{static_cast<std::int32_t>(kPotion),
                                                  static_cast<std::int32_t>(kHiPotion), -1}));
  EXPECT_EQ(list->x, 10);
  EXPECT_EQ(list->width, 18);
  EXPECT_EQ(list->height, 3);
  EXPECT_EQ(Line(list, static_cast<std::int32_t>(kPotion)), FormatShopItemLine(kPotion, false));
  EXPECT_EQ(FindMenuWindow("EasyStatus")->height, 1 + 1 + 3 * 2);  // with its total line

  // The potion at 50: the money (320) pays for 6.
  Choose(list, 0);
  CMenuWindow* quantity = Newest();
  ASSERT_NE(quantity, list);
  EXPECT_EQ(quantity->x, list->x + 19);
  EXPECT_EQ(quantity->y, 5);
  // A line's id is its quantity, running from the largest down to 1, and -1 is the quit line.
  // Quantity 1 therefore sits at position 5 here.
  EXPECT_EQ(Ids(quantity), (std::vector<std::int32_t>{6, 5, 4, 3, 2, 1, -1}));
  EXPECT_EQ(Line(quantity, 6), S(" 6個買う"));
  EXPECT_EQ(quantity->CurrentMenu()->current, 5);  // on 1
  quantity->CurrentMenu()->MoveCursor(-3);         // 4 potions
  // The cursor went from position 5 to 2, which is quantity 4: 320 - 4 * 50 = 120.
  Choose(quantity, quantity->CurrentMenu()->current);
  EXPECT_EQ(GetItemCount(kPotion), 4);
  EXPECT_EQ(gamedata::GetMoney(), 120);
  EXPECT_EQ(Newest(), list);
  // The 120 left still pay for one of the better potions at 120.
  EXPECT_EQ(Line(list, static_cast<std::int32_t>(kHiPotion)).find("[a0a0a0]"), std::string::npos);
  Choose(list, 1);
  // The quantity window starts on 1, so confirming at the cursor buys a single piece and spends
  // the last 120.
  Choose(Newest(), Newest()->CurrentMenu()->current);
  EXPECT_EQ(gamedata::GetMoney(), 0);
  // The open list is updated in place: the same window now carries the grey colour tag on lines
  // that had none before the money ran out.
  EXPECT_NE(Line(list, static_cast<std::int32_t>(kPotion)).find("[a0a0a0]"), std::string::npos);
  EXPECT_NE(Line(list, static_cast<std::int32_t>(kHiPotion)).find("[a0a0a0]"), std::string::npos);

  // With no money a potion is refused with a notice on the line's row; nothing changes.
  Choose(list, 0);
  CMenuWindow* notice = Newest();
  EXPECT_EQ(Captions(notice), (std::vector<std::string>{S("お金が足りません")}));
  EXPECT_EQ(notice->y, 5);
  EXPECT_EQ(GetItemCount(kPotion), 4);
}

TEST_F(TownShop, SellingAllOfAnItemGreysItsLineAndTheListKeepsIt) {
  Store().SetMoney(100);
  Store().SetItemCount(kPotion, 3);
  Store().SetItemCount(kScrap, 2);
  ASSERT_TRUE(OpenShopMenu(false));
  Choose(FindMenuWindow("Shop"), 1);  // "売る"
  CMenuWindow* kinds = Newest();
  // Positions and ids differ here: position 0 is id 71, the consumables, and position 3 is id 72,
  // where the scrap is listed.
  EXPECT_EQ(Ids(kinds), (std::vector<std::int32_t>{71, 69, 70, 72}));
  Choose(kinds, 0);  // consumables
  CMenuWindow* list = Newest();
  EXPECT_EQ(list->x, kinds->x + 4);
  EXPECT_EQ(Ids(list), (std::vector<std::int32_t>{static_cast<std::int32_t>(kPotion), -1}));
  Choose(list, 0);
  CMenuWindow* quantity = Newest();
  EXPECT_EQ(Ids(quantity), (std::vector<std::int32_t>{3, 2, 1, -1}));
  EXPECT_EQ(Line(quantity, 3), S(" 3個売る"));
  // Position 0 is the largest quantity, all 3 potions. At 25 apiece they bring 75, so 100 becomes
  // 175.
  Choose(quantity, 0);
  EXPECT_EQ(GetItemCount(kPotion), 0);
  EXPECT_EQ(gamedata::GetMoney(), 175);
  // The second argument is true for a line of the sell list and false for one of the buy list.
  EXPECT_EQ(Line(list, static_cast<std::int32_t>(kPotion)), FormatShopItemLine(kPotion, true));
  EXPECT_NE(Line(list, static_cast<std::int32_t>(kPotion)).find("[a0a0a0]"), std::string::npos);
  // The grey line can still be chosen; it answers with the notice instead of a quantity window.
  Choose(list, 0);
  EXPECT_EQ(Captions(Newest()), (std::vector<std::string>{S("アイテム袋にひとつもありません")}));

  // The lapis list shows the skill area; a kind with nothing held says so.
  Cancel(Newest());
  // Windows are closed from the newest back, the notice before the list, until the kinds menu can
  // take the next choice.
  Cancel(list);
  Choose(kinds, 2);
  EXPECT_NE(Newest()->areaView, nullptr);
  Cancel(Newest());
  Store().SetItemCount(kScrap, 0);
  Choose(kinds, 3);
  list = Newest();
  EXPECT_EQ(Captions(list), (std::vector<std::string>{S("何も持っていません"), S("-やめる-")}));
  // The cursor starts on the quit line, past the line that merely says nothing is held.
  EXPECT_EQ(list->CurrentMenu()->current, 1);
}

TEST_F(TownShop, CancellingTheQuantityWindowRebuildsTheSaveImageAndChangesNothingElse) {
  Store().SetMoney(500);
  ShopItemList() = {static_cast<std::int32_t>(kPotion)};
  ASSERT_TRUE(OpenShopMenu(false));
  Choose(FindMenuWindow("Shop"), 0);
  CMenuWindow* list = Newest();
  // A deal does not touch the save image.
  save::CurrentSaveImage() = save::SaveImage{};
  Choose(list, 0);
  // This buys one potion, and the image emptied above must still be empty afterwards.
  Choose(Newest(), Newest()->CurrentMenu()->current);
  EXPECT_TRUE(save::CurrentSaveImage().body.empty());
  // The purchase took money, so it is set back to 500 for the final check that cancelling costs
  // nothing.
  Store().SetMoney(500);
  Choose(list, 0);
  // The chosen line stays marked while its quantity window is open, and closing that window must
  // clear the mark.
  EXPECT_EQ(list->markedItem, list->FindItemById(static_cast<std::int32_t>(kPotion)));
  Cancel(Newest());
  EXPECT_FALSE(save::CurrentSaveImage().body.empty());
  // The image is shared state, so it is emptied again once the rebuild has been seen.
  save::CurrentSaveImage() = save::SaveImage{};
  EXPECT_EQ(Newest(), list);
  EXPECT_EQ(list->markedItem, nullptr);
  EXPECT_EQ(CSelectMenu::Active(), list->CurrentMenu());
  EXPECT_EQ(gamedata::GetMoney(), 500);
  // Leaving the list opens the party status again without its total line.
  Cancel(list);
  EXPECT_EQ(FindMenuWindow("EasyStatus")->height, 1 + 3 * 2);
  EXPECT_NE(FindMenuWindow("Shop"), nullptr);
}

TEST_F(TownShop, WeaponListsHeadEachRunOfOneKind) {
  const std::string dashes = "----------------";
  EXPECT_EQ(WeaponKindHeader(10), dashes + S("- 大剣 -") + dashes);
  EXPECT_EQ(WeaponKindHeader(60), dashes + S("-- 弓 --") + dashes);
  // A kind without a name still gets a header, with dashes in place of the name.
  EXPECT_EQ(WeaponKindHeader(2), dashes + "-------" + dashes);
  // The sword and the long sword belong to no one, the staff to Mina: two runs.
  ShopItemList() = {static_cast<std::int32_t>(kStaff), static_cast<std::int32_t>(kLongSword),
                    static_cast<std::int32_t>(kSword), static_cast<std::int32_t>(kPotion)};
  Store().SetMoney(1000);
  // The list opens directly with no parent window, so no top menu is needed here.
  CMenuWindow* list = OpenBuyList(nullptr, kKindWeapons);
  // Headers have id 0, so an id lookup cannot tell them apart. The potion is left out because it
  // is no weapon.
  EXPECT_EQ(Ids(list), (std::vector<std::int32_t>{0, static_cast<std::int32_t>(kSword),
                                                  static_cast<std::int32_t>(kLongSword), 0,
                                                  static_cast<std::int32_t>(kStaff), -1}));
  EXPECT_EQ(list->CurrentMenu()->current, 1);  // past the first header
  EXPECT_EQ(list->width, 20);
  // Two headers, three weapons and the quit line make 6.
  EXPECT_EQ(list->height, 6);
  EXPECT_NE(FindMenuWindow("EmuStatus"), nullptr);  // the equipment preview
  EXPECT_EQ(list->CurrentMenu()->GetItem(0)->flags, 24u);
}

TEST_F(TownShop, TheExchangeTakesFragmentsAndCallsTheScriptsVoice) {
  ShopTradeList() = {static_cast<std::int32_t>(kHealStone), static_cast<std::int32_t>(kAntidote), 0x05000007};
  // 5 fragments fall short of the healing stone's 10 but cover two antidotes at 2, so both
  // outcomes can be tried without restocking.
  Store().SetItemCount(kFragment, 5);
  ClearLogText();
  ASSERT_TRUE(OpenShopMenu(true));
  Choose(FindMenuWindow("Shop"), 0);  // "交換"
  CMenuWindow* list = Newest();
  EXPECT_NE(LogText().find("shop: no exchange price for 05000007"), std::string::npos) << LogText();
  EXPECT_EQ(Ids(list), (std::vector<std::int32_t>{static_cast<std::int32_t>(kHealStone),
                                                  static_cast<std::int32_t>(kAntidote), -1}));
  EXPECT_EQ(Line(list, static_cast<std::int32_t>(kAntidote)), FormatTradeItemLine(kAntidote));
  // The healing stone asks 10: "%sが足りません" with the fragment's name.
  Choose(list, 0);
  EXPECT_EQ(Captions(Newest()), (std::vector<std::string>{gamedata::IdToName(kFragmentItem) + S("が足りません")}));
  Cancel(Newest());
  // The antidote asks 2: 5 fragments pay for 2.
  Choose(list, 1);
  CMenuWindow* quantity = Newest();
  EXPECT_EQ(Ids(quantity), (std::vector<std::int32_t>{2, 1, -1}));
  EXPECT_EQ(Line(quantity, 2), S(" 2個交換"));
  EXPECT_EQ(quantity->param3, 0);
  // Position 0 is quantity 2, which costs 4 of the 5 fragments. The 1 left is below the price of
  // 2, so the antidote's line must turn grey.
  Choose(quantity, 0);
  EXPECT_EQ(GetItemCount(kAntidote), 2);
  EXPECT_EQ(GetItemCount(kFragment), 1);
  EXPECT_NE(Line(list, static_cast<std::int32_t>(kAntidote)).find("[a0a0a0]"), std::string::npos);
}

}  // namespace
