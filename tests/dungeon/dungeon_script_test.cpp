// The DUN_ functions of the dungeon process as scripts call them without a dungeon: nothing is
// loaded, every read gives its empty value, and wrong calls are refused by name.
#include <gtest/gtest.h>

#include <string>

#include "../script/script_fixture.h"
#include "dungeon/dun_main.h"

namespace {

using DungeonScriptTest = LuaHostTest;

TEST_F(DungeonScriptTest, WithoutADungeonReadsAreEmptyAndALoadWithoutANameFails) {
  ASSERT_EQ(DunMainInstance, nullptr);
  ASSERT_TRUE(Run("DUN_SetResult(3) DUN_SetParam(1, 4) DUN_SetEnable(true) DUN_Begin() DUN_Release()\n"
                  "r = {DUN_IsValid(), DUN_GetResult(), DUN_GetParam(1), DUN_GetParam(7), DUN_GetFullName(),\n"
                  "     DUN_Load(nil, 0, false)}"));
  ASSERT_TRUE(Run("assert(r[1] == false and r[2] == 0 and r[3] == 0 and r[4] == 0 and r[5] == '' and r[6] == false)"))
      << LogText();
  EXPECT_EQ(DunMainInstance, nullptr);
}

TEST_F(DungeonScriptTest, WrongArgumentsAreRefusedByName) {
  ClearLog();
  EXPECT_FALSE(Run("DUN_Load('floor', 'x', false)"));
  EXPECT_FALSE(Run("DUN_GetParam()"));
  EXPECT_NE(LogText().find("DUN_Load"), std::string::npos) << LogText();
  EXPECT_NE(LogText().find("DUN_GetParam"), std::string::npos) << LogText();
  EXPECT_EQ(DunMainInstance, nullptr);
}

}  // namespace
