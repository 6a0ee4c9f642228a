// The backlog: which entries are recorded, and the overlay's scrolling, highlight, closing
// past the newest entry and the wheel block, driven frame by frame through the scenario.
#include <gtest/gtest.h>

#include "scenario/backlog.h"
#include "scenario/interface_sound.h"
#include "scenario/scenario_fixture.h"

namespace {

class BacklogTest : public ScenarioTest {
 protected:
  void SetUp() override {
    ScenarioTest::SetUp();
    ResetBacklog();
    ForgetInterfaceSound();
  }
  void TearDown() override {
    ResetBacklog();
    ScenarioTest::TearDown();
  }
};

TEST_F(BacklogTest, BlankEntriesWithoutVoiceAreDroppedAndNothingIsAddedWhileOpen) {
  AddBacklogLine("\x81\x40 \t\r\n");  // full-width space, space, tab, CR, LF
  CommitBacklogEntry();
  EXPECT_TRUE(BacklogEntries().empty());
  AddBacklogLine("\x81\x40");
  AddBacklogVoice("mi_0001");
  CommitBacklogEntry();
  ASSERT_EQ(BacklogEntries().size(), 1u);
  EXPECT_EQ(BacklogEntries()[0].voices.at(0), "mi_0001");
  SetBacklogName("Mira");
  AddBacklogLine("hello");
  CommitBacklogEntry();
  EXPECT_TRUE(BacklogEntryBeingBuilt().lines.empty());  // a fresh entry after each commit
  ASSERT_EQ(BacklogEntries().size(), 2u);
  ASSERT_TRUE(OpenBacklogAt(true));
  EXPECT_FALSE(OpenBacklogAt(true));  // already open
  AddBacklogLine("ignored");
  CommitBacklogEntry();
  AddBacklogEntry("ignored", "", "", "");
  EXPECT_EQ(BacklogEntries().size(), 2u);
  CloseBacklog();
  AddBacklogEntry("kept", "", "", "");
  EXPECT_EQ(BacklogEntries().size(), 3u);
}

// Three entries: opened at the newest, row 0 is empty and the highlight starts on row 3.
// Each key then moves the highlight or the view; Down on the last row closes the overlay.
TEST_F(BacklogTest, ThreeEntriesScrollByKeysAndDownOnTheLastRowCloses) {
  StartScript("top = function()\n"
              "  _RecordLog('one', 'A', '', '')\n"
              "  _RecordLog('two', 'B', '', '')\n"
              "  _RecordLog('three', 'C', '', '')\n"
              "  _text('the page')\n"
              "  page(1)\n"
              "  progress = 'page ended'\n"
              "end");
  Frames(3);
  ASSERT_EQ(Scenario().pageWait, 1);
  Press(DIK_UP);
  BacklogViewInfo view = BacklogView();
  ASSERT_TRUE(view.open);
  EXPECT_EQ(LastInterfaceSound(), "se001");
  EXPECT_EQ(view.rows[0], nullptr);
  ASSERT_NE(view.rows[1], nullptr);
  EXPECT_EQ(view.rows[1]->lines.at(0), "one");
  EXPECT_EQ(view.rows[3]->lines.at(0), "three");
  EXPECT_EQ(view.highlight, 3);
  EXPECT_FALSE(view.upEnabled || view.downEnabled);  // five entries make a scroll bar
  struct Step {
    unsigned key;
    int highlight;
    const char* sound;
  };
  const Step steps[] = {
      {DIK_UP, 2, "se004"},
      {DIK_UP, 1, "se004"},
      {DIK_UP, 1, ""},  // row 0 is empty: nothing moves
      {DIK_END, 3, "se004"},
      {DIK_HOME, 1, "se004"},
      {DIK_DOWN, 2, "se004"},
  };
  for (const Step& step : steps) {
    Frames(15);  // the input block after opening
    ForgetInterfaceSound();
    Press(step.key);
    EXPECT_EQ(BacklogView().highlight, step.highlight) << step.key;
    EXPECT_EQ(LastInterfaceSound(), step.sound) << step.key;
  }
  Press(DIK_DOWN);
  ASSERT_TRUE(IsBacklogOpen());
  ForgetInterfaceSound();
  Press(DIK_DOWN);
  EXPECT_FALSE(IsBacklogOpen());
  EXPECT_EQ(LastInterfaceSound(), "se002");
  // The wheel notch right after does not end the page; once the block ran out, one does.
  Frames(18);
  Frame([](DIApplication& in) { in.mouse.wheel = -120; });
  Frames(2);
  EXPECT_EQ(Scenario().pageWait, 1);
  EXPECT_EQ(Progress(), "");
  Frames(20);
  Frame([](DIApplication& in) { in.mouse.wheel = -120; });
  Frames(2);
  EXPECT_EQ(Progress(), "page ended");
}

TEST_F(BacklogTest, ManyEntriesPageWithTheViewAndEnableTheControls) {
  for (int i = 0; i < 10; ++i) AddBacklogEntry(std::to_string(i).c_str(), "", "", "");
  ASSERT_TRUE(OpenBacklogAt(false));
  BacklogViewInfo view = BacklogView();
  EXPECT_EQ(view.first, 6);
  EXPECT_TRUE(view.upEnabled);
  EXPECT_FALSE(view.downEnabled);
  EXPECT_EQ(view.barPosition, 6);
  EXPECT_EQ(view.barRange, 6);
  EXPECT_TRUE(BacklogScrollUp(2));  // a page: the view moves by three
  EXPECT_EQ(BacklogView().first, 3);
  EXPECT_TRUE(BacklogScrollUp(1));  // a mouse step moves the view, not the highlight
  EXPECT_EQ(BacklogView().first, 2);
  EXPECT_EQ(BacklogView().highlight, 3);
  EXPECT_TRUE(BacklogScrollUp(3));
  EXPECT_EQ(BacklogView().first, 0);
  EXPECT_EQ(BacklogView().highlight, 0);
  EXPECT_FALSE(BacklogScrollUp(0));  // at the oldest, row 0
  EXPECT_TRUE(BacklogScrollDown(3));
  EXPECT_EQ(BacklogView().first, 6);
  EXPECT_EQ(BacklogView().highlight, 3);
  EXPECT_FALSE(BacklogScrollDown(2));  // past the newest: it closes
  EXPECT_FALSE(IsBacklogOpen());
}

// A drag of the thumb scrolls; leaving the bar sideways by more than 341 pixels puts the
// thumb back where the drag began.
TEST_F(BacklogTest, DraggingTheThumbScrollsAndFarSidewaysSnapsBack) {
  Put("bmp/frame4.png", ScratchFolder::Read(std::string(VOSTREL_SOURCE_DIR) + "/content/bmp/frame4.png"));
  StartScript("top = function()\n"
              "  for i = 1, 12 do _RecordLog('line ' .. i, '', '', '') end\n"
              "  _text('the page')\n"
              "  page(1)\n"
              "end");
  Frames(3);
  Press(DIK_UP);
  ASSERT_TRUE(IsBacklogOpen());
  BacklogViewInfo view = BacklogView();
  ASSERT_TRUE(view.barEnabled);
  EXPECT_EQ(view.first, 8);
  EXPECT_EQ(view.barRange, 8);
  Frames(15);
  const RECT thumb = BacklogThumbRect();
  ASSERT_LT(thumb.top, thumb.bottom);
  const POINT grab{(thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2};
  pointer_.at = grab;
  Frame([](DIApplication& in) { in.mouse.buttons[0] = 0x80; });
  // Up by about half the track: the view follows the thumb.
  pointer_.at.y = grab.y - 250;
  Frame([](DIApplication& in) { in.mouse.buttons[0] = 0x80; });
  const int dragged = BacklogView().first;

  EXPECT_LT(dragged, 8);
  EXPECT_GT(dragged, 0);
  // Far to the left, still held: the thumb and the view go back.
  pointer_.at.x = grab.x - 400;
  Frame([](DIApplication& in) { in.mouse.buttons[0] = 0x80; });
  EXPECT_EQ(BacklogView().first, 8);
  Frame([](DIApplication& in) { in.mouse.buttons[0] = 0; });
  EXPECT_TRUE(IsBacklogOpen());
}

}  // namespace
