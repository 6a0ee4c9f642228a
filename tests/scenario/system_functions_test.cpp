// The scripts' system functions: random numbers and the lot, the system flags with their
// side effects, the registry values scripts may reach, and the posted slot and quit
// commands.
#include <gtest/gtest.h>

#include <climits>

#include "core/random.h"
#include "core/registry.h"
#include "platform/settings_store.h"
#include "scenario/save/game_save.h"
#include "scenario/script_random.h"
#include "script/script_vars.h"
#include "scenario_fixture.h"

namespace {

// The tests call the script functions through Lua, then look at the C++ state behind them. The
// settings store points into the scratch folder while a test runs, and the generator's state is
// put back so that draws made here do not shift the sequence for later tests.
class SystemFunctionsTest : public ScenarioTest {
 protected:
  void SetUp() override {
    ScenarioTest::SetUp();
    platform::SettingsStore::Instance().SetFolder(folder_.File("config"));
    InitScript();
    savedRandom_ = g_Random;
  }
  void TearDown() override {
    g_Random = savedRandom_;
    ClearLot();
    platform::SettingsStore::Instance().SetFolder("");
    ScenarioTest::TearDown();
  }
  // Runs Lua code and returns the global "r" as text.
  static std::string Run(const std::string& code) {
    // The global r stays in the Lua state between calls, so a snippet that does not set it returns
    // an earlier result. It must be nil, a boolean, a number or a string, because lua_tostring
    // gives a null pointer for other types.
    lua_State* L = GetScriptStack()->lua.State();
    if (luaL_dostring(L, code.c_str()) != 0) {
      std::string error = lua_tostring(L, -1);
      lua_pop(L, 1);
      return "error: " + error;
    }
    lua_getglobal(L, "r");
    std::string text = lua_isnil(L, -1) ? "nil" : lua_isboolean(L, -1) ? (lua_toboolean(L, -1) ? "true" : "false")
                                                                       : lua_tostring(L, -1);
    lua_pop(L, 1);
    return text;
  }
  Xorshift128 savedRandom_{1, 2, 3, 4};
};

TEST_F(SystemFunctionsTest, RandomStaysInItsRangeEvenAtTheEdgesOfTheIntegers) {
  struct Case {
    std::int32_t a, b, lo, hi;
  };
  // Equal arguments mean a count: (5, 5) draws 0 to 4 and (-3, -3) draws 0 to 2. Different ones
  // are bounds in either order, both included. INT_MIN has no positive counterpart in 32 bits, and
  // INT_MIN to INT_MAX spans 2^32 values, one more than an unsigned 32-bit count can hold.
  const Case cases[] = {
      {5, 5, 0, 4},           {0, 0, 0, 0},           {7, 3, 3, 7},
      {-3, -3, 0, 2},         {INT_MIN, INT_MIN, 0, INT_MAX},
      {INT_MIN, INT_MAX, INT_MIN, INT_MAX},           {INT_MAX - 1, INT_MAX, INT_MAX - 1, INT_MAX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " " << c.b);
    for (int i = 0; i < 200; ++i) {
      const std::int32_t v = ScriptRandom(c.a, c.b);
      EXPECT_GE(v, c.lo);
      EXPECT_LE(v, c.hi);
    }
  }
  // (0, 0) takes no step of the generator.
  const Xorshift128 before = g_Random;
  ScriptRandom(0, 0);
  EXPECT_EQ(before.w, g_Random.w);
  for (int i = 0; i < 100; ++i) {
    const float f = ScriptFRandom(2.0f, 2.0f);
    EXPECT_GE(f, 0.0f);
    EXPECT_LT(f, 2.0f);
  }
  EXPECT_EQ(Run("r = _random(7, 3) >= 3 and _random(7, 3) <= 7"), "true");
}

TEST_F(SystemFunctionsTest, TheLotDrawsByWeightAndNeverAZeroWeight) {
  EXPECT_EQ(DrawLot(), -1);
  // Entries of weight 0 leave the total at 0, which draws -1 just like an empty lot. They are
  // still in the lot when 3 joins with weight 5, so the draws below must pass over them.
  AddLot(1, 0);
  AddLot(2, 0);
  EXPECT_EQ(DrawLot(), -1);
  AddLot(3, 5);
  AddLot(4, 0);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(DrawLot(), 3);
  EXPECT_EQ(Run("_clearlot() _setlot(10, 1) _setlot(20, 3) r = _totallot()"), "4");
  int counts[2] = {};
  // The comparison picks the index: counts[1] holds the draws of 20. Weights of 3 to 1 make about
  // 300 against 100 in 400 draws, so chance can hardly turn the order round.
  for (int i = 0; i < 400; ++i) counts[DrawLot() == 20]++;
  EXPECT_GT(counts[1], counts[0]);
}

TEST_F(SystemFunctionsTest, SystemFlagsReportTheirOldValueAndActOnTheModes) {
  struct Case {
    const char* code;
    const char* result;
  };
  // The rows run in order on one script state: the first sets flag 0 and reports the old false,
  // the second clears it and reports the true left by the first.
  const Case cases[] = {
      {"r = _SetSystemFlag(0, true)", "false"},
      {"r = _SetSystemFlag(0, false)", "true"},
      {"r = _GetSystemFlag(0)", "false"},
      {"r = _SetSystemFlag(14, true)", "false"},   // never reports
      {"r = _SetSystemFlag(7, true)", "false"},    // read only
      {"r = _GetSystemFlag(7)", "false"},
      {"r = _SetSystemFlag(25, true)", "false"},
      {"r = _GetSystemFlag(-1)", "false"},
      {"_SetSystemFlag(17, true) r = _GetSystemFlag(17)", "true"},
      {"_SetSystemFlag(17, false) r = _GetSystemFlag(17)", "false"},
  };
  for (const Case& c : cases) EXPECT_EQ(Run(c.code), c.result) << c.code;
  // 3 is auto mode; 8 locks input and ends both modes; 4 ends skip mode.
  EXPECT_EQ(Run("_SetSystemFlag(3, true) r = _GetSystemFlag(3)"), "true");
  EXPECT_EQ(AutoModeFlag, 1);
  // Auto mode is still on from the call above, so flag 8 has both modes to end.
  SkipModeFlag = 1;
  EXPECT_EQ(Run("r = _SetSystemFlag(8, true)"), "false");
  EXPECT_EQ(AutoModeFlag, 0);
  EXPECT_EQ(SkipModeFlag, 0);
  // The input lock is lifted first, so that flag 4 alone accounts for the end of skip mode.
  Run("_SetSystemFlag(8, false)");
  SkipModeFlag = 1;
  Run("_SetSystemFlag(4, true)");
  EXPECT_EQ(SkipModeFlag, 0);
  // 22 tells a strict wait was cut short.
  Scenario().strictWaitState = -1;
  EXPECT_EQ(Run("r = _GetSystemFlag(22)"), "true");
}

TEST_F(SystemFunctionsTest, ScriptsReachOnlyTheGamesOwnRegistryValues) {
  EXPECT_EQ(Run("r = _getregistry('NoSuchValue')"), "0");
  EXPECT_EQ(Run("_setregistry('Chapter', 3.7) r = _getregistry('Chapter')"), "3");
  std::int32_t stored = 0;
  EXPECT_TRUE(ReadRegistryValue("main", "Chapter", &stored, 4));
  EXPECT_EQ(stored, 3);
  // Consent, account and crash markers are refused with a log line.
  const std::int32_t one = 1;
  // Written from C++ so that the value exists: the 0 a script then reads comes from the refusal,
  // not from a missing value.
  WriteRegistryValue("main", "SafetyQuit", REG_DWORD, &one, 4);
  EXPECT_EQ(Run("r = _getregistry('SafetyQuit')"), "0");
  // The lower-case spelling checks that the refusal ignores case, as registry value names do.
  Run("_setregistry('ConnectNetwork', 0) _setregistry('useraccount', 5)");
  std::int32_t consent = 7;
  EXPECT_FALSE(ReadRegistryValue("main", "ConnectNetwork", &consent, 4));
  EXPECT_FALSE(ReadRegistryValue("main", "UserAccount", &consent, 4));
  EXPECT_NE(ScratchFolder::Read(logPath_).find("registry value \"ConnectNetwork\" is not available to scripts"),
            std::string::npos);
}

TEST_F(SystemFunctionsTest, SlotCommandsAndQuittingArePostedNotRunInsideTheScript) {
  MSG msg;
  // Messages left from the set-up would otherwise be taken for the first command's.
  while (PeekMessageA(&msg, PM_REMOVE)) {}
  // A save point has filled the image that the save commands write.
  const save::SaveImageHeader savedHeader = save::CurrentSaveImage().header;
  save::CurrentSaveImage().header.size = save::kSaveHeaderSize;
  struct Case {
    const char* code;
    UINT message;
    WPARAM wParam;
  };
  // The low word is the command: 40400 + 3 = 40403 saves slot 3, and 40200 loads slot 0. Slot 120
  // is beyond the last slot, 109, so its command is 0, though a message is still posted.
  const Case cases[] = {
      {"_SaveGameFile(3, -1)", WM_COMMAND, (WPARAM{0x7F01} << 16) | 40403},
      {"_SaveGameFile(120, 1)", WM_COMMAND, (WPARAM{0x7F00} << 16) | 0},
      {"_LoadGameFile(0, 0)", WM_COMMAND, 40200},
      {"_QuitGame(true)", WM_APP_CLOSE_NOW, 0},
      {"_QuitGame(false)", WM_CLOSE, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    Run(c.code);
    ASSERT_TRUE(PeekMessageA(&msg, PM_REMOVE));
    EXPECT_EQ(msg.message, c.message);
    EXPECT_EQ(msg.wParam, c.wParam);
    EXPECT_FALSE(PeekMessageA(&msg, PM_REMOVE));
  }
  save::CurrentSaveImage().header = savedHeader;
}

TEST_F(SystemFunctionsTest, TextSettingsKeepTheirLimits) {
  EXPECT_EQ(Run("_SetTextColumn(0) r = _GetTextColumn()"), "28");
  EXPECT_EQ(Run("_SetTextColumn(20) r = _GetTextColumn()"), "20");
  Run("_SetTextDrawPoint(-20000, 5)");
  EXPECT_EQ(TextQueueState().drawPointX, kNoDrawPoint);
  EXPECT_EQ(TextQueueState().drawPointY, 5);
  EXPECT_EQ(Run("r = _GetTextFontSizeBase() .. ' ' .. _GetTextHeightBase() .. ' ' .. _GetTextHeight()"),
            "22 30 30");
  EXPECT_EQ(Run("r = _VisualWidth() .. ' ' .. _ClientHeightBase()"), "1024 576");
  Run("_SetEnterCursor(false, true, true)");
  EXPECT_FALSE(Scenario().cursorEnabled);
  EXPECT_TRUE(Scenario().cursorFollowsText);
  EXPECT_TRUE(Scenario().cursorWithoutSprite);
}

}  // namespace

namespace {

TEST_F(SystemFunctionsTest, FontNameAndFrameCommandsSetTheCurrentWindow) {
  Run("_font(1.0, true, false, false, false, '', 255, 255, 255)");
  const MessageWindow& w = GetMessageWindow(0);
  EXPECT_EQ(w.style.lfHeight, 22);
  EXPECT_EQ(w.style.lfWeight, 700);
  EXPECT_EQ(std::string(w.style.lfFaceName), std::string(DefaultMessageStyle().lfFaceName));
  EXPECT_EQ(w.colour, 0xFFFFFFFFu);
  Run("_font(1.5, false, true, false, false, 'Arial', 300, 1, 2)");
  // The size is a factor on the base size of 22: 22 * 1.5 = 33.
  EXPECT_EQ(w.style.lfHeight, 33);
  EXPECT_EQ(w.style.lfItalic, 1);
  // 300 is 0x12C and only its low byte, 0x2C, goes into the colour, so red wraps instead of
  // stopping at 255.
  EXPECT_EQ(w.colour, 0xFF2C0102u);
  SetScriptVar("Code", 77);
  Run("_name('#3')");
  EXPECT_EQ(w.speaker, "77");
  EXPECT_EQ(w.lineIndex, -1);
  Run("_name('*nobody')");
  EXPECT_EQ(w.speaker, "");
  // The upper window is the current one while flag 17 is set.
  Run("_SetSystemFlag(17, true) _frame('*', 'back.png', false)");
  EXPECT_EQ(GetMessageWindow(1).frameName, "*");
  EXPECT_EQ(GetMessageWindow(1).backgroundName, "back.png");
  EXPECT_EQ(GetMessageWindow(0).frameName, "");
  // One half of {ab/cd} counts 2, ef counts 2 and the colour tag nothing.
  EXPECT_EQ(Run("r = _GetMsgLength('{ab/cd}ef[FF0000]')"), "4");
}

}  // namespace
