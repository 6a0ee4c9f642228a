// The enemy's phases on a test battle: who acts and when (activity), the charge in the
// middle think, the refills and the command order, and the reinforcement call's spacing.
#include <gtest/gtest.h>

#include "../phase/phase_test_battle.h"
#include "battle/phase/later_phases.h"
#include "battle/shown_ids.h"
#include "enemy_think_fixture.h"

namespace {

using namespace velmora;
using namespace velmora::battle;
using namespace velmora::battle::testing;

constexpr std::int32_t kRace = 0x02000001, kCaller = 0x02000002, kPartyRace = 0x01000001;
constexpr std::int32_t kBite = 0x06000001, kGather = 0x06000002, kCall = 0x06000003, kSummon = 0x06000004;

class EnemyPhasesTest : public EnemyThinkFixture {
 protected:
  void SetUp() override {
    EnemyThinkFixture::SetUp();
    skill_row_t bite = Skill(kBite);
    bite.activity = 4;
    skill_row_t call = Skill(kCall, kSkillCall | kSkillSelf);
    call.chain = kSummon;
    skill_row_t summon = Skill(kSummon, 0, 420);
    summon.param2 = 5;
    PutTable("btSkill", std::vector<skill_row_t>{bite, Skill(kGather, kSkillCharge | kSkillPositive), call, summon});
    race_row_t race{}, caller{}, party{};
    race.id = kRace;
    race.activity = 3;
    caller.id = kCaller;
    caller.activity = 2;
    party.id = kPartyRace;
    party.flags = 1;
    PutTable("btRace", std::vector<race_row_t>{party, race, caller});
    binary_value::writer_t w;
    {
      binary_value::writer_t list = w.begin_member_object("33554433");
      list.write_string("100663297");
      list.write_float(1.0f);
      list.write_string("100663298");
      list.write_float(1.0f);
    }
    {
      binary_value::writer_t list = w.begin_member_object("33554434");
      list.write_string("100663299");
      list.write_float(-1.0f);
    }
    PutEnemyTable(w);
    load_btSkill();
    load_btRace();
    battle().grid_manager.extent[2] = {1, 0, 4, 2};
    battle().grid_manager.extent[1] = {-2, 0, -1, 2};
    battle().grid_manager.near_depth = 3;
    member_ = holder_.add_unit(1, {-1, 0, -1, 0}, 50);
    member_->race_id = kPartyRace;
  }
  void TearDown() override {
    battle().unit_list = unit_manager_t{};
    EnemyThinkFixture::TearDown();
  }
  test_battle_t& battle() { return *holder_.battle; }
  std::shared_ptr<test_enemy_t> AddEnemy(std::int32_t race, box_t box, std::int32_t activity) {
    auto unit = std::make_shared<test_enemy_t>(holder_.battle);
    unit->group = 2;
    unit->race_id = race;
    unit->cell_box = box;
    unit->points[0] = unit->max_points[0] = 40;
    unit->activity = activity;
    battle().unit_list.add(unit);
    return unit;
  }
  advancer::advance_context_t Clock() const {
    advancer::advance_context_t context;
    context.flags = advancer::advance_context_t::kClockRuns;
    return context;
  }

  battle_holder_t holder_;
  std::shared_ptr<unit_t> member_;
};

// Activity 2: not an actor; 1: charges in the middle think (once); 0: acts, and the acting
// unit's skill activity (or its race's) refills it.
TEST_F(EnemyPhasesTest, ActivityDecidesWhoChargesAndWhoActs) {
  auto wolf = AddEnemy(kRace, {1, 0, 1, 0}, 2);
  auto command = std::make_shared<en_command_phase_t>(battle());
  command->begin(Clock());
  EXPECT_EQ(wolf->activity, 2);
  EXPECT_EQ(wolf->list_index, 0);

  wolf->activity = 1;
  auto think = std::make_shared<middle_think_phase_t>(battle(), 2);
  ASSERT_TRUE(think->can_begin(Clock()));
  think->begin(Clock());
  EXPECT_DOUBLE_EQ(think->wait_timer, 1.5);
  ASSERT_FALSE(battle().calls.empty());
  EXPECT_EQ(battle().calls.back(), "frame 1 kind 2");
  holder_.frame(0.1);  // the charge callback runs as the unit's job
  EXPECT_EQ(wolf->charge_state, 1);
  EXPECT_EQ(wolf->charge_sign(), 1);
  EXPECT_EQ(battle().log_lines.line_list.size(), 1u);

  auto again = std::make_shared<middle_think_phase_t>(battle(), 2);
  again->begin(Clock());
  EXPECT_DOUBLE_EQ(again->wait_timer, 0.0);  // already charged: not asked again
  holder_.frame(0.1);
  EXPECT_EQ(battle().log_lines.line_list.size(), 1u);

  wolf->activity = 0;
  shown_ids().insert(7);
  auto act = std::make_shared<en_command_phase_t>(battle());
  act->begin(Clock());
  EXPECT_TRUE(shown_ids().empty());
  EXPECT_EQ(wolf->list_index, 1);
  EXPECT_EQ(wolf->activity, 3);  // the charged skill has no activity of its own: the race's
  EXPECT_FALSE(wolf->conditions.has(kConditionCharge));
  EXPECT_EQ(act->result(), 0);
}

TEST_F(EnemyPhasesTest, RefillsAndTheOrderOfActing) {
  auto front = AddEnemy(kCaller, {1, 1, 1, 1}, 0);
  auto back = AddEnemy(kCaller, {3, 1, 3, 1}, 0);
  auto far = AddEnemy(kRace, {4, 2, 4, 2}, 0);  // beyond the near depth: waits
  auto command = std::make_shared<en_command_phase_t>(battle());
  command->begin(Clock());
  EXPECT_EQ(command->result(), kCaller);
  EXPECT_EQ(front->activity, 2);  // the default attack has no activity of its own: the race's refill
  EXPECT_EQ(far->activity, 3);    // waiting units are refilled from their race
  EXPECT_EQ(far->list_index, 0);
  (void)back;
}

// The phase's result is the race of the last caller to act: front first, so the rear unit
// acts last unless only marked enemies count and the marked one goes first.
TEST_F(EnemyPhasesTest, MarkedEnemiesActFirstWhenOnlyTheyCount) {
  auto rear = AddEnemy(kCaller, {1, 1, 1, 1}, 0);
  auto front = AddEnemy(kRace, {2, 1, 2, 1}, 0);
  front->call_flag = 1;  // treated as a caller for the order test
  auto order = [&] {
    rear->activity = front->activity = 0;
    auto command = std::make_shared<en_command_phase_t>(battle());
    command->begin(Clock());
    return command->result();
  };
  EXPECT_EQ(order(), kCaller);
  battle().marked_only = true;
  rear->extra_flag = true;
  EXPECT_EQ(order(), kRace);
}

TEST_F(EnemyPhasesTest, ReinforcementsAreCalledAtMostEveryOtherEnemyTurn) {
  auto caller = AddEnemy(kCaller, {1, 1, 1, 1}, 0);
  auto post = [&](int turn, int result) {
    battle().phase_counters[1] = turn;
    auto phase = std::make_shared<en_post_command_phase_t>(battle(), result);
    phase->begin(Clock());
    return battle().phase_counters[2];
  };
  EXPECT_EQ(post(3, 0), INT32_MIN);       // no caller acted
  EXPECT_EQ(post(3, kCaller), 3);         // the first call is always allowed
  EXPECT_EQ(post(4, kCaller), 3);         // too soon
  EXPECT_EQ(post(5, kCaller), 5);
  battle().result = 1;                    // a decided battle calls nobody
  EXPECT_EQ(post(9, kCaller), 5);
}

TEST_F(EnemyPhasesTest, NothingActsWithoutActors) {
  auto command = std::make_shared<en_command_phase_t>(battle());
  command->begin(Clock());
  EXPECT_EQ(command->result(), 0);
  auto think = std::make_shared<middle_think_phase_t>(battle(), 2);
  think->begin(Clock());
  EXPECT_DOUBLE_EQ(think->wait_timer, 0.0);
}

}  // namespace
