// The hit displays' reading of an outcome: the action's log line by its rules, the hit effect
// raised for strong and close-up hits, and the shares of an amount over several hits.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../phase/phase_test_battle.h"
#include "battle_texts.h"
#include "battle/action/hit_display.h"
#include "core/value/binary_value_writer.h"
#include "gamedata/bt_text.h"

namespace {

using namespace velmora;
using namespace velmora::battle;
using velmora::battle::testing::battle_holder_t;

TEST(HitDisplay, TheHitEffectIsRaisedForStrongAndCloseUpHits) {
  struct Case {
    std::int32_t code;
    std::uint32_t flags;
    bool close_up;
    std::int32_t expected;
  };
  const Case cases[] = {
      {100, 0, false, 100},        {100, 0x100, false, 101}, {110, 0, true, 111},
      {130, 0x2000000, false, 132}, {121, 0x100, false, 122}, {131, 0x2000000, true, 132},
      {102, 0x100, false, 102},    {140, 0x100, true, 140},   {120, 0x2000100, false, 122},
  };
  for (const Case& c : cases)
    EXPECT_EQ(upgrade_effect_code(c.code, c.flags, c.close_up), c.expected) << c.code << " " << c.flags;
}

TEST(HitDisplay, AnAmountIsSharedOverTheHitsLeft) {
  std::int32_t amount = 100;
  std::vector<std::int32_t> shares;
  for (std::int32_t left = 3; left >= 1; --left) {
    const hit_share_t s = hit_share(amount, left);
    shares.push_back(s.share);
    amount = s.rest;
  }
  EXPECT_EQ(shares, (std::vector<std::int32_t>{33, 33, 34}));
  EXPECT_EQ(amount, 0);
  EXPECT_EQ(hit_share(1, 2).share, 0);
  EXPECT_EQ(hit_share(1, 2).rest, 1);
}

// Battle texts 53 to 59 with markers of their values.
void WriteActionTexts() {
  WriteBattleTexts({{"53", "aimed %s by %s at %d/%d"}, {"54", "%s on %s with %s"}, {"55", "%s on self with %s"},
                    {"56", "%s countered by %s"}, {"57", "%s attacks"}, {"58", "%s special"}, {"59", "%s uses %s"}});
}

TEST(HitDisplay, TheActionsLogLineFollowsItsRules) {
  WriteActionTexts();
  battle_holder_t h;
  auto ari = h.add_unit(1, {-1, 0, -1, 0});
  ari->name = "Ari";
  auto slime = h.add_unit(2, {3, 1, 3, 1});
  slime->name = "50%";
  const auto action = [&](const std::shared_ptr<unit_t>& actor, std::int32_t id, std::uint32_t flags, AREA_ID area,
                          std::vector<std::shared_ptr<unit_t>> targets, bool requital) {
    skill_row_t row{};
    row.id = id;
    row.flags_b = flags;
    row.area = area;
    action_t a(actor, D3DXVECTOR3(0, 0, 0), row, 1, {3, 1}, true, requital, true, {0.0f, 0.0f}, nullptr);
    a.outcome = std::make_shared<action_t::responses_t>(targets);
    return a;
  };
  const std::string A = "[8eabff]Ari[]", S = "[ff8e8e]50%[]";
  struct Case {
    const char* name;
    action_t action;
    std::string expected;
  };
  const Case cases[] = {
      {"party aims at the enemies", action(ari, 0x6010000, 0, 0, {slime}, false), "aimed  by " + A + " at 2/2"},
      {"enemy counters", action(slime, 0x6010000, 0, 0x11000001, {ari}, true), A + " countered by " + S},
      {"enemy on one party unit", action(slime, 0x6010001, 0, 0, {ari}, false), S + " on " + A + " with "},
      {"enemy on several: its attack", action(slime, 0x6010001, 0, 0, {ari, ari}, false), S + " attacks"},
      {"own side, not the actor", action(ari, 0x6200005, 0x4 | 0x8, 0, {ari}, false), A + " special"},
      {"party on itself", action(ari, 0x6300000, 0x4, 0, {ari}, false), A + " on self with "},
      {"party on its side, two", action(ari, 0x6300000, 0x4, 0, {ari, ari}, false), A + " uses "},
  };
  for (const Case& c : cases) EXPECT_EQ(action_log_line(c.action, 2), c.expected) << c.name;
  // A cell before the first enemy column (column 3 when the first is 4 or 5) is never shown
  // as a column of 0 or less: the target's name, else the skill's own line.
  const Case before_first[] = {
      {"one target", action(ari, 0x6010000, 0, 0, {slime}, false), A + " on " + S + " with "},
      {"two targets", action(ari, 0x6010000, 0, 0, {slime, slime}, false), A + " attacks"},
      {"no target", action(ari, 0x6300001, 0, 0, {}, false), A + " uses "},
  };
  for (std::int32_t first : {4, 5})
    for (const Case& c : before_first) EXPECT_EQ(action_log_line(c.action, first), c.expected) << c.name << first;
  EXPECT_EQ(action_log_line(cases[0].action, 3), "aimed  by " + A + " at 1/2");  // the first column itself
  clear_bt_text();
}

// A party unit walks 0.1 s a cell plus 0.2 s to its party position after a column shift; a
// tenth of a cell or less takes the smallest normal double; enemies and unshifted turns none.
TEST(HitDisplay, PartyUnitsWalkToTheirPartyPositionsAfterAColumnShift) {
  battle_holder_t h;
  auto ari = h.add_unit(1, {-1, 0, -1, 0});
  auto slime = h.add_unit(2, {1, 0, 1, 0});
  ari->position = D3DXVECTOR3(10, 0, 0);
  action_t::responses_t outcome;
  outcome.column_shift = 1;
  outcome.party_positions = std::make_shared<action_t::party_positions_t>();
  const double smallest = std::numeric_limits<double>::min();
  struct Case {
    const char* name;
    D3DXVECTOR3 to;
    double expected;
  };
  const Case cases[] = {
      {"two cells (12 units)", {22, 0, 0}, 0.1 * 2 + 0.2},
      {"under a tenth of a cell", {10.5f, 0, 0}, smallest},
      {"in place", {10, 0, 0}, smallest},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    (*outcome.party_positions)[ari] = c.to;
    EXPECT_EQ(action_t::party_position(&outcome, *ari), c.to);
    EXPECT_NEAR(action_t::party_walk_time(&outcome, *ari), c.expected, 1e-6);
    if (c.expected == smallest) { EXPECT_EQ(action_t::party_walk_time(&outcome, *ari), smallest); }
  }
  EXPECT_EQ(action_t::party_walk_time(&outcome, *slime), 0.0);
  EXPECT_EQ(action_t::party_walk_time(nullptr, *ari), 0.0);
  outcome.column_shift = 0;
  EXPECT_EQ(action_t::party_walk_time(&outcome, *ari), 0.0);
  // Without an entry the unit's drawn box is its party position.
  outcome.party_positions->clear();
  EXPECT_EQ(action_t::party_position(&outcome, *ari), ari->display_position());
}

}  // namespace
