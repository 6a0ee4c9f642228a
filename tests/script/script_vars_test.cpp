/*
 * Checks the two stores of named script variables, one for the script variables and one for the
 * global ones, through the C++ functions and through Lua. Both stores outlive a single call and
 * are reached without a handle, so the fixture empties them before and after each test. The tests
 * cover how a cell's bytes are read as integer or double, missing and null names, and which events
 * empty which store.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

#include "scenario/game_state.h"
#include "script/script_system.h"
#include "script/script_vars.h"
#include "script_fixture.h"

namespace {

class ScriptVarsTest : public LuaHostTest {
 protected:
  void SetUp() override {
    LuaHostTest::SetUp();
    ClearScriptVars();
    ClearGlobalScriptVars();
  }
  void TearDown() override {
    ClearScriptVars();
    ClearGlobalScriptVars();
    LuaHostTest::TearDown();
  }
};

TEST_F(ScriptVarsTest, CellsAreUntaggedEightBytes) {
  SetScriptVar("a", -1);
  // An integer fills the low four bytes and leaves the high ones zero, so -1 is not sign-extended
  // to eight bytes of 0xFF.
  EXPECT_EQ(std::bit_cast<std::uint64_t>(GetScriptVarF("a")), 0x00000000FFFFFFFFull);
  EXPECT_EQ(GetScriptVar("a"), -1);
  SetScriptVarF("f", 1.5);
  EXPECT_EQ(GetScriptVarF("f"), 1.5);
  EXPECT_EQ(GetScriptVar("f"), 0);  // the low four bytes of 1.5
  // The integer read takes the low half, 0x80000001, which is -2147483647; the high half
  // 0x12345678 is ignored.
  SetScriptVarRaw("r", 0x1234567880000001ull);
  EXPECT_EQ(GetScriptVar("r"), static_cast<int>(0x80000001u));
  SetScriptVar("r", 7);  // an integer write clears the high bytes
  EXPECT_EQ(ScriptVars().at("r"), 7u);
}

TEST_F(ScriptVarsTest, NamesAreCaseSensitiveAndMissingNamesReadZero) {
  SetScriptVar("a", 1);
  SetScriptVar("A", 2);
  EXPECT_EQ(GetScriptVar("a"), 1);
  EXPECT_EQ(GetScriptVar("A"), 2);
  EXPECT_EQ(GetScriptVar("b"), 0);
  EXPECT_EQ(GetScriptVarF("b"), 0.0);
  EXPECT_FALSE(HasScriptVar("b"));
  EXPECT_FALSE(HasScriptVar(nullptr));
  EXPECT_EQ(GetScriptVar(nullptr), 0);
  SetScriptVar(nullptr, 3);
  // Only "a" and "A" are counted: reading or testing "b" adds no entry, and the write under a null
  // name is dropped.
  EXPECT_EQ(ScriptVars().size(), 2u);
}

TEST_F(ScriptVarsTest, GlobalVariablesAreASeparateStore) {
  SetGlobalScriptVar("a", 5);
  SetScriptVar("a", 1);
  EXPECT_EQ(GetGlobalScriptVar("a"), 5);
  EXPECT_TRUE(HasGlobalScriptVar("a"));
  EXPECT_FALSE(HasGlobalScriptVar("b"));
  ClearScriptVars();
  EXPECT_EQ(GetGlobalScriptVar("a"), 5);
  ClearGlobalScriptVars();
  EXPECT_FALSE(HasGlobalScriptVar("a"));
}

TEST_F(ScriptVarsTest, ScriptsReachBothStores) {
  ASSERT_TRUE(Run(R"(
    SetVar('n', 3); SetVarF('x', 0.25)
    assert(GetVar('n') == 3 and GetVarF('x') == 0.25 and HasVar('n') and not HasVar('m'))
    SetGlobalVar('g', 9)
    assert(GetGlobalVar('g') == 9 and HasGlobalVar('g') and not HasVar('g'))
    InitGlobalVar()
    assert(not HasGlobalVar('g') and GetVar('n') == 3)  -- the script variables stay
  )"));
  // Lua and C++ share one store, so the value is still readable here after the chunk has ended.
  EXPECT_EQ(GetScriptVar("n"), 3);
}

// nil passes the string check but names no variable; the script goes on.
TEST_F(ScriptVarsTest, ANilNameReadsZeroAndWritesNothing) {
  ASSERT_TRUE(Run(R"(
    SetVar(nil, 1); SetVarF(nil, 1); SetGlobalVar(nil, 1)
    assert(GetVar(nil) == 0 and GetVarF(nil) == 0 and not HasVar(nil))
    assert(GetGlobalVar(nil) == 0 and not HasGlobalVar(nil))
  )"));
  EXPECT_TRUE(ScriptVars().empty());
  EXPECT_TRUE(GlobalScriptVars().empty());
  EXPECT_NE(LogText().find("SetVar: error. the name is nil.\r\n"), std::string::npos);
  EXPECT_NE(LogText().find("HasGlobalVar: error. the name is nil.\r\n"), std::string::npos);
}

TEST_F(ScriptVarsTest, ANewGameStateAndReleasingTheSystemEmptyOnlyTheScriptVariables) {
  SetScriptVar("a", 1);
  SetGlobalScriptVar("g", 1);
  InitGameState(false);
  EXPECT_FALSE(HasScriptVar("a"));
  // The variable is set again because the new game state has already removed it; otherwise the
  // check after the release would prove nothing.
  SetScriptVar("a", 1);
  ReleaseScript();
  EXPECT_FALSE(HasScriptVar("a"));
  EXPECT_TRUE(HasGlobalScriptVar("g"));
}

}  // namespace
