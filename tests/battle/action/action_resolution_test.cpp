// The resolution of a side's turn with every random source seeded: each scenario's outcome is
// written out as text (actions in the order they ended up in, each target's HP, amount, flags,
// cell after and conditions) and compared with the outcome worked out for it. Further cases
// cover the rules that hang on rolls: one condition roll per action, the turn draws of a
// target, evasion and blindness, and the dear gauge while dear mode is on.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "battle/action/action.h"
#include "battle/action/formulas.h"
#include "battle/action/resolution.h"
#include "battle/action_engine.h"
#include "battle/phase/phase_test_battle.h"
#include "gamedata/bt_tables.h"

namespace {

using namespace velmora;
using namespace velmora::battle;
using velmora::battle::testing::battle_holder_t;
using velmora::battle::testing::bare_unit_t;
using r = action_t::response_t;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Every source the resolution draws on, seeded alike for each case.
void SeedAll() {
  g_Random = Xorshift128::FromSeedWord(7);
  aim_generator() = Xorshift128::FromSeedWord(8);
  variation_generator() = Xorshift128::FromSeedWord(9);
  action_engine().seed(10);
  dear_engine().seed(11);
  last_hit_units().clear();
}

skill_row_t Row(std::int32_t id, std::int32_t effect, double power, std::uint32_t flags = 0x1000) {
  skill_row_t row{};
  row.id = id;
  row.effect = effect;
  row.value = power;
  row.flags_b = flags;
  row.area = area_origin_only;
  row.reach = 3;
  row.chance = kNaN;
  row.extra = kNaN;
  return row;
}

// A battle with the enemy side from column 1 (columns 1 to 3, rows 0 to 2), the party on
// column -1, and skill rows of its own.
struct Battle {
  battle_holder_t h;
  std::map<const unit_t*, std::string> names;
  Battle() {
    h.battle->grid_manager.setup({3, 3}, 1, 1);
    h.battle->grid_manager.extent[side_enemy] = {1, 0, 3, 2};
    g_btSkill.rows.clear();
    g_btSkill.reload = false;
    g_btDear.rows.clear();
    g_btDear.reload = false;
    SeedAll();
  }
  ~Battle() {
    g_btSkill.rows.clear();
    g_btSkill.reload = true;
    g_btDear.reload = true;
    last_hit_units().clear();
  }
  std::shared_ptr<bare_unit_t> Unit(const std::string& name, int side, box_t box, float hp = 20) {
    auto unit = h.add_unit(side, box, hp);
    unit->info.size = box.x1 - box.x0 + 1;
    names[unit.get()] = name;
    return unit;
  }
  // Rows are kept sorted by id, as the table is.
  void Rows(std::vector<skill_row_t> rows) {
    std::stable_sort(rows.begin(), rows.end(), [](const skill_row_t& a, const skill_row_t& b) { return a.id < b.id; });
    g_btSkill.rows = rows;
  }
  action_t Act(const std::shared_ptr<unit_t>& by, grid_t cell, const skill_row_t& row, bool automatic = false) {
    return action_t(by, D3DXVECTOR3(0, 0, 0), row, 1, cell, automatic, false, true, {0.0f, 0.0f}, nullptr);
  }
  std::string Resolve(action_list_t actions, int side = side_party) {
    action_t::resolve(*h.battle, actions, side, false);
    return Snapshot(actions);
  }
  std::string Name(const std::weak_ptr<unit_t>& weak) {
    const auto unit = weak.lock();
    if (!unit) return "gone";
    const auto it = names.find(unit.get());
    return it == names.end() ? "new" : it->second;
  }
  std::string Snapshot(const action_list_t& actions) {
    std::string out;
    char text[160];
    for (const action_t& a : actions) {
      out += Name(a.actor);
      if (a.requital) out += " counter";
      if (!a.commanded && !a.requital) out += " extra";
      if (!a.outcome) {
        out += " -\n";
        continue;
      }
      const auto& o = *a.outcome;
      std::snprintf(text, sizeof text, " step %d%s%s shift %d:", o.chain_step, o.moved ? " moved" : "",
                    o.miss ? " miss" : "", o.column_shift);
      out += text;
      for (const r& t : o.responses) {
        std::snprintf(text, sizeof text, " %s %g>%g", Name(t.target).c_str(), t.hp_before, t.hp_after);
        out += text;
        if (t.amount != kUnsetField) out += " =" + std::to_string(t.amount);
        std::snprintf(text, sizeof text, " f%X", t.flags);
        out += text;
        if (t.cell_after.x != kUnsetField) out += " @" + std::to_string(t.cell_after.x) + "," + std::to_string(t.cell_after.y);
        if (t.conditions_after > 0) {
          std::snprintf(text, sizeof text, " c%X", t.conditions_after);
          out += text;
        }
        out += ";";
      }
      if (o.splits_and_calls)
        for (const auto& e : *o.splits_and_calls)
          out += std::string(std::get<5>(e) ? " call " : " split ") + Name(std::get<0>(e)) + "+" + Name(std::get<1>(e)) +
                 "@" + std::to_string(std::get<4>(e).x0) + "," + std::to_string(std::get<4>(e).y0);
      if (o.step_backs)
        for (const auto& e : *o.step_backs) out += " back " + Name(std::get<0>(e)) + "@" + std::to_string(std::get<2>(e).x0);
      out += "\n";
    }
    return out;
  }
};

TEST(ActionResolution, GoldenOutcomesOfTurns) {
  struct Case {
    const char* name;
    std::function<std::string(Battle&)> run;
    const char* expected;
  };
  const Case cases[] = {
      // The enemy stands in a counter stance: it strikes back once at the party member who
      // hit it, though it was hit twice; the counter comes right after the first hit.
      {"counter",
       [](Battle& b) {
         auto ari = b.Unit("ari", side_party, {-1, 0, -1, 0});
         auto mina = b.Unit("mina", side_party, {-1, 1, -1, 1});
         auto slime = b.Unit("slime", side_enemy, {1, 0, 1, 0}, 30);
         slime->conditions.add(29);
         b.Rows({Row(0x6100000, 200, 6)});
         const skill_row_t hit = Row(0x6000001, 200, 5);
         return b.Resolve({b.Act(ari, {1, 0}, hit), b.Act(mina, {1, 0}, hit)});
       },
       "ari step 0 shift 0: slime 30>25 =5 f38 c20000000;\n"
       "slime counter step 0 shift 0: ari 20>14 =6 f38;\n"
       "mina step 0 shift 0: slime 25>20 =5 f38 c20000000;\n"},
      // Attacks in a row: the first fells an enemy, so the second is chained (step 1); it
      // fells nothing, so the third (at another enemy) is not; the fourth hits again the unit
      // the third hit, a follow-up that goes on with the chain (step 2).
      {"chain",
       [](Battle& b) {
         auto ari = b.Unit("ari", side_party, {-1, 0, -1, 0});
         auto a = b.Unit("a", side_enemy, {1, 0, 1, 0}, 5);
         auto c = b.Unit("c", side_enemy, {1, 1, 1, 1}, 30);
         auto e = b.Unit("e", side_enemy, {1, 2, 1, 2}, 30);
         const skill_row_t hit = Row(0x6000001, 200, 5, 0);
         return b.Resolve(
             {b.Act(ari, {1, 0}, hit), b.Act(ari, {1, 1}, hit), b.Act(ari, {1, 2}, hit), b.Act(ari, {1, 2}, hit)});
       },
       "ari step 0 shift 0: a 5>0 =5 f238;\n"
       "ari step 1 shift 0: c 30>25 =5 f38;\n"
       "ari step 0 shift 0: e 30>25 =5 f38;\n"
       "ari step 2 shift 0: e 25>20 =5 f38;\n"},
      // A push of three columns toward the party from column 2 stops at column 1 (the wall);
      // a push of three rows down from row 1 stops at the last row; a push of three columns
      // back blocked after one column by another enemy moves one column. A strong push (power
      // above 0.5) is marked.
      {"knock-back into a wall",
       [](Battle& b) {
         auto ari = b.Unit("ari", side_party, {-1, 0, -1, 0});
         auto near = b.Unit("near", side_enemy, {2, 0, 2, 0});
         auto low = b.Unit("low", side_enemy, {2, 1, 2, 1});
         auto far = b.Unit("far", side_enemy, {1, 1, 1, 1});
         auto blocker = b.Unit("blocker", side_enemy, {3, 1, 3, 1});
         skill_row_t toward = Row(0x6000001, 200, 1, 0);
         toward.chain = 0x6000002;
         skill_row_t pull = Row(0x6000002, 100, 1, 0);
         pull.param = static_cast<std::uint32_t>(-3);
         skill_row_t down = Row(0x6000003, 200, 1, 0);
         down.chain = 0x6000004;
         skill_row_t push_down = Row(0x6000004, 100, 0, 0);
         push_down.param2 = 3;
         skill_row_t back = Row(0x6000005, 200, 1, 0);
         back.chain = 0x6000006;
         skill_row_t push_back = Row(0x6000006, 100, 0, 0);
         push_back.param = 3;
         b.Rows({toward, pull, down, push_down, back, push_back});
         return b.Resolve({b.Act(ari, {2, 0}, toward), b.Act(ari, {2, 1}, down), b.Act(ari, {1, 1}, back)});
       },
       "ari step 0 moved shift 0: near 20>19 =1 f838 @1,0;\n"
       "ari step 0 moved shift 0: low 20>19 =1 f38 @2,2;\n"
       "ari step 0 moved shift 0: far 20>19 =1 f38 @2,1;\n"},
      // An enemy of a splitting kind hit by a provoking attack splits into the nearest free
      // cell; an enemy of a calling kind calls one in front of it, stepping back first when
      // the column in front is taken.
      {"split",
       [](Battle& b) {
         auto ari = b.Unit("ari", side_party, {-1, 0, -1, 0});
         auto slime = b.Unit("slime", side_enemy, {2, 1, 2, 1}, 30);
         slime->info.flags = 0x10;
         return b.Resolve({b.Act(ari, {2, 1}, Row(0x6000001, 200, 5))});
       },
       "ari step 0 shift 0: slime 30>25 =5 f38; split slime+new@1,1\n"},
      {"call",
       [](Battle& b) {
         auto ari = b.Unit("ari", side_party, {-1, 0, -1, 0});
         auto golem = b.Unit("golem", side_enemy, {2, 1, 2, 1}, 30);
         auto guard = b.Unit("guard", side_enemy, {1, 0, 1, 2}, 30);
         golem->info.flags = 0x8;
         return b.Resolve({b.Act(ari, {2, 1}, Row(0x6000001, 200, 5))});
       },
       "ari step 0 shift 0: golem 30>25 =5 f38; call golem+new@2,1 back golem@3\n"},
      // The first action fells the last enemy: the battle is decided and the rest of the
      // list goes.
      {"decided early",
       [](Battle& b) {
         auto ari = b.Unit("ari", side_party, {-1, 0, -1, 0});
         auto slime = b.Unit("slime", side_enemy, {1, 0, 1, 0}, 4);
         const skill_row_t hit = Row(0x6000001, 200, 5);
         return b.Resolve({b.Act(ari, {1, 0}, hit), b.Act(ari, {1, 0}, hit), b.Act(ari, {1, 0}, hit)});
       },
       "ari step 0 shift 0: slime 4>0 =5 f238;\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Battle b;
    EXPECT_EQ(c.run(b), c.expected);
  }
}

// One roll decides a condition row for every target of the action, and a down target gets
// nothing; buffs never roll; a target draws its turn count once per range.
TEST(ActionResolution, ConditionRollsAndTurnDraws) {
  Battle b;
  condition_row_t poison{};
  poison.id = 10;
  for (auto* bounds : {poison.marked_bounds, poison.enemy_bounds, poison.party_bounds}) bounds[0] = 2, bounds[1] = 5;
  poison.marked_chance = poison.enemy_chance = poison.party_chance = 0.5f;
  for (auto* v : {poison.marked_values, poison.enemy_values, poison.party_values}) v[0] = 3, v[1] = 0;
  condition_row_t blind = poison;
  blind.id = 14;
  g_btCondition.rows = {poison, blind};
  g_btCondition.reload = false;
  constexpr AREA_ID kLine = 0x11000010;
  b.h.battle->grid_manager.areas[kLine] = area_shape_t{0, {{0, -1}, {0, 0}, {0, 1}}};
  auto ari = b.Unit("ari", side_party, {-1, 0, -1, 0});
  auto a = b.Unit("a", side_enemy, {1, 0, 1, 0});
  auto c = b.Unit("c", side_enemy, {1, 1, 1, 1});
  auto d = b.Unit("d", side_enemy, {1, 2, 1, 2}, 0);
  skill_row_t sting = Row(0x6000001, 400, kNaN, 0x2);  // the down one too
  sting.flags_b = 0;
  sting.param = (1u << 10) | (1u << 14);
  sting.area = kLine;
  sting.factor = kNaN;
  int both = 0, neither = 0;
  for (int turn = 0; turn < 40; ++turn) {
    for (auto& u : {a, c}) u->conditions.clear();
    action_list_t list{b.Act(ari, {1, 1}, sting)};
    action_t::resolve(*b.h.battle, list, side_party, false);
    const bool hit_a = a->conditions.has(10), hit_c = c->conditions.has(10);
    EXPECT_EQ(hit_a, hit_c);                       // one roll for the whole action
    EXPECT_EQ(hit_a, a->conditions.has(14));       // and for every id of it
    EXPECT_FALSE(d->conditions.has(10));           // a down target gets nothing
    if (hit_a) {
      ++both;
      // Both ids share the range 2 to 5: one draw per target.
      EXPECT_EQ(a->conditions.max_turns(10), a->conditions.max_turns(14));
      EXPECT_GE(a->conditions.max_turns(10), 2);
      EXPECT_LE(a->conditions.max_turns(10), 5);
      EXPECT_EQ(list[0].outcome->responses[0].voice_code, 24);    // poison's voice
      EXPECT_EQ(list[0].outcome->responses[0].comment_code, 2300);
    } else {
      ++neither;
    }
  }
  EXPECT_GT(both, 5);
  EXPECT_GT(neither, 5);
  // A buff (ids 16 to 31) never rolls.
  skill_row_t buff = Row(0x6000002, 400, kNaN, 0);
  buff.param = 1u << 19;
  buff.area = kLine;
  buff.param2 = 3;
  action_list_t list{b.Act(ari, {1, 1}, buff)};
  action_t::resolve(*b.h.battle, list, side_party, false);
  EXPECT_TRUE(a->conditions.has(19));
  EXPECT_TRUE(c->conditions.has(19));
  EXPECT_EQ(c->conditions.max_turns(19), 3);
  g_btCondition.rows.clear();
  g_btCondition.reload = true;
}

// Evasion (condition 27) takes about its rate of first-row hits, and later rows of a missed
// chain do not act; a blind actor misses about half its attacks.
TEST(ActionResolution, EvasionAndBlindness) {
  Battle b;
  auto ari = b.Unit("ari", side_party, {-1, 0, -1, 0});
  auto slime = b.Unit("slime", side_enemy, {1, 0, 1, 0}, 100000);
  slime->conditions.add(27, kEndlessTurns, {0.0f, 0.4f});
  skill_row_t hit = Row(0x6000001, 200, 1, 0);
  hit.chain = 0x6000002;
  skill_row_t slow = Row(0x6000002, 411, 1.0, 0);
  slow.factor = 1.0;  // always lowers the activity of an ordinary enemy
  slow.param = 1;
  b.Rows({hit, slow});
  int evaded = 0;
  for (int i = 0; i < 400; ++i) {
    slime->activity = 5;
    action_list_t list{b.Act(ari, {1, 0}, hit)};
    action_t::resolve(*b.h.battle, list, side_party, false);
    const auto& record = list[0].outcome->responses[0];
    if (!(record.flags & r::kConnects)) {
      ++evaded;
      EXPECT_EQ(slime->activity, 5);
    } else {
      EXPECT_EQ(slime->activity, 4);
    }
  }
  EXPECT_NEAR(evaded / 400.0, 0.4, 0.07);

  slime->conditions.clear();
  ari->conditions.add(14);
  int missed = 0;
  for (int i = 0; i < 400; ++i) {
    action_list_t list{b.Act(ari, {1, 0}, Row(0x6000003, 200, 1, 0))};
    action_t::resolve(*b.h.battle, list, side_party, false);
    if (list[0].outcome->miss) ++missed;
  }
  EXPECT_NEAR(missed / 400.0, 0.5, 0.07);
}

// The dear gauge rises on a felled enemy by its btDear row's chance, never while dear mode is
// on; dear mode is switched on by an accepted request and counted once.
TEST(ActionResolution, DearRisesAndDearMode) {
  Battle b;
  g_btDear.rows = {dear_row_t{10, 1.0f}, dear_row_t{20, 1.0f}};
  auto ari = b.Unit("ari", side_party, {-1, 0, -1, 0});
  auto a = b.Unit("a", side_enemy, {1, 0, 1, 0}, 1);
  auto c = b.Unit("c", side_enemy, {1, 1, 1, 1}, 1);
  b.Unit("d", side_enemy, {2, 1, 2, 1}, 50);
  action_list_t first{b.Act(ari, {1, 0}, Row(0x6000001, 200, 5, 0))};
  EXPECT_FALSE(action_t::resolve(*b.h.battle, first, side_party, true));  // no gauge yet: refused
  EXPECT_EQ(b.h.battle->dear_value, 10);
  ASSERT_TRUE(first[0].outcome->dear_triggers);
  EXPECT_EQ(first[0].outcome->dear_triggers->count(10), 1u);
  EXPECT_EQ(first[0].outcome->dear_after, 10);
  EXPECT_EQ(first[0].outcome->kill_count_after, 1);
  EXPECT_EQ(first[0].outcome->responses[0].flags & r::kDearTrigger, r::kDearTrigger);

  action_list_t second{b.Act(ari, {1, 1}, Row(0x6000001, 200, 5, 0))};
  EXPECT_TRUE(action_t::resolve(*b.h.battle, second, side_party, true));
  EXPECT_TRUE(b.h.battle->dear_active);
  EXPECT_EQ(b.h.battle->dear_value, 10);  // felled, but no rise in dear mode
  EXPECT_FALSE(second[0].outcome->dear_triggers);
  EXPECT_EQ(second[0].outcome->dear_after, kUnsetField);
}

// Condition 7 gives its holder an extra action right after the one that gave it: an
// automatic one with the unit's own attack, aimed as it is resolved.
TEST(ActionResolution, ConditionSevenGivesAnExtraAction) {
  Battle b;
  auto ari = b.Unit("ari", side_party, {-1, 0, -1, 0});
  auto slime = b.Unit("slime", side_enemy, {1, 1, 1, 1});
  skill_row_t haste = Row(0x6000002, 400, kNaN, 0x14);  // the user alone, on its own side
  haste.param = 1u << 7;
  haste.param2 = 2;
  b.Rows({Row(0x6000002, 400, kNaN, 0x14), Row(0x6100000, 200, 3, 0)});
  action_list_t list{b.Act(ari, {-1, 0}, haste)};
  action_t::resolve(*b.h.battle, list, side_party, false);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(ari->conditions.max_turns(7), 2);
  EXPECT_EQ(list[1].actor.lock(), ari);
  EXPECT_TRUE(list[1].automatic);
  EXPECT_FALSE(list[1].commanded);
  EXPECT_FALSE(list[1].requital);
  EXPECT_EQ(list[1].skill.id, 0x6100000);
  EXPECT_FLOAT_EQ(slime->points[0], 17);  // aimed at the nearest enemy
}

// A push of two columns followed by a kind-420 row (power 1, rate 3, value 1) calls 2 to 6
// units into the emptied columns, each leaping in within the delay scale (2 x 0.075 + 0.05 s).
TEST(ActionResolution, ReinforcementsFillTheColumnsAPushEmptied) {
  for (std::uint32_t seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    Battle b;
    g_Random = Xorshift128::FromSeedWord(seed);
    auto ari = b.Unit("ari", side_party, {-1, 0, -1, 0});
    auto golem = b.Unit("golem", side_enemy, {1, 1, 1, 1}, 50);
    skill_row_t hit = Row(0x6000001, 200, 1, 0);
    hit.chain = 0x6000002;
    skill_row_t push = Row(0x6000002, 100, 0, 0);
    push.param = 2;
    push.chain = 0x6000003;
    skill_row_t call = Row(0x6000003, 420, 1, 0);
    call.factor = 3;
    call.param = 1;
    b.Rows({hit, push, call});
    action_list_t list{b.Act(ari, {1, 1}, hit)};
    action_t::resolve(*b.h.battle, list, side_party, false);
    EXPECT_EQ(golem->cell_box.x0, 3);
    ASSERT_TRUE(list[0].reinforcements);
    const auto& called = *list[0].reinforcements;
    EXPECT_GE(called.size(), 2u);
    EXPECT_LE(called.size(), 6u);
    for (const auto& [unit, value, delay] : called) {
      const auto made = unit.lock();
      ASSERT_TRUE(made);
      EXPECT_LT(made->cell_box.x0, 3);  // in the emptied columns
      EXPECT_GE(delay, 0.0);
      EXPECT_LE(delay, 0.2 + 1e-9);
    }
    EXPECT_EQ(b.h.battle->grid_manager.extent[side_enemy].x0, 1);
  }
}

// Costs are paid as the action is resolved: HP never below 1, MP never below 0.
TEST(ActionResolution, CostsArePaid) {
  Battle b;
  auto ari = b.Unit("ari", side_party, {-1, 0, -1, 0}, 5);
  ari->points[1] = 3;
  b.Unit("a", side_enemy, {1, 0, 1, 0}, 50);
  action_list_t list{action_t(ari, D3DXVECTOR3(0, 0, 0), Row(0x6000001, 200, 1, 0), 1, {1, 0}, false, false, true,
                              {9.0f, 4.0f}, nullptr)};
  action_t::resolve(*b.h.battle, list, side_party, false);
  EXPECT_FLOAT_EQ(ari->points[0], 1);
  EXPECT_FLOAT_EQ(ari->points[1], 0);
}

// A kind-360 row restores (rate + 1) x what the row before it in the chain dealt or restored
// + power, on the MP gauge: each link of the chain builds on the previous row, not on the first.
TEST(ActionResolution, KindThreeSixtyChainsFromThePreviousRow) {
  struct link_t {
    std::int32_t effect;
    double power, rate;
  };
  struct case_t {
    const char* name;
    bool at_enemy;
    std::vector<link_t> chain;
    float hp_after, mp_after;
  } cases[] = {
      // 10 HP, then 1.5 x 10 = 15 MP, then 2 x 15 + 1 = 31 MP (the first row's 10 would give 21).
      {"heal then two links", false, {{300, 10, kNaN}, {360, 0, 0.5}, {360, 1, 1.0}}, 60, 46},
      // 8 damage, then 1.5 x 8 = 12 MP, then 2 x 12 = 24 MP (the first row's 8 would give 16).
      {"damage then two links", true, {{200, 8, kNaN}, {360, 0, 0.5}, {360, 0, 1.0}}, 42, 36},
      // A row that deals and restores nothing keeps the amount before it.
      {"a plain row between", false, {{300, 6, kNaN}, {1, 0, kNaN}, {360, 0, 0.0}}, 56, 6},
      // At the head of a chain there is nothing before it: the power alone.
      {"a link at the head", false, {{360, 3, 4.0}}, 50, 3},
      // An MP restore feeds the next link as an HP restore does.
      {"MP then a link", false, {{350, 4, kNaN}, {360, 2, 0.25}}, 50, 11},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    Battle b;
    auto ari = b.Unit("ari", side_party, {-1, 0, -1, 0}, 50);
    auto slime = b.Unit("slime", side_enemy, {1, 0, 1, 0}, 50);
    for (const auto& unit : {ari, slime}) unit->points[1] = 0, unit->max_points[1] = 100;
    std::vector<skill_row_t> rows;
    for (std::size_t i = 0; i < c.chain.size(); ++i) {
      skill_row_t row = Row(0x6000001 + static_cast<std::int32_t>(i), c.chain[i].effect, c.chain[i].power,
                            c.at_enemy ? 0u : 0x4u);
      row.factor = c.chain[i].rate;
      if (i + 1 < c.chain.size()) row.chain = row.id + 1;
      rows.push_back(row);
    }
    b.Rows(rows);
    const auto& target = c.at_enemy ? slime : ari;
    action_list_t list{b.Act(ari, {target->cell_box.x0, target->cell_box.y0}, rows[0])};
    action_t::resolve(*b.h.battle, list, side_party, false);
    EXPECT_FLOAT_EQ(target->points[0], c.hp_after);
    EXPECT_FLOAT_EQ(target->points[1], c.mp_after);
  }
}

}  // namespace
