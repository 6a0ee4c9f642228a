// The dungeon and town tables: loading in order with the size check, the reload of the two
// tables the dungeon map reads again, lookups in file order and the alchemy materials.
#include <gtest/gtest.h>

#include "gamedata/dun_tables.h"
#include "gamedata/gamedata_access.h"
#include "gamedata/party_fixture.h"

namespace {

using namespace gamedata;

// The dungeon tables outlive a single test, and LoadDunTables(false) keeps what is loaded, so they
// are emptied on both sides of a test. Without that, a test that puts its own files could go on
// seeing the rows of the one before.
class DunTables : public PartyFixture {
 protected:
  void SetUp() override {
    empty_dun_tables();
    PartyFixture::SetUp();
  }
  void TearDown() override {
    empty_dun_tables();
    PartyFixture::TearDown();
  }
  // Writes the bare records with no header in front, unlike PutTable, so the file's size is
  // exactly rows times sizeof(Row). Row must be a plain struct, since its bytes are copied as they
  // lie in memory.
  template <class Row>
  void PutRows(const std::string& name, const std::vector<Row>& rows) {
    Put("data/" + name + ".dat", std::string(reinterpret_cast<const char*>(rows.data()), rows.size() * sizeof(Row)));
  }
  static dun_feat_row_t Feat(std::int32_t id, const char* name) {
    dun_feat_row_t row{};
    row.id = id;
    // snprintf cuts a long name to fit and still leaves room for the terminator.
    std::snprintf(row.name, sizeof row.name, "%s", name);
    return row;
  }
};

TEST_F(DunTables, TheDemoTablesLoadAndLookUpInFileOrder) {
  ASSERT_TRUE(LoadDunTables(false));
  ASSERT_NE(FindQuest(1), nullptr);
  EXPECT_EQ(FindQuest(1)->map, 1);  // two records with id 1: the first in the file
  EXPECT_STREQ(FindQuest(1)->script, "quest001");
  EXPECT_EQ(FindQuest(2)->money, 0);
  EXPECT_EQ(FindQuest(9), nullptr);
  // The index is the position in the file counted from 0, so 0 is a valid answer and a missing id
  // has to be tested as -1.
  EXPECT_EQ(GetFeatIndex(101), 0);
  EXPECT_EQ(GetFeatIndex(103), 2);
  EXPECT_EQ(GetFeatIndex(104), -1);
  ASSERT_NE(FindDunUnit("guard"), nullptr);
  EXPECT_EQ(FindDunUnit("guard")->speed, 5.0);
  EXPECT_FLOAT_EQ(FindDunUnit("zod")->yaw_offset, 180.0f);
  EXPECT_FLOAT_EQ(FindDunUnit("alto")->yaw_offset, 0.0f);  // the sprite leader faces as drawn
  // Names are compared whole: the beginning of "guard" finds nothing, and a null name is answered
  // with null.
  EXPECT_EQ(FindDunUnit("guar"), nullptr);
  EXPECT_EQ(FindDunUnit(nullptr), nullptr);
  EXPECT_EQ(FindTrade(0x05000002)->price, 2);
  EXPECT_EQ(FindAlchemy(0x05000001)->materials[0].count, 2);
  EXPECT_EQ(FindAlchemy(0x05000003), nullptr);
  // Tests both edges of the range: 0x20000079 and 0x20000082 are inside, their outer neighbours
  // are not.
  for (auto [id, special] : {std::pair{0x20000078u, false}, {0x20000079u, true}, {0x20000082u, true}, {0x20000083u, false}})
    EXPECT_EQ(IsSpecialObjectId(id), special) << std::hex << id;
}

TEST_F(DunTables, AWrongSizeOrAMissingFileStopsTheLoadThere) {
  Put("data/dunTrade.dat", std::string(20, '\0'));
  EXPECT_FALSE(LoadDunTables(false));
  EXPECT_NE(LogText().find("dunTrade size error. \""), std::string::npos) << LogText();
  EXPECT_NE(LogText().find("dunTrade.dat\": 20 bytes are not whole records of "), std::string::npos) << LogText();
  EXPECT_NE(FindQuest(1), nullptr);  // the four before it stay loaded
  EXPECT_NE(FindAlchemy(0x05000001), nullptr);
  EXPECT_EQ(FindTrade(0x05000002), nullptr);

  // Needed before the second half, because tables still in memory would be kept and the missing
  // file would not be noticed.
  empty_dun_tables();
  std::filesystem::remove(std::filesystem::path(Game()) / "data" / "dunUnit.dat");
  EXPECT_FALSE(LoadDunTables(false));
  // Feats found and quests absent show the order: feats come before units, and quests after them.
  // The bad dunTrade file is still there but is not reached.
  EXPECT_NE(FindFeat(101), nullptr);
  EXPECT_EQ(FindQuest(1), nullptr);  // not tried after the missing table
}

TEST_F(DunTables, AReloadReadsFeatsAndUnitsAgainOnly) {
  ASSERT_TRUE(LoadDunTables(false));
  PutRows<dun_feat_row_t>("dunFeat", {Feat(7, "new")});
  // Empties the quest file on disk as a trap: if the reload read quests too, FindQuest(1) at the
  // end would find nothing.
  Put("data/dunQuest.dat", "");
  EXPECT_TRUE(LoadDunTables(false));
  EXPECT_NE(FindFeat(101), nullptr);  // loaded tables are kept
  EXPECT_TRUE(LoadDunTables(true));
  EXPECT_EQ(FindFeat(101), nullptr);
  EXPECT_STREQ(FindFeat(7)->name, "new");
  EXPECT_NE(FindQuest(1), nullptr);  // quests untouched
}

TEST_F(DunTables, AlchemyMaterialsWithAndWithoutTheOwnersWeapon) {
  ASSERT_TRUE(LoadDunTables(false));
  constexpr std::int32_t kPotionRecipe = 0x05000001, kSwordRecipe = 0x01000002;
  EXPECT_FALSE(HasAlchemyMaterials(kPotionRecipe, false));
  // The recipe asks for 2 scrap, so this is exactly enough and consuming it leaves 0.
  Store().SetItemCount(kScrap, 2);
  EXPECT_TRUE(HasAlchemyMaterials(kPotionRecipe, false));
  ConsumeAlchemyMaterials(kPotionRecipe);
  EXPECT_EQ(GetItemCount(kScrap), 0);

  // The staff's owner wears it: with upgrade it counts as held; the others must be in stock.
  Member(2);
  // One staff is put in stock for SetWeapon to take; setting the stock to 0 afterwards makes the
  // worn staff the only one there is.
  Store().SetItemCount(kStaff, 1);
  ASSERT_TRUE(Store().SetWeapon(2, kStaff));
  Store().SetItemCount(kStaff, 0);  // worn, none in stock
  ASSERT_EQ(GetWeaponOwner(kStaff), 2u);
  Store().SetItemCount(kLifeStone, 1);
  Store().SetItemCount(kScrap, 2);
  // One scrap short of the 3 required: counting the worn staff does not excuse the other
  // materials.
  EXPECT_FALSE(HasAlchemyMaterials(kSwordRecipe, true));
  Store().SetItemCount(kScrap, 3);
  EXPECT_TRUE(HasAlchemyMaterials(kSwordRecipe, true));
  // Same stock, but without upgrade the worn staff does not count and the recipe fails.
  EXPECT_FALSE(HasAlchemyMaterials(kSwordRecipe, false));
  ConsumeAlchemyMaterials(kSwordRecipe);
  EXPECT_EQ(GetItemCount(kScrap), 0);
  EXPECT_EQ(GetItemCount(kLifeStone), 0);
}

TEST_F(DunTables, AMaterialNamedTwiceIsNeededForBothPairsAndNoPairHandsPiecesOut) {
  dun_alchemy_row_t twice{};
  twice.id = static_cast<std::int32_t>(kPotion);
  twice.price = 10;
  twice.materials[0] = {static_cast<std::int32_t>(kScrap), 2};
  twice.materials[1] = {static_cast<std::int32_t>(kScrap), 3};
  twice.materials[2] = {static_cast<std::int32_t>(kAntidote), -4};  // needs nothing
  PutRows("dunAlchemy", std::vector<dun_alchemy_row_t>{twice});
  ASSERT_TRUE(LoadDunTables(false));
  // 4 pieces would satisfy either pair alone (2 or 3) but not their sum of 5, so a check that
  // looks at the pairs one by one would wrongly pass.
  Store().SetItemCount(kScrap, 4);
  EXPECT_FALSE(HasAlchemyMaterials(twice.id, false));  // 2 + 3 wanted
  EXPECT_FALSE(HasAlchemyMaterials(twice.id, true));
  Store().SetItemCount(kScrap, 5);
  EXPECT_TRUE(HasAlchemyMaterials(twice.id, false));
  ConsumeAlchemyMaterials(twice.id);
  EXPECT_EQ(GetItemCount(kScrap), 0);
  // Taking away -4 pieces would add 4 to the stock; 0 shows that the negative pair is skipped.
  EXPECT_EQ(GetItemCount(kAntidote), 0);
}

}  // namespace
