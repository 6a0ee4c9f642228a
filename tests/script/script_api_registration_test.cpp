/*
 * Checks the script registration tables twice: as plain data and through a live Lua state. The
 * data check flattens the families of ScriptApiPackage() into one text line per entry and compares
 * them, in order, with a snapshot file. The other tests look at what registration leaves behind:
 * the globals under the entries' names, the values scripts read, the stack depth, and the answers
 * given before any game data is loaded.
 */
#include <gtest/gtest.h>

#include <tolua++.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "framework/core.h"
#include "frontend/title/title_data.h"
#include "gamedata/dun_tables.h"
#include "gamedata/gamedata_script_api.h"
#include "gamedata/quest_state.h"
#include "script/script_api_families.h"
#include "script/script_api_registration.h"
#include "script_fixture.h"

namespace {

using ScriptApiTest = LuaHostTest;

// Gives the snapshot's form of one entry: a constant named DIR_East with value 2 becomes "constant
// DIR_East 2". The cast drops any fraction of the value. Both variable kinds give the same word,
// so only the surrounding "class" and "end" lines show that a variable belongs to a class.
std::string Describe(const ScriptApiEntry& e) {
  std::ostringstream out;
  switch (e.kind) {
    case ScriptApiEntry::kFunction: out << "function " << e.name; break;
    case ScriptApiEntry::kConstant: out << "constant " << e.name << ' ' << static_cast<long long>(e.value); break;
    case ScriptApiEntry::kVariable:
    case ScriptApiEntry::kClassVariable: out << "variable " << e.name; break;
    case ScriptApiEntry::kClass: out << "class " << e.name; break;
    case ScriptApiEntry::kClassEnd: out << "end"; break;
  }
  return out.str();
}

std::vector<std::string> ExpectedPackage() {
  // A file that cannot be opened yields an empty list rather than an error; the caller's size
  // check turns that into a failure.
  std::ifstream in(VOSTREL_SOURCE_DIR "/tests/script/fixtures/script_api_package.txt");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(ScriptApiPackage, EntriesMatchTheSnapshotInOrder) {
  std::vector<std::string> actual;
  for (const ScriptApiList& family : ScriptApiPackage())
    for (const ScriptApiEntry& e : family) actual.push_back(Describe(e));
  const std::vector<std::string> expected = ExpectedPackage();
  // The literal has to change together with the snapshot when an entry is added or removed. Both
  // size checks are ASSERTs because the loop below indexes the two lists with one counter.
  ASSERT_EQ(expected.size(), 525u);
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(actual[i], expected[i]) << "entry " << i;
}

// Every function entry is what the globals table holds under its name; of a name
// registered twice the globals hold the later entry.
TEST_F(ScriptApiTest, GlobalsHoldTheRegisteredFunctionsAndConstants) {
  for (const ScriptApiList& family : ScriptApiPackage()) {
    for (const ScriptApiEntry& e : family) {
      // Variables are left out because a raw global need not exist for them: QuietNaN, for one, is
      // answered by a metamethod.
      if (e.kind != ScriptApiEntry::kFunction && e.kind != ScriptApiEntry::kConstant) continue;
      lua_getfield(L, LUA_GLOBALSINDEX, e.name);
      if (e.kind == ScriptApiEntry::kConstant) {
        EXPECT_EQ(lua_tonumber(L, -1), e.value) << e.name;
      } else {
        EXPECT_TRUE(lua_iscfunction(L, -1)) << e.name;
      }
      lua_pop(L, 1);
    }
  }
  // The loop above accepts either of two functions sharing a name. Collecting them in list order
  // makes hunt[1] the later one, which the global must hold.
  std::vector<lua_CFunction> hunt;
  for (const ScriptApiEntry& e : GameDataApi())
    if (std::string(e.name) == "BTL_GetHuntCount") hunt.push_back(e.function);
  ASSERT_EQ(hunt.size(), 2u);
  EXPECT_NE(hunt[0], hunt[1]);
  lua_getfield(L, LUA_GLOBALSINDEX, "BTL_GetHuntCount");
  EXPECT_EQ(lua_tocfunction(L, -1), hunt[1]);
  lua_pop(L, 1);
}

TEST_F(ScriptApiTest, ConstantsAndVariablesAsScriptsSeeThem) {
  ASSERT_TRUE(Run(R"(
    assert(DIR_East == 2 and DIR_EAST == 1 and DIR_None == -1 and DIR_NONE == -1)
    assert(T_PowW2 == 9 and T_POW2 == 9 and T_Pi4 == 26 and T_PI == nil)
    assert(T_SIZE == 2147483647 and BTL_RSL_Error == -3 and TAG_Camera == -20)
    assert(QuietNaN ~= QuietNaN and rawget(_G, 'QuietNaN') == nil)
    assert(NaN() ~= NaN())
    assert(type(USERICONINF) == 'table' and tolua == nil)  -- the runtime's own module is kept from scripts
  )"));
  EXPECT_EQ(ScriptErrorCount, 0);
}

TEST_F(ScriptApiTest, RegistrationLeavesTheStackAsItWas) {
  lua_State* fresh = luaL_newstate();
  // The pushed 7 gives a starting depth of 1, so a value left behind or one popped too many both
  // change the final count.
  lua_pushinteger(fresh, 7);
  RegisterScriptApi(fresh);
  EXPECT_EQ(lua_gettop(fresh), 1);
  lua_close(fresh);
}

// The families whose bodies come later still answer as their empty state does.
TEST_F(ScriptApiTest, LeastBodiesAnswerTheEmptyState) {
  // The state of a program that has read no tables, drawn no lots, ended no battle and shown no
  // title (tests before this one in the same process may have).
  gamedata::empty_dun_tables();
  ResetTitleData();
  gamedata::InitLots();
  // btl_result_() is expected to give back this same -3 below.
  velmora::g_lastBattleResult = -3;
  ASSERT_TRUE(Run(R"(
    assert(btl_result_() == -3 and get_level_cap() == 99 and btl_run_() == false)
    assert(id_to_name(5) == '' and DUN_GetFullName() == '' and DUN_GetResult() == 0)
    assert(BTL_GetQuestName(1) == nil and BTL_GetQuestMapNo(1) == nil and BTL_GetLots() == -1)
    assert(BTL_GetMaxLevel() == 99 and BTL_MaxMoney() == 99999999)
    assert(OBJ_GetDirID(1) == -1 and UNIT_GetDirID(1) == 2 and GetTitlePage() == -1)
    assert(_GetLoginParam('x') == nil and _GetCancelLabel() == nil and _text('a') == true)
    assert(_ClientWidthBase() == 1024 and _ClientHeightBase() == 576 and IsDebug() == false)
    assert(type(GetTimer()) == 'number')
  )")) << LogText();
}

}  // namespace
