// The message box of `_Message`: its text split into lines of three kinds, the backlog's
// text without braced groups, and the box's handler.
#include <gtest/gtest.h>

#include <string>

#include "menu2/select_menu.h"
#include "scenario/backlog.h"
#include "scenario/message_box.h"
#include "scenario/scenario_fixture.h"

namespace {

TEST(MessageBoxText, LinesSplitAtBreaksAndSlashesAndTakeTheirKindFromTheMarker) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
    std::vector<std::uint32_t> flags;
  };
  const Case cases[] = {
      {"one/two\r\nthree\nfour", {"one", "two", "three", "four"}, {0x2, 0x2, 0x2, 0x2}},
      {"*Title/+centred/plain", {"Title", "centred", "plain"}, {0x2 | 0x8, 0x2 | 0x4, 0x2}},
      {"//a\n\n/", {"a"}, {0x2}},  // empty pieces make no line
      {"", {}, {}},
      // A double-byte character whose second byte is '\' or '|' is never split.
      {"\x95\x5c/\x83\x7c", {"\x95\x5c", "\x83\x7c"}, {0x2, 0x2}},
  };
  for (const Case& c : cases) {
    const std::vector<MessageBoxLine> lines = ParseMessageBoxText(c.text);
    ASSERT_EQ(lines.size(), c.lines.size()) << c.text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i].text, c.lines[i]) << c.text;
      EXPECT_EQ(lines[i].flags, c.flags[i]) << c.text;
      EXPECT_EQ(lines[i].colour, lines[i].flags & 0x8 ? 0xFF0090FFu : 0xFFFFFFFFu) << c.text;
    }
  }
}

TEST(MessageBoxText, ALongTextIsCutBetweenCharactersNeverOverrun) {
  std::string text(4094, 'a');
  text += "\x82\xa0";  // a double-byte character across the 4095-byte limit
  text += "tail";
  const std::vector<MessageBoxLine> lines = ParseMessageBoxText(text);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text, std::string(4094, 'a'));
}

TEST(MessageBoxText, BracedGroupsLeaveTheBacklogText) {
  EXPECT_EQ(StripBraceGroups("a{x}b{yy}c\n"), "abc\n");
  EXPECT_EQ(StripBraceGroups("keep{open"), "keep");
  EXPECT_EQ(StripBraceGroups("\x82\x6f{\x82\x7d}"), "\x82\x6f");  // '}' as a trail byte does not close
  EXPECT_EQ(StripBraceGroups("no braces"), "no braces");
}

class MessageBoxTest : public ScenarioTest {
 protected:
  void TearDown() override {
    CSelectMenu::DeleteAll();
    ResetBacklog();
    ScenarioTest::TearDown();
  }
};

TEST_F(MessageBoxTest, TheBoxHoldsTheScriptUntilDismissedAndGoesToTheBacklog) {
  ResetBacklog();
  StartScript("top = function()\n"
              "  _Message('*Head/line {x}one/+end', true, 0.25)\n"
              "  wait()\n"
              "  progress = 'closed'\n"
              "end");
  Frames(2);
  CSelectMenu* box = CSelectMenu::Active();
  ASSERT_NE(box, nullptr);
  ASSERT_EQ(box->Count(), 3);
  EXPECT_STREQ(box->GetItem(0)->caption, "Head");
  EXPECT_TRUE(box->flags & kMenuModal);
  ASSERT_FALSE(BacklogEntries().empty());
  EXPECT_EQ(BacklogEntries().back().lines.at(0), "Head\nline one\nend\n");
  EXPECT_TRUE(BacklogEntries().back().name.empty());
  Frames(3);
  EXPECT_EQ(Progress(), "");
  // Down on a line before the last does nothing; on the last it dismisses the box.
  box->current = 1;
  EXPECT_EQ(box->Notify(kEventDown, 1), 0);
  EXPECT_TRUE(CSelectMenu::Exists(box));
  box->current = 2;
  EXPECT_EQ(box->Notify(kEventDown, 2), 1);
  EXPECT_FALSE(CSelectMenu::Exists(box));
  Frames(2);
  EXPECT_EQ(Progress(), "closed");
}

TEST_F(MessageBoxTest, UpOnTheFirstLineOpensTheBacklogAndItsCloseLeavesTheBoxActive) {
  ResetBacklog();
  CSelectMenu* box = ShowMessageBox(0.3, "first/second", true);
  ASSERT_NE(box, nullptr);
  box->current = 1;
  box->Notify(kEventUp, 1);
  EXPECT_FALSE(IsBacklogOpen());  // not on the first line
  box->current = 0;
  box->Notify(kEventUp, 0);
  ASSERT_TRUE(IsBacklogOpen());
  EXPECT_TRUE(box->flags & kMenuHidden);  // hidden while the backlog is open
  EXPECT_EQ(CSelectMenu::Active(), nullptr);
  EXPECT_EQ(box->Notify(kEventChosen, 0), 1);  // ignored while the backlog is open
  EXPECT_TRUE(CSelectMenu::Exists(box));
  CloseBacklog();
  EXPECT_FALSE(box->flags & kMenuHidden);
  EXPECT_EQ(CSelectMenu::Active(), box);
}

// The cursor of a box that opens with its heading stands on the line below it, where Up
// still opens the backlog, as on a box's first line.
TEST_F(MessageBoxTest, UnderAHeadingUpOpensTheBacklog) {
  ResetBacklog();
  CSelectMenu* box = ShowMessageBox(0.3, "*Head/line/+end", true);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->current, 1);
  box->Notify(kEventUp, 1);
  EXPECT_TRUE(IsBacklogOpen());
  CloseBacklog();
}

// Return and keypad Enter close a box as a click does, whatever its first line: one that
// opens with a heading (the cursor stands on the first line below it), one of plain lines, one
// of a heading only and an empty one.
TEST_F(MessageBoxTest, ReturnClosesEveryBox) {
  const char* const texts[] = {"*Head/line/+end", "plain/second", "*heading only", ""};
  for (const unsigned key : {0x1Cu, 0x9Cu}) {
    for (const char* text : texts) {
      SCOPED_TRACE(std::string(text) + " key " + std::to_string(key));
      CSelectMenu* box = ShowMessageBox(0.3, text, true);
      ASSERT_NE(box, nullptr);
      Frame();
      CSelectMenu::UpdateInput(1.0 / 60);
      ASSERT_TRUE(CSelectMenu::Exists(box));
      Frame([key](DIApplication& in) { in.keys[key] = 0x80; });
      CSelectMenu::UpdateInput(1.0 / 60);
      EXPECT_FALSE(CSelectMenu::Exists(box));
      CSelectMenu::DeleteIfOpen(box);
      Frame([key](DIApplication& in) { in.keys[key] = 0; });
      CSelectMenu::UpdateInput(1.0 / 60);
    }
  }
}

// A box opened in the frame of the press that led to it (the Return that closed a page) is
// not closed by that same press, whatever lines it has: the press was the page's.
TEST_F(MessageBoxTest, ThePressThatOpensABoxDoesNotCloseIt) {
  const char* const texts[] = {"*Head/line/+end", "plain/second", "*heading only", ""};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    Frame([](DIApplication& in) { in.keys[0x1C] = 0x80; });
    CSelectMenu* box = ShowMessageBox(0.3, text, true);
    ASSERT_NE(box, nullptr);
    CSelectMenu::UpdateInput(1.0 / 60);
    EXPECT_TRUE(CSelectMenu::Exists(box));
    CSelectMenu::DeleteIfOpen(box);
    Frame([](DIApplication& in) { in.keys[0x1C] = 0; });
    CSelectMenu::UpdateInput(1.0 / 60);
  }
}

}  // namespace
