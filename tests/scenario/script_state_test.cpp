// A load's silent replay against scripts that do not reach the saved page by themselves: one
// that gives the game to another process (the dungeon walking, a battle) ends the replay
// there, and one that waits for ever is given up without logging the same lines at every
// silent step.
#include <gtest/gtest.h>

#include <string>

#include "core/process.h"
#include "scenario/scenario_fixture.h"
#include "scenario/script_state.h"

namespace {

// Page 1 saved with no answers: format 1, page 1, no records.
constexpr std::uint8_t kPageOne[] = {1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};

// `hand_over(name)`: the script puts a process of that name on top, as `DUN_Begin` brings the
// dungeon there, and the game is that process's until it gives it back.
int HandOver(lua_State* L) {
  new CProcess(luaL_checkstring(L, 1));
  return 0;
}
// `bring_up(name)`: the process of that name comes back on top.
int BringUp(lua_State* L) {
  BringProcessToTopByName(luaL_checkstring(L, 1));
  return 0;
}

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class ReplayTest : public ScenarioTest {
 protected:
  void SetUp() override {
    ScenarioTest::SetUp();
    ClearScriptState();
  }
  void TearDown() override {
    ClearScriptState();
    ScenarioTest::TearDown();
  }
  void Start(const std::string& labels) {
    StartScript(labels);
    lua_register(GetScriptStack()->lua.State(), "hand_over", HandOver);
    lua_register(GetScriptStack()->lua.State(), "bring_up", BringUp);
    LoadScriptState(kPageOne, sizeof kPageOne);
  }
};

// A dungeon event's page: the script hands the game over before it, and each step of the
// script after that would only find the dungeon's result still empty. The replay stops where
// the game is the other process's, not a failure; no step runs after the hand-over. The same
// from under the system menu, where a load made from it runs.
TEST_F(ReplayTest, AScriptThatGivesTheGameToAnotherProcessEndsTheReplayThere) {
  for (const bool underMenu : {false, true}) {
    SCOPED_TRACE(underMenu ? "under the system menu" : "alone");
    ClearScenario();
    ClearScriptState();
    ClearLogText();
    Start("top = function()\n"
          "  print('entered')\n"
          "  hand_over('Dungeon')\n"
          "  while true do\n"
          "    wait()\n"
          "    print('result', 0)\n"
          "    if false then _text('the event') page(1) end\n"
          "  end\n"
          "end");
    CProcess* menu = underMenu ? new CProcess("SystemMenu") : nullptr;
    EXPECT_TRUE(ReplayToSavedPage());
    const std::string log = LogText();
    EXPECT_EQ(Count(log, "entered\r\n"), 1u) << log;
    EXPECT_EQ(log.find("result\t0"), std::string::npos) << log;
    EXPECT_NE(log.find("saveload:ReplayToSavedPage: the script gave the game to \"Dungeon\" at page 0 of 1; the load "
                       "goes on from there\r\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("error"), std::string::npos) << log;
    EXPECT_FALSE(IsReplayActive());
    EXPECT_TRUE(IsTopProcess("Dungeon"));
    if (menu) menu->Release();
  }
}

// A process that the script puts under itself (as `DUN_Load` leaves the dungeon under the
// scenario) and the system menu above the script (a load made from the menu) leave the game
// the script's: the replay runs on to its page.
TEST_F(ReplayTest, AProcessUnderTheScriptOrTheSystemMenuAboveItDoesNotEndTheReplay) {
  Start("top = function()\n"
        "  hand_over('Dungeon')\n"
        "  bring_up('Script')\n"
        "  bring_up('SystemMenu')\n"
        "  wait()\n"
        "  _text('the page')\n"
        "  page(1)\n"
        "end");
  CProcess* menu = new CProcess("SystemMenu");
  EXPECT_TRUE(ReplayToSavedPage()) << LogText();
  EXPECT_EQ(Scenario().pageCounter, 1);
  EXPECT_TRUE(IsTopProcess("SystemMenu"));
  EXPECT_EQ(LogText().find("gave the game"), std::string::npos) << LogText();
  menu->Release();
}

// A script that waits for ever on something the silent run never brings: its step's lines are
// logged once, then how many more steps logged them; steps that log other lines are logged
// as they come. The replay gives up as before, a failure.
TEST_F(ReplayTest, AReplayThatNeverReachesItsPageLogsARepeatedStepOnce) {
  Start("top = function()\n"
        "  print('waiting', 'first')\n"
        "  wait()\n"
        "  for i = 1, 3 do print('counting', i) wait() end\n"
        "  while true do\n"
        "    print('result', 0)\n"
        "    wait()\n"
        "    wait()\n"
        "  end\n"
        "end");
  EXPECT_FALSE(ReplayToSavedPage());
  const std::string log = LogText();
  for (const char* line : {"waiting\tfirst\r\n", "counting\t1\r\n", "counting\t2\r\n", "counting\t3\r\n",
                           "result\t0\r\n"})
    EXPECT_EQ(Count(log, line), 1u) << line << "\n" << log;
  // 10000 steps without a page: 4 before the loop, 9996 in it, half of which print the line.
  const std::string more = "saveload:ReplayToSavedPage: 4997 more silent steps logged the same lines\r\n";
  const std::string end = "saveload:ReplayToSavedPage: error. no page after 10000 steps at page 0 of 1\r\n";
  ASSERT_NE(log.find(more), std::string::npos) << log;
  EXPECT_LT(log.find("result\t0\r\n"), log.find(more));
  EXPECT_EQ(log.find(more) + more.size(), log.find(end)) << log;
  EXPECT_FALSE(IsReplayActive());
}

// Steps that reach pages are logged whole even when they log what the step before logged: only
// steps that find no page are counted. The replay's lines come in the order they were logged.
TEST_F(ReplayTest, StepsThatReachPagesAreLoggedEvenWhenTheyRepeat) {
  const std::uint8_t pageThree[] = {1, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0};
  StartScript("top = function()\n"
              "  for i = 1, 3 do\n"
              "    print('before a page')\n"
              "    wait()\n"
              "    print('before a page')\n"
              "    _text('page')\n"
              "    page(-1)\n"
              "  end\n"
              "end");
  LoadScriptState(pageThree, sizeof pageThree);
  EXPECT_TRUE(ReplayToSavedPage()) << LogText();
  const std::string log = LogText();
  // Each page's step logs the line after a step that logged it: the page's is written.
  EXPECT_EQ(Count(log, "before a page\r\n"), 6u) << log;
  EXPECT_EQ(log.find("more silent steps"), std::string::npos) << log;
}

}  // namespace
