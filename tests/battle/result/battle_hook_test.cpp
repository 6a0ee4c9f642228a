// The battle's script hooks "btl_off_guard" and "btl_lapis_spall": called with the five
// figures in protected mode, answered through the stack, which is restored when the answer
// goes, whether the function answers, fails or is missing.
#include <gtest/gtest.h>

#include <lua.hpp>
#include <memory>
#include <sstream>
#include <utility>

#include "battle/battle_helpers.h"
#include "battle/result/battle_hook.h"

namespace {

using namespace velmora::battle;

// Lua states are freed with lua_close, not delete. unique_ptr skips the deleter when it holds
// null.
struct lua_closer_t {
  void operator()(lua_State* L) const { lua_close(L); }
};

class BattleHooks : public ::testing::Test {
 protected:
  // Each test gets a fresh state, so globals set by one test are absent in the next. The standard
  // libraries supply error() for the failing scripts.
  void SetUp() override {
    state_.reset(luaL_newstate());
    luaL_openlibs(L());
  }
  lua_State* L() { return state_.get(); }
  // A failed chunk leaves its message on top of the stack, which the assertion prints. ASSERT_EQ
  // returns from Run only, so the calling test goes on.
  void Run(const char* chunk) { ASSERT_EQ(luaL_dostring(L(), chunk), 0) << lua_tostring(L(), -1); }
  std::unique_ptr<lua_State, lua_closer_t> state_;
};

TEST_F(BattleHooks, EachHookGetsTheFiveFiguresAndItsResultsStayUntilTheAnswerGoes) {
  // Each figure takes its own decimal place, so 1, 2, 3, 4, 5 give 12345 and any swapped pair
  // would change the number. The second hook gives -(1 + 2 + 3 + 4 + 5) = -15.
  Run("function btl_off_guard(g, p, e, pc, ec) return g * 10000 + p * 1000 + e * 100 + pc * 10 + ec, 'more' end\n"
      "function btl_lapis_spall(g, p, e, pc, ec) return -(g + p + e + pc + ec) end");
  lua_pushstring(L(), "below");  // the caller's own value stays where it was
  const int top = lua_gettop(L());
  {
    // The inner block ends the life of r before the stack height is checked again, since its
    // destruction is what drops the results.
    const velmora::lua::call_result_t r = call_btl_off_guard(L(), 1, 2, 3, 4, 5);
    ASSERT_TRUE(r.success);
    ASSERT_EQ(r.count, 2);
    EXPECT_EQ(r.base, top);
    EXPECT_EQ(lua_tointeger(L(), r.index(0)), 12345);
    EXPECT_STREQ(lua_tostring(L(), r.index(1)), "more");
    EXPECT_TRUE(read_hook_answer("btl_off_guard", r).is_true);
  }
  EXPECT_EQ(lua_gettop(L()), top);
  {
    const velmora::lua::call_result_t r = call_btl_lapis_spall(L(), 1, 2, 3, 4, 5);
    const hook_answer_t answer = read_hook_answer("btl_lapis_spall", r);
    EXPECT_TRUE(answer.answered);
    ASSERT_TRUE(answer.is_number);
    EXPECT_EQ(answer.number, -15.0);
  }
  EXPECT_EQ(lua_gettop(L()), top);
  EXPECT_STREQ(lua_tostring(L(), -1), "below");
}

TEST_F(BattleHooks, AMissingFailingOrSilentHookGivesNoAnswer) {
  const struct {
    const char* script;
    bool success;
  } cases[] = {
      {"btl_off_guard = nil", false},                             // missing: the call of nil fails
      {"btl_off_guard = 3", false},                               // not a function
      {"function btl_off_guard() error('broken') end", false},    // a script error
      {"function btl_off_guard() end", true},                     // returns nothing: the opening stays
  };
  // The cases share one state, and each script replaces the global left by the one before.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    Run(c.script);
    const int top = lua_gettop(L());
    {
      const velmora::lua::call_result_t r = call_btl_off_guard(L(), 12, 3, 4, 2, 5);
      EXPECT_EQ(r.success, c.success);
      const hook_answer_t answer = read_hook_answer("btl_off_guard", r, false);
      EXPECT_FALSE(answer.answered);
      EXPECT_FALSE(answer.is_true);
    }
    EXPECT_EQ(lua_gettop(L()), top);
  }
}

TEST_F(BattleHooks, AThousandCallsLeaveTheStackAsItWas) {
  // The counter rises before the error, so failing calls count too: of 1000 calls, 333 fail and
  // 667 return 50.
  Run("calls = 0\nfunction btl_lapis_spall(...) calls = calls + 1 if calls % 3 == 0 then error('x') end return 50 end");
  const int top = lua_gettop(L());
  for (int i = 0; i < 1000; ++i) {
    { const auto r = call_btl_lapis_spall(L(), i, 1, 1, 1, 1); }
    { const auto r = call_btl_off_guard(L(), i, 1, 1, 1, 1); }  // missing
    // Checked on every pass, so a leak is reported at the first call that causes it.
    ASSERT_EQ(lua_gettop(L()), top) << "after call " << i;
  }
  lua_getglobal(L(), "calls");
  EXPECT_EQ(lua_tointeger(L(), -1), 1000);
}

TEST(BattlePairWriter, WritesBothNumbersInParentheses) {
  std::ostringstream out;
  // Called by its qualified name because argument-dependent lookup for a std::pair of ints
  // searches only std.
  velmora::operator<<(out, std::make_pair(-3, 12));
  EXPECT_EQ(out.str(), "(-3,12)");
}

}  // namespace
