// The escape: the verdict of "btl_escape" with its figures, and the shared timeline of the
// run in its success and failure forms.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <algorithm>

#include "../phase/phase_test_battle.h"
#include "battle/phase/later_phases.h"

namespace {

using namespace velmora;
using namespace velmora::battle;
using namespace velmora::battle::testing;

constexpr std::int32_t kRunner = 0x01000001;

class EscapeTest : public ::testing::Test {
 protected:
  void SetUp() override { L = luaL_newstate();
    luaL_openlibs(L);
  }
  void TearDown() override { lua_close(L); }
  void Hook(const char* body) { ASSERT_EQ(luaL_dostring(L, body), 0); }
  std::shared_ptr<unit_t> Member(int level, float hp, box_t box) {
    auto unit = h.add_unit(1, box, hp);
    unit->level = level;
    unit->race_id = kRunner + static_cast<std::int32_t>(h.battle->unit_list.units().size());
    return unit;
  }
  std::shared_ptr<unit_t> Enemy(int level, float hp) {
    auto unit = h.add_unit(2, {1, 0, 1, 0}, hp);
    unit->level = level;
    return unit;
  }

  battle_holder_t h;
  lua_State* L = nullptr;
};

TEST_F(EscapeTest, VerdictFromTheHook) {
  auto runner = Member(2, 10, {-1, 0, -1, 0});
  Member(3, 10, {-1, 1, -1, 1});
  Member(50, 0, {-1, 2, -1, 2});  // fallen: not counted
  Enemy(3, 10);
  Enemy(4, 0);  // fallen enemies count
  h.battle->group = 12;
  const std::int32_t u = runner->race_id;
  struct case_t {
    const char* hook;
    std::int32_t verdict;
  };
  for (const case_t& c : {case_t{"function btl_escape() return true end", u},
                          case_t{"function btl_escape() return false end", -u},
                          case_t{"function btl_escape() return nil end", -u},
                          case_t{"function btl_escape() return 1 end", u},
                          case_t{"function btl_escape() error('no') end", u},  // a failing hook lets the party go
                          case_t{"function btl_escape() end", u},
                          case_t{"btl_escape = nil", u}}) {
    SCOPED_TRACE(c.hook);
    Hook(c.hook);
    const int top = lua_gettop(L);
    EXPECT_EQ(escape_verdict(*h.battle, u, L), c.verdict);
    EXPECT_EQ(lua_gettop(L), top);
  }
  // Mean levels 2.5 and 3.5 are passed as 2 and 4.
  Hook("function btl_escape(g, p, e, pc, ec) seen = {g, p, e, pc, ec} return true end");
  escape_verdict(*h.battle, u, L);
  ASSERT_EQ(luaL_dostring(L, "return seen[1] * 10000 + seen[2] * 1000 + seen[3] * 100 + seen[4] * 10 + seen[5]"), 0);
  EXPECT_EQ(lua_tointeger(L, -1), 12 * 10000 + 2 * 1000 + 4 * 100 + 2 * 10 + 2);
}

TEST_F(EscapeTest, WithoutEnemiesTheHookIsNotAskedAndWithoutStandersTheEscapeFails) {
  auto runner = Member(2, 10, {-1, 0, -1, 0});
  Hook("called = false function btl_escape() called = true return false end");
  EXPECT_EQ(escape_verdict(*h.battle, runner->race_id, L), runner->race_id);
  lua_getglobal(L, "called");
  EXPECT_FALSE(lua_toboolean(L, -1));
  lua_pop(L, 1);
  Enemy(1, 10);
  runner->points[0] = 0;
  EXPECT_EQ(escape_verdict(*h.battle, runner->race_id, L), -runner->race_id);
}

// Four standing members run for 0.999 s less a 0.3 share each in the shuffled order; at the
// midpoint the presentation stops; the fade is held from 0.2 to 0.6; the finish puts the
// enemies one run-off distance further, keeps the fallen hidden and leads to the ending.
TEST_F(EscapeTest, SuccessfulRun) {
  std::vector<std::shared_ptr<unit_t>> standing;
  for (int i = 0; i < 4; ++i) standing.push_back(Member(1, 10, {-1, i, -1, i}));
  auto fallen = Member(1, 0, {-2, 0, -2, 0});
  auto enemy = Enemy(1, 10);
  enemy->position = {30, 0, 5};
  h.battle->set_dear_active(true);
  auto phase = std::make_shared<escape_success_phase_t>(*h.battle, 1, standing[0]->race_id);
  phase->enter();
  h.battle->running_phase = phase;
  EXPECT_EQ(phase->runner.lock(), standing[0]);
  h.frame(0.0);
  EXPECT_EQ(h.battle->result, 0);
  EXPECT_FALSE(phase->prepare_pending);  // nobody speaks: the run starts at once
  ASSERT_EQ(phase->run_times.size(), 4u);
  const double expected[] = {0.998001, 0.923076, 0.848151, 0.773226};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(phase->run_times[i], expected[i], 1e-6);
  EXPECT_TRUE(h.battle->dear_active);
  h.frame(0.25);
  EXPECT_TRUE(phase->fade);
  h.frame(0.3);  // past the midpoint
  EXPECT_FALSE(h.battle->dear_active);
  h.frame(0.1);
  EXPECT_FALSE(phase->fade);  // released after 0.6
  for (int i = 0; i < 100 && h.battle->current_phase() == phase; ++i) h.frame(0.05);
  ASSERT_NE(h.battle->current_phase(), phase);
  EXPECT_STREQ(h.battle->current_phase()->name, "ending");
  EXPECT_FLOAT_EQ(enemy->position.x, 30 - 42.0f);
  ASSERT_FALSE(h.battle->kept_opacity.empty());  // the fallen unit's body stays hidden
  EXPECT_EQ(*h.battle->kept_opacity.back(), 0.0f);
  EXPECT_EQ(h.battle->log_lines.line_list.size(), 2u);  // texts 50 and 51
}

TEST_F(EscapeTest, FailedRunTurnsBackAndTheTurnGoesOn) {
  auto runner = Member(1, 10, {-1, 0, -1, 0});
  runner->position = {-10, 0, 0};
  auto fallen = Member(1, 0, {-2, 0, -2, 0});
  fallen->position = {-20, 0, 0};
  Enemy(1, 10);
  auto phase = std::make_shared<escape_fail_phase_t>(*h.battle, 1, runner->race_id);
  phase->enter();
  h.battle->running_phase = phase;
  h.frame(0.0);
  h.frame(0.55);
  EXPECT_FLOAT_EQ(fallen->position.x, -20 + 42.0f);  // the fallen join the runners at the midpoint
  for (int i = 0; i < 100 && phase->timer < 0; ++i) h.frame(0.05);
  ASSERT_GE(phase->timer, 0.0);
  EXPECT_FLOAT_EQ(fallen->position.x, -20.0f);  // and everybody is back
  EXPECT_EQ(h.battle->result, -3);
  h.frame(0.05);
  EXPECT_EQ(h.battle->current_phase(), phase);
  h.frame(0.06);
  ASSERT_NE(h.battle->current_phase(), phase);
  EXPECT_STREQ(h.battle->current_phase()->name, "end_check");
  EXPECT_EQ(h.battle->log_lines.line_list.size(), 2u);  // texts 50 and 52
}

// Caught off guard with the hook's say: a message the player closes, then the enemy's turn;
// without it the phase ends at once.
TEST_F(EscapeTest, OffGuardMessageWaitsForThePlayer) {
  Member(1, 10, {-1, 0, -1, 0});
  auto phase = std::make_shared<off_guard_phase_t>(*h.battle, 3);
  phase->enter();
  h.battle->running_phase = phase;
  h.frame(0.0);
  ASSERT_EQ(h.battle->pages.size(), 1u);
  EXPECT_EQ(h.battle->pages[0]->lines.size(), 1u);
  EXPECT_EQ(h.battle->log_lines.line_list.size(), 1u);
  h.frame(1.0);
  EXPECT_EQ(h.battle->current_phase(), phase);
  h.battle->pages[0]->close();
  EXPECT_EQ(h.battle->calls.back(), "sound se001");
  EXPECT_TRUE(h.battle->pages[0]->hidden);
  h.frame(0.0);
  EXPECT_NE(h.battle->current_phase(), phase);

  battle_holder_t plain;
  auto quiet = std::make_shared<off_guard_phase_t>(*plain.battle, 2);
  quiet->enter();
  plain.battle->running_phase = quiet;
  plain.frame(0.0);
  EXPECT_NE(plain.battle->current_phase(), quiet);
  EXPECT_TRUE(plain.battle->pages.empty());
}

}  // namespace
