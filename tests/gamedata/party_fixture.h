// The demo's tables and a party record store that starts empty and is reset afterwards.
#pragma once

#include "gamedata/game_tables_fixture.h"
#include "gamedata/user_data_store.h"

// Gives each test an empty party store on the demo's tables. The store's state is cleared before
// the tables are put in place, and store_ is fetched only once they are; without the demo content
// the test is skipped and store_ stays null.
class PartyFixture : public GameTablesFixture {
 protected:
  static constexpr std::uint32_t kSword = 0x01000001, kLongSword = 0x01000002, kStaff = 0x01000003;
  static constexpr std::uint32_t kLifeStone = 0x03000001, kPowerStone = 0x03000002, kGuardStone = 0x03000003,
                                 kQuietStone = 0x03000004, kHealStone = 0x03000005;
  static constexpr std::uint32_t kScrap = 0x04000001, kPotion = 0x05000001, kAntidote = 0x05000002;
  static constexpr std::int32_t kHeal = 0x06000002, kFire = 0x06000003, kCure = 0x06000004;

  void SetUp() override {
    GameTablesFixture::SetUp();
    velmora::reset_user_data();
    if (!PutDemoTables()) GTEST_SKIP() << "the demo content is not staged";
    store_ = velmora::get_user_data();
  }
  void TearDown() override {
    // Letting go of the last reference leaves a pending payload behind, so the reset has to come
    // after it.
    store_.reset();
    velmora::reset_user_data();
    GameTablesFixture::TearDown();
  }

  velmora::user_data_t& Store() { return *store_; }
  std::shared_ptr<velmora::unit_data_t> Member(std::uint32_t unit) {
    store_->SetExistPlayer(unit, true);
    return store_->find_player(unit);
  }

  std::shared_ptr<velmora::user_data_t> store_;
};
