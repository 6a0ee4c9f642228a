// How the enemy aims: the target rules by flags and area with seeded engines, the shared
// history of opponent choices, confusion, the default action, and the call limits.
#include <map>

#include "enemy_think_fixture.h"

namespace {

using namespace velmora;
using namespace velmora::battle;
using namespace velmora::battle::testing;

constexpr std::int32_t kRace = 0x02000001, kPartyRace = 0x01000001, kHeavyRace = 0x01000002;
constexpr AREA_ID kPair = 0x11000004;  // the origin and the row below it

class TargetRulesTest : public EnemyThinkFixture {
 protected:
  void SetUp() override {
    EnemyThinkFixture::SetUp();
    area_table_t areas;
    areas[kPair].offsets = {{0, 0}, {0, 1}};
    areas[area_line].offsets = {{0, 0}, {1, 0}, {2, 0}};
    // Side 1 is the party in columns -3 to -1 and side 2 the enemies in columns 1 to 3, both with
    // rows 0 to 2. The expected cells below depend on this, such as (-2, 1) for the middle of the
    // party side.
    grid_ = raw_grid_manager_t(areas, 2);
    grid_.extent[1] = {-3, 0, -1, 2};
    grid_.extent[2] = {1, 0, 3, 2};
    race_row_t party{}, heavy{};
    party.id = kPartyRace;
    party.flags = 1;
    heavy.id = kHeavyRace;
    heavy.flags = 1;
    heavy.target_weight = 4;
    PutTable("btRace", std::vector<race_row_t>{party, heavy});
    load_btRace();
  }

  // One choice of `row` against `targets` by `enemy`; the aimed cell.
  grid_t Aim(test_enemy_t& enemy, const skill_row_t& row, const unit_list_t& targets) {
    action_list_t actions;
    EXPECT_TRUE(enemy.choose_targets(actions, row, targets, Context()));
    EXPECT_EQ(actions.size(), 1u);
    // The EXPECT above does not stop the test, so an empty list must not be indexed; the returned
    // cell lies off the grid and makes the caller's comparison fail as well.
    if (actions.empty()) return {INT32_MIN, INT32_MIN};
    EXPECT_EQ(actions[0].skill.area, row.area);
    EXPECT_FALSE(actions[0].automatic);
    return actions[0].target.cell;
  }
  // Gives the history in its own order as plain pointers for comparing. A unit that is already
  // gone would appear as a null entry.
  std::vector<unit_t*> Recent() const {
    std::vector<unit_t*> list;
    for (const auto& weak : target_history().recent) list.push_back(weak.lock().get());
    return list;
  }
};

TEST_F(TargetRulesTest, AimsByFlagsAndArea) {
  auto big = Enemy(kRace, {1, 0, 3, 2});
  auto upper = Enemy(kRace, {1, 1, 1, 1});
  auto lower = Enemy(kRace, {1, 2, 1, 2});
  auto a = Member(kPartyRace, {-1, 0, -1, 0});
  auto b = Member(kPartyRace, {-2, 2, -2, 2});
  // Stands on the party side only to show that the whole-side case leaves the fallen out of the
  // history.
  auto fallen = Member(kPartyRace, {-3, 1, -3, 1}, 0);
  struct case_t {
    const char* name;
    skill_row_t row;
    unit_list_t targets;
    std::vector<grid_t> allowed;   // the aim is one of these
    std::vector<unit_t*> recent;   // the history afterwards (when checked)
    bool check_recent;
  };
  // The self case aims at (2, 1), the middle of the 3 by 3 box. With the pair area, (1, 1) covers
  // rows 1 and 2 and so both allies, while from (1, 2) the second cell would fall off the side.
  // The whole-side case is given only a as target, yet aims at the side's middle and records both
  // living members.
  const std::vector<case_t> cases = {
      {"self", Skill(0x06000001, kSkillSelf), {a}, {{2, 1}}, {}, false},
      {"one ally", Skill(0x06000001, kSkillAllies), {upper, lower}, {{1, 1}, {1, 2}}, {}, false},
      {"allies under an area", Skill(0x06000001, kSkillAllies, 0, kPair), {upper, lower}, {{1, 1}}, {}, false},
      {"whole party side", Skill(0x06000001, 0, 0, area_choice), {a}, {{-2, 1}}, {a.get(), b.get()}, true},
      {"single target", Skill(0x06000001), {b}, {{-2, 2}}, {b.get()}, true},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    // The history outlives a single choice, so without this a case would see, and be steered by,
    // the units chosen in the one before.
    clear_target_history();
    const grid_t aim = Aim(*big, c.row, c.targets);
    EXPECT_NE(std::find(c.allowed.begin(), c.allowed.end(), aim), c.allowed.end()) << aim.x << "," << aim.y;
    if (c.check_recent) { EXPECT_EQ(Recent(), c.recent); }
  }
  // With no targets the choice must report failure and leave the caller's list untouched.
  action_list_t nothing;
  EXPECT_FALSE(big->choose_targets(nothing, Skill(0x06000001), {}, Context()));
  EXPECT_TRUE(nothing.empty());
  (void)fallen;
}

TEST_F(TargetRulesTest, LineAimsAtACellWhoseLineHoldsTheChosenUnit) {
  auto enemy = Enemy(kRace, {1, 0, 1, 0});
  auto a = Member(kPartyRace, {-1, 0, -1, 0});
  auto b = Member(kPartyRace, {-3, 2, -3, 2});
  const skill_row_t line = Skill(0x06000001, 0, 0, area_line);
  // The aim is drawn at random, so the rule is checked over several draws. The line is three
  // columns long and may cover b from a cell other than its own, which is why coverage is tested
  // and not one fixed cell.
  for (int round = 0; round < 20; ++round) {
    clear_target_history();
    const grid_t aim = Aim(*enemy, line, {b});
    EXPECT_EQ(grid_.cell_side(aim), 1);
    const cell_list_t cells = grid_.area_cells_on_side(aim, area_line, 1, -1);
    EXPECT_TRUE(std::any_of(cells.begin(), cells.end(), [&](grid_t c) { return b->cell_box.contains(c); }));
    // Only units the line really hits may be recorded. Since a stands in row 0 and the line must
    // run through row 2, recording a would fail here.
    for (unit_t* unit : Recent())
      EXPECT_TRUE(std::any_of(cells.begin(), cells.end(), [&](grid_t c) { return unit->cell_box.contains(c); }));
  }
  (void)a;
}

// No party unit is the single target three times running while another can be chosen; a
// lone candidate is chosen every time.
TEST_F(TargetRulesTest, HistoryKeepsOneUnitFromBeingChosenThreeTimesRunning) {
  auto enemy = Enemy(kRace, {1, 0, 1, 0});
  auto a = Member(kPartyRace, {-1, 0, -1, 0});
  auto b = Member(kHeavyRace, {-1, 1, -1, 1});  // weighed 4: chosen often
  std::vector<grid_t> aims;
  // The history is deliberately not cleared between these rounds, as the rule under test lives in
  // it.
  for (int round = 0; round < 300; ++round) aims.push_back(Aim(*enemy, Skill(0x06000001), {a, b}));
  int run = 1;
  for (std::size_t i = 1; i < aims.size(); ++i) {
    // The two units stand on different cells, so equal aims mean the same unit. Aims at a, b, b, a
    // give runs of 1, 1, 2, 1; a third b in a row would make 3 and fail.
    run = aims[i] == aims[i - 1] ? run + 1 : 1;
    ASSERT_LT(run, 3) << "at " << i;
  }
  // With a as the only candidate the rule has to give way, or the enemy would be left without a
  // target.
  for (int round = 0; round < 5; ++round) EXPECT_EQ(Aim(*enemy, Skill(0x06000001), {a}), (grid_t{-1, 0}));
}

TEST_F(TargetRulesTest, HistoryHoldsNoUnitThatIsGone) {
  auto enemy = Enemy(kRace, {1, 0, 1, 0});
  auto a = Member(kPartyRace, {-1, 0, -1, 0});
  Aim(*enemy, Skill(0x06000001), {a});
  Aim(*enemy, Skill(0x06000001), {a});
  // Two choices of the same unit leave one entry, so a new choice replaces the recent list and
  // does not append to it.
  ASSERT_EQ(Recent(), std::vector<unit_t*>{a.get()});
  // The manager and the local pointer are the owners left, since the action lists died inside Aim.
  // Were the history to hold units strongly, the entries below would not expire.
  units_ = unit_manager_t{};
  a.reset();
  for (const auto& weak : target_history().recent) EXPECT_TRUE(weak.expired());
  for (const auto& weak : target_history().previous) EXPECT_TRUE(weak.expired());
  clear_target_history();
  EXPECT_TRUE(target_history().recent.empty());
  EXPECT_TRUE(target_history().previous.empty());
}

// Weights and the one-in-three dodge of a weak unit, with the history emptied before each
// choice: the heavy unit counts 4 to 1; a unit below 20 % HP is dropped one time in three.
TEST_F(TargetRulesTest, TargetWeightsAndWeakUnits) {
  auto enemy = Enemy(kRace, {1, 0, 1, 0});
  auto light = Member(kPartyRace, {-1, 0, -1, 0});
  auto heavy = Member(kHeavyRace, {-1, 1, -1, 1});
  // Its 10 points must stay under a fifth of the fixture's maximum, or the dodge would not apply.
  auto weak = Member(kPartyRace, {-1, 2, -1, 2}, 10);
  std::map<int, int> rows;
  for (int round = 0; round < 1000; ++round) {
    clear_target_history();
    // Each unit has its own row, so the aimed y tells who was chosen: 0 light, 1 heavy, 2 weak.
    ++rows[Aim(*enemy, Skill(0x06000001), {light, heavy}).y];
  }
  // Weights 4 and 1 give the heavy unit 4 / 5 = 0.8 of the choices. Over 1000 rounds the standard
  // deviation is about 0.013, so the tolerance is wide enough for chance but not for a wrong
  // weight.
  EXPECT_NEAR(rows[1] / 1000.0, 0.8, 0.05);
  rows.clear();
  for (int round = 0; round < 1200; ++round) {
    clear_target_history();
    ++rows[Aim(*enemy, Skill(0x06000001), {light, weak}).y];
  }
  // The weak unit stays a candidate in 2 of 3 rounds and then wins half of them against an equal
  // weight: 2/3 x 1/2 = 1/3.
  EXPECT_NEAR(rows[2] / 1200.0, 1.0 / 3.0, 0.05);
}

TEST_F(TargetRulesTest, CommandFallsBackAndConfusionActsOnItself) {
  Member(kPartyRace, {-1, 0, -1, 0});
  auto lost = Enemy(0x02000009, {2, 1, 3, 2});  // no btEnemy entry
  lost->conditions.add(kConditionCharge, kEndlessTurns, {1.0f, 0.0f});
  action_list_t actions;
  const skill_row_t used = lost->command(actions, Context());
  // Without an entry of its own the enemy has no skill to pick from and uses the default action on
  // the only party member.
  EXPECT_EQ(used.id, 0x6100000);
  ASSERT_EQ(actions.size(), 1u);
  EXPECT_EQ(actions[0].target.cell, (grid_t{-1, 0}));
  EXPECT_TRUE(lost->conditions.has(kConditionCharge));  // only a chosen skill ends a charge

  lost->conditions.add(kConditionConfused);
  // The accessor returns a reference, so this reseeds the shared generator and makes the share
  // counted below repeatable.
  confusion_generator() = Xorshift128::FromSeedWord(20261213);
  int acted = 0;
  for (int round = 0; round < 1000; ++round) {
    // A new list for each round, because an empty one is how a lost turn is recognised.
    action_list_t list;
    const skill_row_t row = lost->command(list, Context());
    if (list.empty()) {
      EXPECT_EQ(row.id, 0);
      continue;
    }
    ++acted;
    EXPECT_EQ(row.id, 0x6100000);
    EXPECT_FALSE(list[0].automatic);  // the think drew the confused aim itself
    // The confused unit aims at its own box, columns 2 to 3 and rows 1 to 2, whose aim cell is (2,
    // 1), and not at the party member.
    EXPECT_EQ(list[0].target.cell, (grid_t{2, 1}));
  }
  // A confused unit acts in three turns out of four and loses the rest.
  EXPECT_NEAR(acted / 1000.0, 0.75, 0.05);

  auto enemy = Enemy(0x02000009, {1, 0, 1, 0});
  // Replacing the manager removes the party member; the enemy is entered again so that it is the
  // only unit left.
  units_ = unit_manager_t{};
  units_.add(enemy);
  action_list_t none;
  EXPECT_EQ(enemy->command(none, Context()).id, 0);  // nobody to attack
  EXPECT_TRUE(none.empty());
}

TEST_F(TargetRulesTest, ReinforcementCallsStayUnderTheLimit) {
  // The limit is not in the call row itself: its chain leads to the 420 row, whose param2 of 3 is
  // the number of living enemies at which calling stops.
  skill_row_t call = Skill(0x06000001, kSkillCall | kSkillSelf);
  call.chain = 0x06000002;
  skill_row_t summon = Skill(0x06000002, 0, 420);
  summon.param2 = 3;
  skill_row_t unlimited = Skill(0x06000003, kSkillCall | kSkillSelf);
  PutTable("btSkill", std::vector<skill_row_t>{call, summon, unlimited});
  PutList(kRace, {{0x06000001, -1.0f}});
  load_btSkill();
  auto caller = Enemy(kRace, {1, 0, 1, 0});
  auto other = Enemy(0x02000009, {2, 0, 2, 0});
  Member(kPartyRace, {-1, 0, -1, 0});

  action_list_t actions;
  EXPECT_EQ(caller->call_reinforcements(actions, Context()).id, 0x06000001);  // 2 enemies below 3
  ASSERT_EQ(actions.size(), 1u);
  EXPECT_EQ(actions[0].target.cell, (grid_t{1, 0}));
  EXPECT_EQ(caller->call_flag, 1);

  auto third = Enemy(0x02000009, {3, 0, 3, 0});
  actions.clear();
  EXPECT_EQ(caller->call_reinforcements(actions, Context()).id, 0);  // 3 is the limit
  third->points[0] = 0;
  // Two living enemies are left, so calling works again. The call_flag set by the first call does
  // not prevent it.
  EXPECT_EQ(caller->call_reinforcements(actions, Context()).id, 0x06000001);  // the fallen do not count

  // Each condition is taken off again before the next, so each has to block the call on its own.
  for (int id : {kConditionConfused, kConditionStopped, kConditionSleep}) {
    caller->conditions.add(id);
    action_list_t blocked;
    EXPECT_EQ(caller->call_reinforcements(blocked, Context()).id, 0) << id;
    caller->conditions.remove(id);
  }
  EXPECT_EQ(other->call_reinforcements(actions, Context()).id, 0);  // its race calls nobody

  // A call skill whose chain has no 420 row has limit 0 and never calls.
  actions.clear();  // the actions hold their subjects
  caller.reset();
  other.reset();
  third.reset();
  // The manager is emptied so that lone is the only enemy. Even one living enemy is not below a
  // limit of 0, so the call must fail and add no action.
  units_ = unit_manager_t{};
  PutList(kRace, {{0x06000003, -1.0f}});
  auto lone = Enemy(kRace, {1, 0, 1, 0});
  action_list_t never;
  EXPECT_EQ(lone->call_reinforcements(never, Context()).id, 0);
  EXPECT_TRUE(never.empty());
}

}  // namespace
