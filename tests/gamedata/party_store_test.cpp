// The party record store: its life across releases and resets, money and counters,
// members, stock and listings, on the demo's tables.
#include <gtest/gtest.h>

#include "gamedata/party_fixture.h"

namespace {

using namespace velmora;

using PartyStore = PartyFixture;

// Drives the party store directly and checks the rules it keeps: what survives when its last
// holder lets go, how money and stock are limited, and what lookups answer for ids they do not
// know. Money and stock calls answer the change that took effect, so an expected value can be
// smaller than the argument. Being recorded and being present are separate: a member can be marked
// absent and keep its level, and a party race without a record still answers from its defaults.
TEST_F(PartyStore, TheStoreSurvivesItsReleaseThroughThePendingPayload) {
  Store().SetMoney(500);
  Store().SetQuest(2);
  Store().SetAlmighty();
  Store().AddItemCount(kPotion, 3);
  Store().SetItemCount(kScrap, 1);
  Store().AddItemCount(kScrap, -1);  // count 0, still collected
  Member(2)->set_level(5);
  Member(1);
  Store().SetExistPlayer(1, false);
  Store().records().battle = 4;
  Store().records().hunt[0x101] = 7;
  Store().records().max_enemy_rows = 6;
  set_level_cap(50);
  // Taken before the release, so that the restored HP is compared with the real figure at level 5
  // and not with a number from the tables.
  const std::int32_t hp = Member(2)->get_status().hp;

  store_.reset();  // the last holder lets go
  // This is a new store, filled from the payload that the old one left when it ended.
  store_ = get_user_data();
  EXPECT_EQ(Store().GetMoney(), 500);
  EXPECT_EQ(Store().GetQuest(), 2);
  EXPECT_EQ(Store().GetAlmighty(), 1);
  EXPECT_EQ(Store().GetItemCount(kPotion, false), 3);
  EXPECT_TRUE(Store().IsItemCollect(kScrap));
  EXPECT_EQ(Store().GetItemCount(kScrap, false), 0);
  EXPECT_TRUE(Store().IsExistPlayer(2));
  EXPECT_FALSE(Store().IsExistPlayer(1));
  EXPECT_EQ(Store().GetPlayerNum(), 1);
  unit_status_t status;
  EXPECT_EQ(Store().GetStatus(status, 2).level, 5);
  EXPECT_EQ(status.hp, hp);
  EXPECT_EQ(Store().GetBattleCount(), 4);
  EXPECT_EQ(Store().GetHuntCount(0x101), 7);
  EXPECT_EQ(Store().records().max_enemy_rows, 6);
  EXPECT_EQ(Store().GetLevelCap(), 50);

  // Called while store_ still holds the store, so two things show: the held object is emptied in
  // place, and the next request gets a store without the former payload.
  reset_user_data();  // a new game
  EXPECT_EQ(Store().GetMoney(), 0);  // the detached store was cleared too
  store_ = get_user_data();
  EXPECT_EQ(Store().GetMoney(), 0);
  EXPECT_EQ(Store().GetLevelCap(), 99);
  EXPECT_EQ(Store().records().max_enemy_rows, 3);
  EXPECT_EQ(Store().GetPlayerNum(), 0);
  EXPECT_EQ(Store().GetItemCount(kPotion, false), 0);
}

TEST_F(PartyStore, MoneyCountersAndIndexes) {
  EXPECT_EQ(Store().SetMoney(100000000), 99999999);
  EXPECT_EQ(Store().GetMoney(), 99999999);
  EXPECT_TRUE(Store().IsMoneyOverflow(1));
  Store().SetMoney(3);
  // Only 3 are there to take, so the balance stops at 0 and the answer is -3.
  EXPECT_EQ(Store().AddMoney(-5), -3);
  EXPECT_EQ(Store().GetMoney(), 0);
  EXPECT_EQ(Store().AddMoney(INT32_MAX), 99999999);
  EXPECT_EQ(Store().SetAlmighty(), 1);
  EXPECT_EQ(Store().SetAlmighty(), 2);
  // The counter stops at 2, and a further call answers 2 again.
  EXPECT_EQ(Store().SetAlmighty(), 2);
  EXPECT_EQ(Store().CheckPlayerIndex(6), -1);
  EXPECT_EQ(Store().CheckPlayerIndex(5), 5);
  // Recorded in reverse on purpose: the index follows the ids and not the order of joining, and an
  // index past the last member answers 0.
  Member(2);
  Member(1);
  EXPECT_EQ(Store().GetPlayerID(0), 1u);
  EXPECT_EQ(Store().GetPlayerID(1), 2u);
  EXPECT_EQ(Store().GetPlayerID(2), 0u);
  EXPECT_EQ(Store().GetMaxLevel(), 99);
}

TEST_F(PartyStore, UnknownIdsAnswerZeroFalseOrMinusOne) {
  unit_status_t status;
  Store().GetStatus(status, 0x999);
  EXPECT_EQ(status.race_id, 0u);
  EXPECT_EQ(status.max_hp, 0.0);
  Store().GetStatus(status, 0x101);  // an enemy race is no party race
  EXPECT_EQ(status.race_id, 0u);
  gamedata::item_info_t item;
  Store().GetItemInfo(item, 0x01000099);
  EXPECT_EQ(item.id, 0u);
  EXPECT_EQ(item.name[0], '\0');
  EXPECT_EQ(Store().GetSkillIcon(0x06000010, 1), -1);  // icon 0
  EXPECT_EQ(Store().GetSkillIcon(0x06000099, 1), -1);
  // Id 0 has no room at all, so one piece is too many while none still fits.
  EXPECT_TRUE(Store().IsItemOverflow(0, 1));
  EXPECT_FALSE(Store().IsItemOverflow(0, 0));
  EXPECT_FALSE(Store().SetExistPlayer(0x101, true));
  EXPECT_FALSE(Store().IsExistPlayer(0x999));
  EXPECT_EQ(Store().GetWeapon(0x999), 0u);
  EXPECT_FALSE(Store().SetWeapon(0x999, kSword));
  EXPECT_EQ(Store().GetNextExp(0x999, true), 0);
  EXPECT_EQ(Store().SetPoisonDamage(0x999, 0.5), 0.0);
  EXPECT_FALSE(Store().ApplySkill(1, 0x999, kHeal));
  EXPECT_EQ(Store().SetItemCount(0, 5), 0);
  EXPECT_EQ(Store().AddItemCount(kPotion, 0), 0);
}

TEST_F(PartyStore, UnrecordedPartyRacesAnswerFromTheirDefaults) {
  EXPECT_EQ(Store().GetWeapon(2), kStaff);
  EXPECT_EQ(Store().GetLapis(2, 1), kGuardStone);
  EXPECT_EQ(Store().GetLapis(2, 8), 0u);
  unit_status_t status;
  Store().GetStatus(status, 2);
  EXPECT_EQ(status.level, 1);
  EXPECT_EQ(status.hp, static_cast<std::int32_t>(status.max_hp));
  EXPECT_EQ(status.lapis[0], kPowerStone);
  EXPECT_EQ(Store().GetNextExp(2, false), get_exp_for_level(2));
  // Works out the status as if the weapon were worn. The staff has four holes and the long sword
  // two, so slot 2 reads 0 here.
  Store().GetStatusWithWeapon(status, 2, kLongSword);  // two holes keep the first two defaults
  EXPECT_EQ(status.weapon, kLongSword);
  EXPECT_EQ(status.lapis[1], kGuardStone);
  EXPECT_EQ(status.lapis[2], 0u);
  // Reading defaults must not create records as a side effect.
  EXPECT_TRUE(Store().units().empty());  // nothing was recorded
}

TEST_F(PartyStore, StockCountsStayWithinTheFreeLimit) {
  auto mina = Member(2);  // holds one power stone
  // The limit covers worn and stocked pieces together: with 9 allowed and one worn, 8 are free.
  // Asking for 20 therefore gives 8, the count with worn pieces is 9, and taking 10 away removes
  // only 8.
  EXPECT_EQ(Store().get_item_max_count(kPowerStone), 8);
  EXPECT_EQ(Store().SetItemCount(kPowerStone, 20), 8);
  EXPECT_EQ(Store().GetItemCount(kPowerStone, true), 9);
  EXPECT_EQ(Store().AddItemCount(kPowerStone, -10), -8);
  EXPECT_TRUE(Store().IsItemCollect(kPowerStone));
  EXPECT_EQ(Store().get_item_max_count(0x02000001), 99999999);
  EXPECT_EQ(Store().get_item_max_count(kPotion), 20);
  EXPECT_TRUE(Store().IsItemOverflow(kPotion, 21));
  EXPECT_FALSE(Store().IsItemOverflow(kPotion, 20));
}

TEST_F(PartyStore, ListingsFollowTheTablesFileOrder) {
  Store().AddItemCount(kLongSword, 1);
  Store().AddItemCount(kSword, 2);
  // Listed after the ids that have rows, even behind those of other kinds, as the 0x1D listing
  // shows.
  Store().AddItemCount(0x01000077, 1);  // a weapon id without a row
  Store().AddItemCount(kPotion, 1);
  Store().AddItemCount(kLifeStone, 1);
  std::vector<std::uint32_t> ids;
  EXPECT_EQ(Store().GetItems(ids, 0x1), 3);
  EXPECT_EQ(ids, (std::vector<std::uint32_t>{kSword, kLongSword, 0x01000077}));
  // With the high bit set the listing ignores the stock: the staff appears although none is held,
  // and 0x01000077 drops out because it has no row.
  EXPECT_EQ(Store().GetItems(ids, 0x10000001), 3);
  EXPECT_EQ(ids, (std::vector<std::uint32_t>{kSword, kLongSword, kStaff}));
  Store().GetItems(ids, 0x1D);
  EXPECT_EQ(ids, (std::vector<std::uint32_t>{kSword, kLongSword, kLifeStone, kPotion, 0x01000077}));
  // Held only: a stone with no stock counts while a member wears it.
  auto mina = Member(2);
  Store().GetItems(ids, 0x104);
  EXPECT_EQ(ids, (std::vector<std::uint32_t>{kLifeStone, kPowerStone, kGuardStone}));
  std::vector<const item_row_t*> usable;
  EXPECT_EQ(Store().get_usable_items(usable), 1);
}

TEST_F(PartyStore, EncounterRatioFromFieldBonusEquipment) {
  auto mina = Member(2);  // the staff: encounter -0.5
  EXPECT_DOUBLE_EQ(Store().GetEncountRatio(), 0.5);
  Store().AddItemCount(kQuietStone, 1);
  ASSERT_TRUE(mina->set_lapis(2, kQuietStone));  // +0.3
  EXPECT_DOUBLE_EQ(Store().GetEncountRatio(), 1.0);
  std::pair<double, double> rates{1.0, 1.0};
  Store().sum_party_equip_bonus(rates);
  // The f suffixes matter: 0.1f and 0.1 differ by more than EXPECT_DOUBLE_EQ tolerates.
  EXPECT_DOUBLE_EQ(rates.first, 1.0 + 0.1f + 0.5f);
  EXPECT_DOUBLE_EQ(rates.second, 1.0 + 0.2f + 0.25f);
  mina->set_exist(false);
  EXPECT_DOUBLE_EQ(Store().GetEncountRatio(), 1.0);
}

TEST_F(PartyStore, ClearingPresenceKeepsTheParty) {
  Member(1)->set_level(4);
  Member(2);
  // Takes both members out of the party but leaves their records, so unit 1 still answers level 4
  // and not the default 1.
  clear_players_exist();
  EXPECT_EQ(Store().GetPlayerNum(), 0);
  unit_status_t status;
  EXPECT_EQ(Store().GetStatus(status, 1).level, 4);
}

}  // namespace
