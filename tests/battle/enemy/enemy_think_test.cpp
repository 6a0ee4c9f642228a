// The enemy's skill choice: the btEnemy document, lists used in turn, the filters by
// condition and charge, the tiers and the weighted draw with its retries, and the
// announcement of a charged skill.
#include <array>
#include <map>
#include <set>

#include "enemy_think_fixture.h"

namespace {

using namespace velmora;
using namespace velmora::battle;
using namespace velmora::battle::testing;
using binary_value::writer_t;

constexpr std::int32_t kRace = 0x02000001;

class EnemySkillTableTest : public EnemyThinkFixture {};

TEST_F(EnemySkillTableTest, ReadsListsInFileOrderAndSkipsWhatIsNoList) {
  skill_row_t low = Skill(0x06000001), high = Skill(0x06000001);
  high.level = 10;
  high.power = 99;
  PutTable("btSkill", std::vector<skill_row_t>{low, high, Skill(0x06000002), Skill(0x06000003)});
  writer_t w;
  {
    writer_t lists = w.begin_member_array("33554433");  // two lists, then things that are none
    {
      writer_t a = lists.begin_object();
      a.write_string("100663297");
      a.write_float(2.5f);
      a.write_string("100663298");
      a.write_string("0.5");     // a text that converts
      a.write_string("100663299");
      a.write_string("many");    // a text that does not
    }
    lists.write_int(4);
    {
      writer_t b = lists.begin_object();
      b.write_string("100663299");
      b.write_int(-1);
      b.write_string("100663298");
      b.write_bool(true);        // not a number
      b.write_string("100663297");
      b.write_null();
    }
    {
      writer_t c = lists.begin_object();  // ends up empty: not stored
      c.write_string("100663297");
      c.write_float(0.0f);
      c.write_string("117440513");         // no such skill
      c.write_float(1.0f);
    }
  }
  {
    writer_t one = w.begin_member_object("33554434");  // an object is one list
    one.write_string("100663298");
    one.write_float(1.0f);
  }
  {
    writer_t zero = w.begin_member_object("0");
    zero.write_string("100663298");
    zero.write_float(1.0f);
  }
  w.write_string("33554435");
  w.write_int(3);
  const std::vector<std::uint8_t> bytes = w.finish();
  load_btSkill();

  race_skill_table_t table;
  read_enemy_skill_table(table, bytes.data(), bytes.size(), 12);
  ASSERT_EQ(table.size(), 2u);
  const auto& lists = table.at(kRace);
  ASSERT_EQ(lists.size(), 2u);
  ASSERT_EQ(lists[0].size(), 2u);
  EXPECT_EQ(lists[0][0].skill->id, 0x06000001);
  EXPECT_EQ(lists[0][0].skill->power, 99);  // the rank for level 12
  EXPECT_FLOAT_EQ(lists[0][0].ratio, 2.5f);
  EXPECT_FLOAT_EQ(lists[0][1].ratio, 0.5f);
  ASSERT_EQ(lists[1].size(), 1u);
  EXPECT_FLOAT_EQ(lists[1][0].ratio, -1.0f);
  EXPECT_EQ(table.at(0x02000002).size(), 1u);

  // Every truncation of the document reads without fault.
  for (std::size_t n = 0; n < bytes.size(); ++n) {
    race_skill_table_t part;
    read_enemy_skill_table(part, bytes.data(), n, 1);
  }
}

TEST_F(EnemySkillTableTest, ListsAreUsedInTurnAndTheTableIsShared) {
  PutTable("btSkill", std::vector<skill_row_t>{Skill(0x06000001), Skill(0x06000002), Skill(0x06000003, kSkillCall)});
  writer_t w;
  {
    writer_t lists = w.begin_member_array("33554433");
    for (std::int32_t id : {0x06000001, 0x06000002}) {
      writer_t list = lists.begin_object();
      list.write_string(std::to_string(id).c_str());
      list.write_float(1.0f);
      list.write_string("100663299");
      list.write_float(-1.0f);
    }
  }
  PutEnemyTable(w);
  auto a = Enemy(kRace, {1, 0, 1, 0});
  auto b = Enemy(kRace, {2, 0, 2, 0});
  auto stranger = Enemy(0x02000009, {3, 0, 3, 0});
  std::vector<std::int32_t> firsts;
  for (int turn = 0; turn < 3; ++turn) {
    firsts.push_back(a->current_skill_list().front().skill->id);
    ++a->list_index;
  }
  EXPECT_EQ(firsts, (std::vector<std::int32_t>{0x06000001, 0x06000002, 0x06000001}));
  EXPECT_EQ(a->call_flag, 1);
  b->current_skill_list();
  EXPECT_EQ(a->skill_table, b->skill_table);
  EXPECT_TRUE(stranger->current_skill_list().empty());
  EXPECT_EQ(stranger->call_flag, -1);
  EXPECT_FALSE(stranger->think(Context(), false).chosen);
}

// Which of five skills of ratio 1 survives the filters (0: none).
TEST_F(EnemySkillTableTest, FiltersByConditionAndCharge) {
  constexpr std::int32_t kPlain = 0x06000001, kConfined = 0x06000002, kCharge = 0x06000003, kPositiveCharge = 0x06000004,
                         kPositive = 0x06000005;
  PutTable("btSkill", std::vector<skill_row_t>{Skill(kPlain), Skill(kConfined, kSkillConfined), Skill(kCharge, kSkillCharge),
                                               Skill(kPositiveCharge, kSkillCharge | kSkillPositive),
                                               Skill(kPositive, kSkillPositive | kSkillConfined)});
  struct case_t {
    const char* name;
    std::vector<int> conditions;
    float charge_value;  // condition 26's value; 0 none
    int charge_state;
    bool charge_mode;
    std::set<std::int32_t> allowed;
  };
  const std::vector<case_t> cases = {
      {"asleep", {11}, 0, 0, false, {}},
      {"stopped", {13}, 0, 0, false, {}},
      {"sealed", {15}, 0, 0, false, {kConfined, kPositive}},
      {"plain turn", {}, 0, 0, false, {kPlain, kConfined, kPositive}},
      {"charge mode", {}, 0, 0, true, {kCharge, kPositiveCharge}},
      {"positive charge", {}, 1.0f, 1, false, {kPositiveCharge}},
      {"negative charge", {}, -1.0f, 1, false, {kCharge}},
      {"sealed in charge mode", {15}, 0, 0, true, {}},
  };
  PutList(kRace, {{kPlain, 1}, {kConfined, 1}, {kCharge, 1}, {kPositiveCharge, 1}, {kPositive, 1}});
  load_btSkill();
  Member(0x01000001, {-1, 0, -1, 0});
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    auto enemy = Enemy(kRace, {1, 1, 1, 1});
    std::set<std::int32_t> seen;
    for (int round = 0; round < 40; ++round) {
      enemy->conditions = conditions_t{};
      for (int id : c.conditions) enemy->conditions.add(id);
      if (c.charge_value != 0) enemy->conditions.add(kConditionCharge, kEndlessTurns, {static_cast<float>(c.charge_value), 0.0f});
      enemy->charge_state = c.charge_state;
      const think_choice_t choice = enemy->think(Context(), c.charge_mode);
      if (choice.chosen) seen.insert(choice.row.id);
      if (!c.charge_mode) { EXPECT_EQ(enemy->charge_state, 0); }
    }
    EXPECT_EQ(seen, c.allowed);
  }
}

// A heal lands in tier 1 while every ally is above 75 %: never drawn on a plain turn; with
// a pending retry tier 1 is drawn and a lone weight of 0.4 is scaled to certainty.
TEST_F(EnemySkillTableTest, TiersAndRetries) {
  constexpr std::int32_t kHeal = 0x06000001;
  PutTable("btSkill", std::vector<skill_row_t>{Skill(kHeal, kSkillAllies, 300)});
  PutList(kRace, {{kHeal, 0.4f}});
  load_btSkill();
  auto enemy = Enemy(kRace, {1, 0, 1, 0});
  for (int round = 0; round < 20; ++round) EXPECT_FALSE(enemy->think(Context(), false).chosen);
  for (int round = 0; round < 20; ++round) {
    enemy->charge_state = 1;  // no condition 26: no charge filter, but a retry
    const think_choice_t choice = enemy->think(Context(), false);
    ASSERT_TRUE(choice.chosen);
    EXPECT_EQ(choice.row.id, kHeal);
  }
  enemy->points[0] = 70;  // now a preferred target: drawn on a plain turn with chance 0.4
  int chosen = 0;
  for (int round = 0; round < 400; ++round) chosen += enemy->think(Context(), false).chosen ? 1 : 0;
  EXPECT_GT(chosen, 120);
  EXPECT_LT(chosen, 200);
}

TEST_F(EnemySkillTableTest, WeightsDecideHowOftenASkillIsDrawn) {
  PutTable("btSkill", std::vector<skill_row_t>{Skill(0x06000001), Skill(0x06000002)});
  PutList(kRace, {{0x06000001, 0.2f}, {0x06000002, 0.6f}});
  load_btSkill();
  Member(0x01000001, {-1, 0, -1, 0});
  auto enemy = Enemy(kRace, {1, 0, 1, 0});
  std::map<std::int32_t, int> counts;
  int none = 0;
  for (int round = 0; round < 2000; ++round) {
    const think_choice_t choice = enemy->think(Context(), false);
    choice.chosen ? ++counts[choice.row.id] : ++none;
  }
  // Sorted by ratio: 0.2 first (p = 0.2), then 0.6 on a sum of 0.8 (p = 0.8 × 0.8).
  EXPECT_NEAR(counts[0x06000001] / 2000.0, 0.2, 0.04);
  EXPECT_NEAR(counts[0x06000002] / 2000.0, 0.64, 0.04);
  EXPECT_NEAR(none / 2000.0, 0.16, 0.04);

  // The same seeds give the same choices.
  auto run = [&] {
    think_engine_a().seed(5);
    std::vector<std::int32_t> ids;
    for (int round = 0; round < 30; ++round) ids.push_back(enemy->think(Context(), false).row.id);
    return ids;
  };
  EXPECT_EQ(run(), run());
}

TEST_F(EnemySkillTableTest, ChargedSkillsAreAnnounced) {
  constexpr std::int32_t kBlast = 0x06000001;
  struct case_t {
    std::uint32_t flags;
    bool rows;
    std::int32_t expected;
  };
  for (const case_t& c : {case_t{kSkillCharged, true, 0x6010001}, case_t{kSkillCharged | kSkillAltAnnounce, true, 0x6010000},
                          case_t{kSkillCharged | kSkillPositive | kSkillAltAnnounce, true, 0x6010002},
                          case_t{kSkillCharged, false, kBlast}}) {
    SCOPED_TRACE(c.expected);
    std::vector<skill_row_t> rows{Skill(kBlast, c.flags)};
    if (c.rows)
      for (std::int32_t id : {0x6010000, 0x6010001, 0x6010002}) rows.push_back(Skill(id));
    EmptyAll();
    PutTable("btSkill", rows);
    PutList(kRace, {{kBlast, 1.0f}});
    load_btSkill();
    units_ = unit_manager_t{};
    Member(0x01000001, {-1, 0, -1, 0});
    auto enemy = Enemy(kRace, {1, 0, 1, 0});
    const think_choice_t choice = enemy->think(Context(), false);
    ASSERT_TRUE(choice.chosen);
    EXPECT_EQ(choice.row.id, c.expected);
    EXPECT_EQ(enemy->charge_state, c.rows ? 2 : 0);
    if (c.rows) {
      ASSERT_EQ(choice.targets.size(), 1u);
      EXPECT_EQ(choice.targets[0], enemy);
      // The next turn draws the charged skill itself (mode 2 keeps only charged skills).
      enemy->conditions.add(kConditionCharge, kEndlessTurns, {(c.flags & kSkillPositive) ? 1.0f : -1.0f, 0.0f});
      const think_choice_t next = enemy->think(Context(), false);
      ASSERT_TRUE(next.chosen);
      EXPECT_EQ(next.row.id, kBlast);
    }
  }
}

// Kinds 400/401 prefer units that lack a wanted condition or carry an unwanted one; 411
// prefers enemies with more than one activity; 100 with a 420 link keeps units with a free
// cell behind them.
TEST_F(EnemySkillTableTest, ClassifiesTargetsByEffectKind) {
  skill_row_t cure = Skill(0x06000001, kSkillAllies, 401);
  cure.param = 1u << 7;
  skill_row_t hasten = Skill(0x06000002, kSkillAllies, 411);
  skill_row_t push = Skill(0x06000003, 0, 100);
  push.chain = 0x06000004;
  skill_row_t call = Skill(0x06000004, 0, 420);
  PutTable("btSkill", std::vector<skill_row_t>{cure, hasten, push, call});
  load_btSkill();
  auto self = Enemy(kRace, {1, 0, 1, 0});
  auto poisoned = Enemy(kRace, {2, 0, 2, 0});
  poisoned->conditions.add(7);
  poisoned->activity = 3;
  auto front = Member(0x01000001, {-2, 0, -2, 0});
  auto blocked = Member(0x01000001, {-2, 1, -2, 1});
  Member(0x01000001, {-1, 1, -1, 1});  // stands right behind `blocked`
  const think_context_t context = Context();
  const unit_list_t self_list{self};

  using tier_copy_t = std::array<std::vector<skill_candidate_t>, 2>;
  auto tier_of = [&](const skill_row_t& row) {
    const skill_row_t* stored = find_skill_row(row.id);
    candidate_tiers_t tiers;
    self->classify_targets(tiers, {stored, 1.0f}, context, self_list);
    std::vector<std::vector<std::size_t>> sizes(2);
    for (int t = 0; t < 2; ++t)
      for (const auto& entry : tiers[t]) sizes[t].push_back(entry.targets.size());
    return std::make_pair(sizes, tier_copy_t{tiers[0], tiers[1]});
  };
  {
    auto [sizes, tiers] = tier_of(cure);
    EXPECT_EQ(sizes[0], std::vector<std::size_t>{1});
    EXPECT_EQ(tiers[0][0].targets[0], poisoned);
    EXPECT_EQ(sizes[1], std::vector<std::size_t>{1});
  }
  {
    auto [sizes, tiers] = tier_of(hasten);
    ASSERT_EQ(sizes[0], std::vector<std::size_t>{1});
    EXPECT_EQ(tiers[0][0].targets[0], poisoned);
  }
  {
    auto [sizes, tiers] = tier_of(push);
    ASSERT_EQ(sizes[0].size(), 1u);
    EXPECT_TRUE(sizes[1].empty());
    const unit_list_t& kept = tiers[0][0].targets;
    EXPECT_NE(std::find(kept.begin(), kept.end(), front), kept.end());
    EXPECT_EQ(std::find(kept.begin(), kept.end(), blocked), kept.end());
  }
}

}  // namespace

namespace {

using namespace velmora;
using namespace velmora::battle;
using namespace velmora::battle::testing;

TEST_F(EnemyThinkFixture, DemoTableLoadsWhole) {
  if (!PutDemoTables()) GTEST_SKIP() << "the demo content is not staged";
  load_btSkill();
  const std::shared_ptr<race_skill_table_t> table = shared_enemy_skill_table(1);
  ASSERT_EQ(table->size(), 3u);
  EXPECT_EQ(table->at(0x101).size(), 2u);
  EXPECT_EQ(table->at(0x102).size(), 1u);
  EXPECT_EQ(table->at(0x102)[0].size(), 3u);
  // The dragon: its counter stance, then a thrust, a roar, a war cry and a sleeping breath,
  // one list a turn.
  ASSERT_EQ(table->at(0x103).size(), 5u);
  for (std::size_t list = 0; list < 5; ++list) {
    EXPECT_EQ(table->at(0x103)[list].size(), 1u) << list;
  }
  auto caller = Enemy(0x102, {1, 0, 1, 0});
  caller->current_skill_list();
  EXPECT_EQ(caller->call_flag, 1);
}

}  // namespace
