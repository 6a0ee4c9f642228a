// The game-data access functions: the forwards with their fixed arguments and the functions
// that combine several party-record operations.
#include <gtest/gtest.h>

#include "gamedata/gamedata_access.h"
#include "gamedata/party_fixture.h"

namespace {

using namespace velmora;
using GameDataAccess = PartyFixture;

TEST_F(GameDataAccess, UsingAnItemIsReportedOnlyWhenSomebodysHpOrMpRose) {
  auto alto = Member(1);
  Store().SetItemCount(kPotion, 3);
  alto->set_hp_mp(alto->max_hp_mp().hp, alto->max_hp_mp().mp);
  EXPECT_FALSE(gamedata::ApplyItem(1, kPotion));  // full: applied, nothing visible changed
  // Leaves room below the maximum, so the same potion that changed nothing above now raises the HP
  // and is reported.
  alto->set_hp(1.0f);
  EXPECT_TRUE(gamedata::ApplyItem(1, kPotion));
  EXPECT_GT(alto->hp(), 1.0f);
  EXPECT_FALSE(gamedata::ApplyItem(1, 0x05FFFFFF));  // no such item
  Store().SetExistPlayer(1, false);
  EXPECT_FALSE(gamedata::ApplyItem(1, kPotion));  // nobody present
}

TEST_F(GameDataAccess, ForwardsAndCombinedAnswers) {
  auto alto = Member(1);
  Store().SetItemCount(kLongSword, 1);
  ASSERT_TRUE(gamedata::SetWeapon(1, kLongSword));
  EXPECT_EQ(gamedata::GetItemCount(kLongSword), 0);  // worn, none in stock
  // Player 0 stands for no particular member here: the sword worn by player 1 is still counted.
  EXPECT_EQ(gamedata::GetEquipCount(0, kLongSword), 1);
  EXPECT_EQ(gamedata::AddMoney(50), 50);
  EXPECT_EQ(gamedata::GetMoney(), 50);
  // The forward takes the player alone and fixes the store's second argument to true.
  EXPECT_EQ(gamedata::GetNextExp(1), Store().GetNextExp(1, true));

  EXPECT_FALSE(gamedata::IsAnyPlayerPoisoned());
  const float hp = alto->hp();
  // With nobody poisoned the answer is 0 and the HP stay as they were, even at a factor of 0.5.
  EXPECT_EQ(gamedata::ApplyPoisonDamage(0.5), 0.0);
  EXPECT_EQ(alto->hp(), hp);
  alto->administer_poison();
  EXPECT_TRUE(gamedata::IsAnyPlayerPoisoned());
  EXPECT_GT(gamedata::ApplyPoisonDamage(0.1), 0.0);
  gamedata::ResetStatus();
  EXPECT_FALSE(gamedata::IsAnyPlayerPoisoned());

  // Filled beforehand so that the empty result shows the list being replaced, not appended to.
  std::vector<std::uint32_t> ids{1, 2, 3};
  EXPECT_EQ(gamedata::GetEquipableItems(ids, 0, 0x7F000001), 0);  // nobody: nothing fits
  EXPECT_TRUE(ids.empty());
  Store().SetItemCount(kSword, 1);
  Store().SetItemCount(kStaff, 1);
  const std::int32_t all = gamedata::GetItems(ids, 0);
  // Reuses ids, so the loop below walks the equipable items and not the full list from GetItems;
  // all was saved from the first call for the comparison.
  const std::int32_t fits = gamedata::GetEquipableItems(ids, 0, 1);
  EXPECT_LE(fits, all);
  for (std::uint32_t id : ids) EXPECT_TRUE(Store().CanEquipItem(1, id)) << std::hex << id;

  std::vector<std::int32_t> skills, usable;
  gamedata::GetMasterSkill(skills, 0, 1);
  gamedata::GetUsableMasterSkills(usable, 0, 1);
  EXPECT_LE(usable.size(), skills.size());
  // The usable skills are those with bit 2 (value 4) set in their flags.
  for (std::int32_t skill : usable) {
    gamedata::skill_info_t info{};
    EXPECT_NE(gamedata::GetSkillInfo(info, skill).flags & 4u, 0u);
  }
}

}  // namespace
