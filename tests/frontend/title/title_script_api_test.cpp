/*
 * Drives the title script functions from Lua source strings and checks the globals they leave
 * behind: g_TitleItemList, g_TitleProcess, g_TitleInputDeadTime and the script variable Result.
 * Item files are built as raw records and put where the scripts look for them, so a script call
 * runs through name formatting, loading and list building. Order matters in the scripts: InitTitle
 * makes the list, BeginAddTitleItem sets a mark, EndAddTitleItem settles what stays, and
 * _ExecTitle starts the process. The name format check is also tested directly, without Lua.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "../../core/files/files_fixture.h"
#include "frontend/title/title_data.h"
#include "frontend/title/title_items.h"
#include "frontend/title/title_process.h"
#include "frontend/title/title_script_api.h"
#include "script/script_vars.h"
#include "script/lua_script.h"

namespace {

// A name may hold at most one conversion, and it must read a plain int; %% prints a percent sign
// and does not count. Flags, width and precision are allowed as digits, but %*d and %.*d would
// take a second argument, and %ld would read a long.
TEST(TitleNameFormat, AcceptsOneIntegerConversionAndNothingElse) {
  struct Case {
    const char* format;
    bool ok;
  } cases[] = {
      {"", true},           {"title_main", true},  {"page%d", true},     {"page%03d_%%", true},
      {"p%-4x", true},      {"p%.2u", true},       {"%d%d", false},      {"%s", false},
      {"%n", false},        {"page%", false},      {"%ld", false},       {"%*d", false},
      {"%d%s", false},      {"%.*d", false},       {"%1$d", false},      {"%f", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsTitleNameFormat(c.format), c.ok) << c.format;
}

class TitleScriptApi : public FilesFixture {
 protected:
  void SetUp() override {
    FilesFixture::SetUp();
    ResetTitleData();
    ASSERT_TRUE(lua_.Create());
  }
  // The title state lives in globals that outlast the fixture, so it is released after each test:
  // Lua closes first, then the process goes, then the item list, and the base fixture is torn down
  // last.
  void TearDown() override {
    lua_.Close();
    ReleaseTitleProcess();
    DestroyTitleItemList();
    ResetTitleData();
    FilesFixture::TearDown();
  }
  bool Run(const std::string& code) { return lua_.DoBuffer(code.data(), code.size(), "test"); }
  // Stores the expression in the Lua global value, reads it from the stack and pops it so the
  // stack stays balanced. A result that cannot be converted to a number reads as 0.
  double Number(const std::string& expression) {
    EXPECT_TRUE(Run("value = " + expression));
    lua_getglobal(lua_.State(), "value");
    const double v = lua_tonumber(lua_.State(), -1);
    lua_pop(lua_.State(), 1);
    return v;
  }
  LuaScript lua_;
};

// Builds one item record as raw bytes, zero except for two runs of 32-bit integers: eight at bytes
// 100 to 131 and four at 236 to 251. The offsets must match the record layout the loader reads.
std::string Item(std::int32_t left) {
  std::string b(kTitleItemRecordSize, '\0');
  const std::int32_t ints[] = {0, 0, 1, 1, 1, 1, 10, 10};  // layer..height: a single cell
  std::memcpy(b.data() + 100, ints, sizeof ints);
  const std::int32_t results[] = {left, -1, -1, 0};  // left, right, no name filter, every page
  std::memcpy(b.data() + 236, results, sizeof results);
  return b;
}

TEST_F(TitleScriptApi, AddTitleItemFormatsOnlyValidatedNames) {
  Put("data/page1.dat", Item(7));
  // This file has a literal %d in its name, so the result tells which path was taken: 7 means the
  // number was formatted in, 9 means the name was used untouched.
  Put("data/page%d.dat", Item(9));
  ASSERT_TRUE(Run("_AddTitleItem('page%d', 1, '')"));  // before InitTitle: nothing
  EXPECT_EQ(g_TitleItemList, nullptr);
  ASSERT_TRUE(Run("InitTitle() BeginAddTitleItem() _AddTitleItem('page%d', 1, '')"));
  ASSERT_EQ(g_TitleItemList->items.size(), 1u);
  EXPECT_EQ(g_TitleItemList->items[0]->leftResult, 7);
  ASSERT_TRUE(Run("_AddTitleItem('page%d', -1, '')"));  // used as it stands
  ASSERT_EQ(g_TitleItemList->items.size(), 2u);
  EXPECT_EQ(g_TitleItemList->items[1]->leftResult, 9);
  ClearLogText();
  // Each entry is Lua source, which is why the strings carry their own quotes and string.rep does
  // not. Each is tried both as the item name and as the third argument; the script must keep
  // running and the list must stay at two items.
  for (const char* hostile : {"'%s%s%s%s'", "'%n'", "'%d%n'", "'%1000000d'", "string.rep('a', 300)"}) {
    ASSERT_TRUE(Run(std::string("_AddTitleItem(") + hostile + ", 1, '')")) << hostile;
    ASSERT_TRUE(Run(std::string("_AddTitleItem('page%d', 1, ") + hostile + ")")) << hostile;
  }
  EXPECT_EQ(g_TitleItemList->items.size(), 2u);
  EXPECT_NE(LogText().find("Title: AddItem error."), std::string::npos);
  // EndAddTitleItem drops what existed before the mark.
  ASSERT_TRUE(Run("BeginAddTitleItem() _AddTitleItem('page%d', 1, '') EndAddTitleItem()"));
  ASSERT_EQ(g_TitleItemList->items.size(), 1u);
  EXPECT_EQ(g_TitleItemList->items[0]->leftResult, 7);
}

TEST_F(TitleScriptApi, PagesFlagsAndTheMouseWithoutATitle) {
  EXPECT_EQ(Number("GetTitlePage()"), -1);
  // With three pages the page number wraps at both ends: next from 3 gives 1, and back from 1
  // gives 3.
  ASSERT_TRUE(Run("SetTitleMode(0) SetTitlePageMax(3) SetTitlePage(3) NextTitlePage()"));
  EXPECT_EQ(Number("GetTitlePage()"), 1);
  ASSERT_TRUE(Run("BackTitlePage()"));
  EXPECT_EQ(Number("GetTitlePage()"), 3);
  EXPECT_EQ(Number("GetTitleMode()"), 0);
  EXPECT_EQ(Number("GetSave99Flag(5)"), 0);
  // None of these calls has a list or a process to work on here, yet the script must finish
  // without an error.
  ASSERT_TRUE(Run("ActiveMouse() InitMouse() ExitTitle() EndAddTitleItem() CaptureVisual(1)"));
  EXPECT_DOUBLE_EQ(g_TitleInputDeadTime, 0.1);
  g_TitleInputDeadTime = 0;
  ClearLogText();
  // Lua evaluates the second call only if the first gave a false value, so finding both log lines
  // below also shows that the name load reported failure.
  ASSERT_TRUE(Run("ok = LoadTitleNameData('missing') or LoadTitlePageData('missing')"));
  // A missing balloon file still answers true, unlike the other loaders, so no balloon line is
  // looked for in the log.
  ASSERT_TRUE(Run("assert(LoadTitleBalloonData('missing') and not LoadTitleFlagData(1))"));
  const std::string log = LogText();
  for (const char* line : {"Title: LoadName error.", "Title: LoadPage error.", "Title: LoadFlag error."})
    EXPECT_NE(log.find(line), std::string::npos) << line;
}

TEST_F(TitleScriptApi, OneTitleProcessAndItsLifeFromTheScripts) {
  Put("data/one.dat", Item(1));
  // A value left from before, so that the 0 checked below shows the title start cleared it.
  SetScriptVar("Result", 5);
  ASSERT_TRUE(Run("InitTitle() BeginAddTitleItem() _AddTitleItem('one', -1, '') EndAddTitleItem()"));
  ASSERT_EQ(g_TitleItemList->items.size(), 1u);
  EXPECT_EQ(g_TitleItemList->cursor.targets.size(), 1u);  // the clickable item is a cursor target
  ASSERT_TRUE(Run("_ExecTitle() _ExecTitle()"));
  ASSERT_NE(g_TitleProcess, nullptr);
  EXPECT_EQ(FindProcess("Title"), g_TitleProcess);
  EXPECT_EQ(ProcessCount(), 1u);  // a second _ExecTitle makes no second process
  EXPECT_EQ(GetScriptVar("Result"), 0);
  // Nothing added since BeginAddTitleItem: the items stay.
  ASSERT_TRUE(Run("BeginAddTitleItem() EndAddTitleItem()"));
  EXPECT_EQ(g_TitleItemList->items.size(), 1u);
  // Put to rest by a script, woken by ActiveMouse (input blocked a moment) and by ExitTitle.
  g_TitleProcess->active = g_TitleProcess->visible = false;
  ASSERT_TRUE(Run("ActiveMouse()"));
  EXPECT_TRUE(g_TitleProcess->active && g_TitleProcess->visible);
  EXPECT_DOUBLE_EQ(g_TitleInputDeadTime, 0.1);
  g_TitleInputDeadTime = 0;
  g_TitleProcess->active = false;
  ASSERT_TRUE(Run("ExitTitle()"));
  EXPECT_TRUE(g_TitleProcess->active);
  EXPECT_TRUE(g_TitleItemList->exit);
  // InitTitle lets the running title go and starts an empty list.
  ASSERT_TRUE(Run("InitTitle()"));
  EXPECT_EQ(g_TitleProcess, nullptr);
  EXPECT_EQ(FindProcess("Title"), nullptr);
  ASSERT_NE(g_TitleItemList, nullptr);
  EXPECT_TRUE(g_TitleItemList->items.empty());
}

}  // namespace
