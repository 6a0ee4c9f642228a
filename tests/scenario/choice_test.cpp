// Choices shown by `_param` and `_select`: the menu's lines and codes, the answer in
// "Result" and "Code", the selection history, the choice record file and the backlog; a
// replay answers from the history without a menu; `_branch` jumps by index.
#include <gtest/gtest.h>

#include "core/files/file_access.h"
#include "core/view.h"
#include "menu2/select_menu.h"
#include "scenario/backlog.h"
#include "scenario/choice_menu.h"
#include "scenario/read_records.h"
#include "scenario/save/slot_list.h"
#include "scenario/scenario_fixture.h"
#include "scenario/script_state.h"
#include "script/script_vars.h"

namespace {

class ChoiceTest : public ScenarioTest {
 protected:
  void SetUp() override {
    ScenarioTest::SetUp();
    ResetReadRecordsForTest();
    ClearScriptState();
    ResetChoices();
    ResetBacklog();
  }
  void TearDown() override {
    CSelectMenu::DeleteAll();
    ResetChoices();
    ClearScriptState();
    ResetBacklog();
    ResetReadRecordsForTest();
    ScenarioTest::TearDown();
  }
  // The script of every case: two lines from `_param`, one from `_select`, then the answer.
  void StartChoice(bool cancellable) {
    StartScript(std::string("top = function()\n"
                            "  _param('first', 5, '')\n"
                            "  _param('!*second', 7, 'a note')\n"
                            "  local result, code = choose(3, ") +
                (cancellable ? "true" : "false") +
                ", 0, 'third', '', 'never')\n"
                "  progress = result .. ',' .. code\n"
                "end");
    Frames(2);
  }
  // The choice record file as written.
  static std::vector<ChoiceEntry> RecordFile() {
    FileBuffer file = LoadFileBuffer(save::SaveFilePath(901).c_str());
    std::vector<ChoiceEntry> entries;
    if (file) { EXPECT_TRUE(ParseChoiceFile(file.data(), file.size(), &entries)); }
    return entries;
  }
};

TEST_F(ChoiceTest, LinesFromParamComeFirstAndTheAnswerGoesToHistoryRecordAndBacklog) {
  StartChoice(false);
  CSelectMenu* menu = CSelectMenu::Active();
  ASSERT_NE(menu, nullptr) << LogText();
  EXPECT_TRUE(IsChoiceShowing());
  ASSERT_EQ(menu->Count(), 3);  // the first empty text ends the answers
  const std::uint32_t codes[3] = {5, 7, 0};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(menu->GetItem(i)->user, codes[i]) << i;
  EXPECT_STREQ(menu->GetItem(0)->caption, " first ");
  EXPECT_STREQ(menu->GetItem(1)->caption, " second ");  // prefixes are not shown
  EXPECT_EQ(menu->GetItem(1)->colour, 0xFF0090FFu);
  EXPECT_TRUE(menu->GetItem(1)->flags & kItemDisabled);
  EXPECT_STREQ(menu->GetItem(1)->help, "a note");
  EXPECT_EQ(menu->current, 1);  // "!" put the cursor there
  Frames(3);
  EXPECT_EQ(Progress(), "");  // the script waits for the answer
  // The reader takes the third line: its index and its code.
  menu->current = 2;
  menu->Notify(kEventChosen, 2);
  EXPECT_FALSE(CSelectMenu::Exists(menu));
  EXPECT_FALSE(IsChoiceShowing());
  Frames(2);
  EXPECT_EQ(Progress(), "2,0");
  ASSERT_EQ(SelectionHistory().size(), 1u);
  EXPECT_EQ(SelectionHistory()[0].result, 2);
  EXPECT_EQ(SelectionHistory()[0].code, 0);
  ASSERT_FALSE(BacklogEntries().empty());
  EXPECT_EQ(BacklogEntries().back().name, "\x91\x49\x91\xf0");  // "選択"
  EXPECT_EQ(BacklogEntries().back().lines.at(0), " third ");
  const auto file = RecordFile();
  ASSERT_EQ(file.size(), 1u);
  EXPECT_EQ(file[0].script, "start");
  ASSERT_EQ(file[0].choices.size(), 4u);
  EXPECT_EQ(file[0].choices[3], std::vector<std::int32_t>{0});
}

// The menu is as tall as its answers while the room above the message area holds them with
// four lines to spare, as tall as that room allows when it does not (the rest scrolls), and one
// line tall when the room is less than that.
TEST_F(ChoiceTest, TheMenuIsAsTallAsItsAnswersUpToTheRoomItHas) {
  StartChoice(false);
  CSelectMenu* menu = CSelectMenu::Active();
  ASSERT_NE(menu, nullptr) << LogText();
  ASSERT_EQ(menu->Count(), 3);
  const int L = menu->lineHeight;
  ASSERT_GT(L, 0);
  const RECT saved = CurrentView().rect;
  struct Case {
    const char* what;
    int viewHeight;
    int lines;
  };
  const Case cases[] = {
      {"a roomy view: no blank line under the answers", 20 * L, 3},
      {"room for two lines", 6 * L + L / 2, 2},
      {"a crowded view: one line still stands", 3 * L, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CurrentView().rect = RECT{0, 0, saved.right, c.viewHeight};
    PlaceChoiceMenu(menu);
    EXPECT_EQ(menu->height, c.lines * L);
  }
  CurrentView().rect = saved;
}

TEST_F(ChoiceTest, ACancelledChoiceAnswersMinusOneOnlyWhenCancellable) {
  StartChoice(false);
  CSelectMenu* menu = CSelectMenu::Active();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->Notify(kEventCancel, 0), 0);  // refused
  EXPECT_TRUE(CSelectMenu::Exists(menu));
  CSelectMenu::DeleteAll();
  ClearScenario();
  ResetChoices();

  StartChoice(true);
  menu = CSelectMenu::Active();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->Notify(kEventCancel, 0), 1);
  Frames(2);
  EXPECT_EQ(Progress(), "-1,-1");
  ASSERT_EQ(SelectionHistory().size(), 1u);
  EXPECT_EQ(SelectionHistory()[0].result, -1);
  EXPECT_EQ(SelectionHistory()[0].code, -1);
  EXPECT_EQ(BacklogEntries().back().lines.at(0), "\x83\x4c\x83\x83\x83\x93\x83\x5a\x83\x8b");  // "キャンセル"
  EXPECT_TRUE(RecordFile().empty());  // a cancel is no answer to remember
}

TEST_F(ChoiceTest, AReplayAnswersFromTheHistoryAndLogsAMissingAnswer) {
  // A saved state of page 1 with one answer (2, 7): the replay runs the script to its page.
  const std::uint8_t block[] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 7, 0, 0, 0};
  StartScript("top = function()\n"
              "  local result, code = choose(3, false, 0, 'a', 'b', 'c')\n"
              "  local again = choose(4, false, 0, 'x')\n"
              "  progress = result .. ',' .. code\n"
              "  _text('after')\n"
              "  page(1)\n"
              "end");
  LoadScriptState(block, sizeof block);
  EXPECT_TRUE(ReplayToSavedPage());
  EXPECT_EQ(Progress(), "2,7");
  EXPECT_EQ(CSelectMenu::Active(), nullptr);  // no menu was shown
  EXPECT_NE(LogText().find("Script Loading Error. select(4)"), std::string::npos);
}

// A choice on the saved page itself is answered by the load from the history, answered or
// cancelled: the reader gave no answer there, so the backlog gets the page's question and
// text as they were read and no answer of "選択".
TEST_F(ChoiceTest, AChoiceReplayedOnTheSavedPageAddsNoAnswerToTheBacklog) {
  struct Case {
    const char* what;
    std::uint8_t result, code;  // the history's one record (0xFF: -1)
    const char* progress;
  } cases[] = {{"answered", 1, 1, "1,1"}, {"cancelled", 0xFF, 0xFF, "-1,-1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CSelectMenu::DeleteAll();
    ClearScenario();
    ResetChoices();
    ClearScriptState();
    ResetBacklog();
    const std::uint8_t r = c.result, k = c.code;
    const std::uint8_t fill = r == 0xFF ? 0xFF : 0;
    // Page 1 saved with the one answer: format 1, page 1, one record.
    const std::uint8_t block[] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, r, fill, fill, fill, k, fill, fill, fill};
    StartScript("top = function()\n"
                "  _name('mira') _text('which way?')\n"
                "  local result, code = choose(3, true, 0, 'up', 'down')\n"
                "  progress = result .. ',' .. code\n"
                "  _name('master') _text('after')\n"
                "  page(1)\n"
                "end");
    LoadScriptState(block, sizeof block);
    ASSERT_TRUE(ReplayToSavedPage()) << LogText();
    EXPECT_EQ(Progress(), c.progress);
    const auto& entries = BacklogEntries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "mira");
    EXPECT_EQ(entries[0].lines.at(0), "which way?");
    EXPECT_EQ(entries[1].name, "master");
    EXPECT_EQ(entries[1].lines.at(0), "after");
    // The history keeps the answer, for a save made again on this page.
    EXPECT_EQ(SelectionHistory().size(), 1u);
  }
}

TEST_F(ChoiceTest, IncludeLoadsAScriptFileOnce) {
  Put("script/extra.scb", "loads = (loads or 0) + 1");
  StartScript("top = function()\n"
              "  local a, b, c = _include('extra'), _include('extra'), _include('missing')\n"
              "  progress = tostring(a) .. tostring(b) .. tostring(c) .. loads\n"
              "end");
  Frames(2);
  EXPECT_EQ(Progress(), "truetruefalse1");
}

TEST_F(ChoiceTest, BranchJumpsToTheLabelOfItsIndexAndLogsAnIndexOutOfRange) {
  StartScript("top = function()\n"
              "  branch(16, 'a')\n"
              "  branch(1, 'a', 'b')\n"
              "  wait()\n"
              "  progress = 'not jumped'\n"
              "end,\n"
              "a = function() progress = 'a' end,\n"
              "b = function() progress = 'b' end");
  Frames(3);
  EXPECT_EQ(Progress(), "b");
  EXPECT_NE(LogText().find("Branch(16): error no. (16)"), std::string::npos);
}

// A choice with no answer that the reader may not cancel could never end: it answers -1 at
// once, recorded as a cancel is, and the script goes on; a cancellable one still waits.
TEST_F(ChoiceTest, AChoiceWithNoAnswerThatMayNotBeCancelledAnswersAtOnce) {
  StartScript("top = function()\n"
              "  local result, code = choose(4, false, 0)\n"
              "  progress = result .. ',' .. code\n"
              "end");
  Frames(2);
  EXPECT_EQ(Progress(), "-1,-1");
  EXPECT_EQ(CSelectMenu::Active(), nullptr);
  ASSERT_EQ(SelectionHistory().size(), 1u);
  EXPECT_EQ(SelectionHistory()[0].code, -1);
  EXPECT_NE(LogText().find("choice 4: _select has no answer to choose and may not be cancelled; it answers -1"),
            std::string::npos)
      << LogText();
  ClearScenario();
  ResetChoices();

  StartScript("top = function()\n"
              "  local result, code = choose(5, true, 0)\n"
              "  progress = result .. ',' .. code\n"
              "end");
  Frames(2);
  EXPECT_EQ(Progress(), "");
  CSelectMenu* menu = CSelectMenu::Active();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->Notify(kEventCancel, 0), 1);
  Frames(2);
  EXPECT_EQ(Progress(), "-1,-1");
}

}  // namespace
