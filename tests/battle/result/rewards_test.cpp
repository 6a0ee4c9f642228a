// The settlement of a battle: once only, records and write-back, experience and money
// shares, seeded drops from the decks, the order of the dropped items and the special
// item's hook.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <algorithm>
#include <memory>

#include "battle/result/rewards.h"
#include "gamedata/game_tables_fixture.h"
#include "gamedata/unit_data.h"
#include "gamedata/user_data_store.h"

namespace {

using namespace velmora;
using namespace velmora::battle;

constexpr std::int32_t kWolf = 0x02000001, kHero = 0x01000001, kMage = 0x01000002, kSage = 0x01000003;
constexpr std::int32_t kSword = 0x01000010, kGem = 0x03000010, kHerb = 0x04000010, kBone = 0x04000011,
                       kFang = 0x04000012;

// Gives each test small staged tables, a fresh party and its own Lua state, since a settlement
// reads the tables, changes the party and asks script hooks.
class RewardsTest : public GameTablesFixture {
 protected:
  void SetUp() override {
    GameTablesFixture::SetUp();
    race_row_t wolf{};
    wolf.id = kWolf;
    // Rates are in ten-millionths: 9950000 / 10000000 = 0.995. The number before the rate is the
    // count.
    wolf.drops[0] = {kFang, 2, 9950000};  // 0.995: no roll
    wolf.drops[1] = {kBone, 3, 5000};     // 0.0005: the deck of threshold 1
    std::vector<race_row_t> races{wolf};
    for (std::int32_t id : {kHero, kMage, kSage}) {
      race_row_t r{};
      r.id = id;
      r.flags = 1;
      r.base_level = 1;
      r.base[0] = 10;
      r.mul[0] = 1;
      r.mul[1] = 1;
      races.push_back(r);
    }
    std::sort(races.begin(), races.end(), [](const race_row_t& a, const race_row_t& b) { return a.id < b.id; });
    PutTable("btRace", races);
    std::vector<exp_row_t> exp;
    // A row holds the level, the total experience it needs, then the experience and the money one
    // enemy of that level gives. Level 2 needs 10 and level 3 needs 20; an enemy of level 5 gives
    // 20 experience, the others 1.
    for (int level = 1; level <= 99; ++level) exp.push_back({level, (level - 1) * 10, level == 5 ? 20.0 : 1.0, 10.0});
    PutTable("btExp", exp);
    weapon_row_t sword{};
    sword.head.id = kSword;
    sword.head.stock_limit = 99;
    PutTable("btWeapon", std::vector<weapon_row_t>{sword});
    lapis_row_t gem{};
    gem.head.id = kGem;
    gem.head.stock_limit = 99;
    PutTable("btLapis", std::vector<lapis_row_t>{gem});
    std::vector<item_row_t> items;
    for (std::int32_t id : {kHerb, kBone, kFang, kSpecialItem}) {
      item_row_t row{};
      row.id = id;
      row.stock_limit = 99;
      items.push_back(row);
    }
    PutTable("btItem", items);
    reset_user_data();
    party_ = get_user_data();
    L_ = luaL_newstate();
    luaL_openlibs(L_);
  }
  void TearDown() override {
    lua_close(L_);
    party_.reset();
    reset_user_data();
    // ExperienceAndMoneyShares lowers the cap to 30; without this line later tests would run under
    // it.
    set_level_cap(99);
    GameTablesFixture::TearDown();
  }

  // The input holds a bare pointer to the party and a callback that captures the fixture, so it
  // must not outlive the test.
  settle_input_t Input(std::int32_t outcome) {
    settle_input_t input;
    input.outcome = outcome;
    input.party = party_.get();
    input.write_back = [this] { ++write_backs_; };
    input.script = L_;
    return input;
  }
  void Hook(const char* body) { ASSERT_EQ(luaL_dostring(L_, body), 0); }

  std::shared_ptr<user_data_t> party_;
  lua_State* L_ = nullptr;
  int write_backs_ = 0;
};

TEST_F(RewardsTest, SettlesOnceWithRecordsAndWriteBack) {
  struct case_t {
    std::int32_t outcome;
    int win, lose, escape;
    bool result;
  };
  // Outcome 1 is a win, -1 a defeat and 0 an escape; -3 raises none of the counts, yet it is
  // written back once like the rest. Only the win returns a result.
  for (const case_t& c : {case_t{-1, 0, 1, 0, false}, case_t{0, 0, 0, 1, false}, case_t{1, 1, 0, 0, true},
                          case_t{-3, 0, 0, 0, false}}) {
    SCOPED_TRACE(c.outcome);
    party_->records() = battle_records_t{};
    write_backs_ = 0;
    reward_tallies_t tallies;
    tallies.results_pending = true;
    EXPECT_EQ(settle_rewards(tallies, Input(c.outcome)) != nullptr, c.result);
    EXPECT_EQ(party_->GetWinCount(), c.win);
    EXPECT_EQ(party_->GetLoseCount(), c.lose);
    EXPECT_EQ(party_->GetEscapeCount(), c.escape);
    EXPECT_EQ(write_backs_, 1);
    EXPECT_EQ(settle_rewards(tallies, Input(c.outcome)), nullptr);  // the second time changes nothing
    EXPECT_EQ(party_->GetWinCount() + party_->GetLoseCount() + party_->GetEscapeCount(), c.win + c.lose + c.escape);
    EXPECT_EQ(write_backs_, 1);
  }
}

// Two level-5 enemies, one with half rewards: 1.5 × the row's 20 experience and 10 money;
// the experience is shared by the members below the level cap.
TEST_F(RewardsTest, ExperienceAndMoneyShares) {
  party_->SetExistPlayer(kHero, true);
  party_->SetExistPlayer(kMage, true);
  party_->SetExistPlayer(kSage, true);
  party_->find_player(kSage)->set_level(30);
  set_level_cap(30);  // the sage is at the cap: no share, and no smaller shares for the others
  reward_tallies_t tallies;
  tallies.results_pending = true;
  const race_row_t& wolf = *find_race_row(kWolf);
  // The last argument halves the reward but not the hunt: the two defeats weigh 1 + 0.5 = 1.5,
  // while the hunt count rises by 2.
  record_defeat(tallies, party_.get(), wolf, 5, false);
  record_defeat(tallies, party_.get(), wolf, 5, true);
  EXPECT_EQ(party_->GetHuntCount(kWolf), 2);
  party_->AddMoney(100);
  const std::unique_ptr<result_t> result = settle_rewards(tallies, Input(1));
  ASSERT_TRUE(result);
  EXPECT_EQ(result->money_gained, 15);
  EXPECT_EQ(result->money_before, 100);
  EXPECT_EQ(result->money_after, 115);
  ASSERT_EQ(result->growth.size(), 2u);
  EXPECT_EQ(result->growth.at(kHero).exp, 15);  // 30 / 2
  EXPECT_EQ(result->growth.at(kHero).level_before, 1);
  // 15 is past the 10 that level 2 needs and short of the 20 for level 3.
  EXPECT_EQ(result->growth.at(kHero).level_after, 2);
  EXPECT_EQ(result->growth.count(kSage), 0u);

  // A sum of 0.3 still gives each recipient 1.
  reward_tallies_t small;
  small.results_pending = true;
  // One defeat at level 7 with a reward weight of 0.3: 0.3 × 1 = 0.3 experience and 0.3 × 10 = 3
  // money.
  small.defeats_by_level[7][0.3f] = 1;
  const std::unique_ptr<result_t> little = settle_rewards(small, Input(1));
  ASSERT_TRUE(little);
  EXPECT_EQ(little->growth.at(kHero).exp, 1);
  EXPECT_EQ(little->growth.at(kMage).exp, 1);
  // The mage already has 15 from the first settlement; 16 is still under the 20 for level 3.
  EXPECT_EQ(little->growth.at(kMage).level_before, little->growth.at(kMage).level_after);
  EXPECT_EQ(little->money_gained, 3);
}

// A deck is drawn without putting anything back, so 1000 draws hit the threshold exactly and not
// just on average, whatever the seed. At 37 that is 37 hits, and at 1000 every draw hits.
TEST_F(RewardsTest, DecksHoldExactlyTheirThresholdInEveryThousand) {
  drop_engine().seed(3);
  for (std::int32_t threshold : {1, 37, 500, 1000}) {
    // A deck left partly used by an earlier test would make the 1000 draws straddle two decks, and
    // the count could differ.
    drop_decks().erase(threshold);
    int hits = 0;
    for (int i = 0; i < 1000; ++i) hits += draw_from_deck(threshold) ? 1 : 0;
    EXPECT_EQ(hits, threshold);
    EXPECT_TRUE(drop_decks()[threshold].empty());
  }
}

// Seeded drops: 0.995 drops its whole count without a draw; 0.0005 draws from the deck of
// threshold 1; the found items come first, each table by descending order value.
TEST_F(RewardsTest, DropsFromRacesExtrasAndTheirOrder) {
  drop_engine().seed(9);
  drop_decks().clear();
  reward_tallies_t tallies;
  tallies.results_pending = true;
  record_defeat(tallies, party_.get(), *find_race_row(kWolf), 1, false);
  // The keys are the item and the rate, the value is the count. A rate of 1 gives the whole count,
  // so the gem comes as one entry of 2.
  tallies.extra_drops[kSword][1.0f] = 1;
  tallies.extra_drops[kGem][1.0f] = 2;
  tallies.extra_drops[kHerb][1.0f] = 1;
  tallies.extra_drops[0x04999999][1.0f] = 1;  // in no table: nothing
  tallies.extra_drops[kBone][0.0f] = 5;         // never
  const std::unique_ptr<result_t> result = settle_rewards(tallies, Input(1));
  ASSERT_TRUE(result);
  // A new deck holds 1000 draws, and 1000 - 3 = 997 shows that the sure drops and the bone's five
  // tries at rate 0 took none from this one.
  EXPECT_EQ(drop_decks()[1].size(), 997u);  // three tries of the bone at threshold 1
  EXPECT_EQ(party_->GetItemCount(kFang, true), 2);
  std::vector<std::int32_t> ids;
  for (const dropped_item_t& d : result->drops) ids.push_back(d.item);
  // Fang, herb, gem and sword are certain, but the bone depends on the draws. It would stand
  // between the fang and the herb, so the later places are counted from the end.
  ASSERT_GE(ids.size(), 4u);
  EXPECT_EQ(ids.back(), kSword);
  EXPECT_EQ(ids[ids.size() - 2], kGem);
  EXPECT_EQ(result->drops[ids.size() - 2].count, 2);
  EXPECT_EQ(ids[0], kFang);  // the item with the greatest order value first
  EXPECT_EQ(ids[ids.size() - 3], kHerb);
}

TEST_F(RewardsTest, SpecialItemHook) {
  struct case_t {
    const char* hook;
    bool drops;
  };
  // Lua itself counts 0 as true, yet a returned 0 gives no item. A hook that fails or is missing
  // gives nothing either, whereas the same trouble in btl_escape lets the party go.
  for (const case_t& c : {case_t{"function btl_lapis_spall() return 100 end", true},
                          case_t{"function btl_lapis_spall() return true end", true},
                          case_t{"function btl_lapis_spall() return 0 end", false},
                          case_t{"function btl_lapis_spall() return false end", false},
                          case_t{"function btl_lapis_spall() error('broken') end", false},
                          case_t{"btl_lapis_spall = nil", false}}) {
    SCOPED_TRACE(c.hook);
    Hook(c.hook);
    // The party keeps its items from case to case, so an item won earlier would be counted again.
    party_->SetItemCount(kSpecialItem, 0);
    reward_tallies_t tallies;
    tallies.results_pending = true;
    const int top = lua_gettop(L_);
    ASSERT_TRUE(settle_rewards(tallies, Input(1)));
    EXPECT_EQ(lua_gettop(L_), top);
    EXPECT_EQ(party_->GetItemCount(kSpecialItem, true), c.drops ? 1 : 0);
  }
  // The hook gets the battle's five figures.
  Hook("function btl_lapis_spall(g, p, e, pc, ec) seen = {g, p, e, pc, ec} return 0 end");
  reward_tallies_t tallies;
  tallies.results_pending = true;
  settle_input_t input = Input(1);
  input.figures = {12, 3, 4, 2, 5};
  settle_rewards(tallies, input);
  // Each figure has its own decimal place, so swapped arguments would change the sum: 120000 +
  // 3000 + 400 + 20 + 5 = 123425.
  ASSERT_EQ(luaL_dostring(L_, "return seen[1] * 10000 + seen[2] * 1000 + seen[3] * 100 + seen[4] * 10 + seen[5]"), 0);
  EXPECT_EQ(lua_tointeger(L_, -1), 12 * 10000 + 3 * 1000 + 4 * 100 + 2 * 10 + 5);
}

}  // namespace
