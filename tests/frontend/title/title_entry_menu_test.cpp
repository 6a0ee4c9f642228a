#include <gtest/gtest.h>

#include "../../menu2/select_menu_fixture.h"
#include "frontend/title/title_data.h"
#include "frontend/title/title_entry_menu.h"
#include "frontend/title/title_items.h"
#include "script/script_vars.h"

namespace {

class TitleEntryMenu : public SelectMenuTest {
 protected:
  void SetUp() override {
    SelectMenuTest::SetUp();
    ResetTitleData();
    ClearScriptVars();
    g_TitleData.names = {"a+b+c", "single", "1+2+3+4+5+6+7+8+9"};
    g_TitleData.flags = {0x02, 0x00, 0xFF};
  }
  void TearDown() override {
    DestroyTitleEntryMenu();
    DestroyTitleItemList();
    ResetTitleData();
    SelectMenuTest::TearDown();
  }
  static constexpr const char* kTexts[8] = {"first", "second", "third", "", "", "", "", ""};
};

TEST_F(TitleEntryMenu, UnseenPicturesAreGreyedAndRefused) {
  OpenTitleEntryMenu(0, kTexts);
  CSelectMenu* menu = TitleEntryMenuHandle();
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(TitleEntryMenuActive());
  ASSERT_EQ(menu->Count(), 3);
  EXPECT_EQ(TitleEntryMenuCount(), 3);
  const std::uint32_t flags[] = {kItemDisabled, 0, kItemDisabled};
  const std::uint32_t colours[] = {0xFF808080u, 0xFFFFFFFFu, 0xFF808080u};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(menu->GetItem(i)->flags & kItemDisabled, flags[i]) << i;
    EXPECT_EQ(menu->GetItem(i)->colour, colours[i]) << i;
  }
  // A greyed line is refused and the menu stays; the seen one is chosen.
  EXPECT_EQ(TitleEntryMenuHandler(menu, kEventChosen, 0, 0), 1);
  EXPECT_TRUE(TitleEntryMenuActive());
  EXPECT_EQ(TitleEntryMenuResult(), -1);
  EXPECT_EQ(TitleEntryMenuHandler(menu, kEventChosen, 1, 0), 1);
  EXPECT_FALSE(TitleEntryMenuActive());
  EXPECT_FALSE(CSelectMenu::Exists(menu));
  EXPECT_EQ(TitleEntryMenuResult(), 1);
  // Delivered: "Result" is the line; with no script running the call reports false and the
  // choice is consumed all the same.
  EXPECT_FALSE(DeliverTitleEntryChoice());
  EXPECT_EQ(GetScriptVar("Result"), 1);
  EXPECT_EQ(TitleEntryMenuResult(), -1);
  EXPECT_FALSE(DeliverTitleEntryChoice());
}

TEST_F(TitleEntryMenu, CancellingHoldsTheTitlesRightButton) {
  CreateTitleItemList();
  OpenTitleEntryMenu(0, kTexts);
  ASSERT_NE(TitleEntryMenuHandle(), nullptr);
  EXPECT_EQ(TitleEntryMenuHandler(TitleEntryMenuHandle(), kEventCancel, 0, 0), 1);
  EXPECT_EQ(TitleEntryMenuHandle(), nullptr);
  EXPECT_EQ(TitleEntryMenuResult(), -1);
  EXPECT_TRUE(g_TitleItemList->rightHeld);
}

TEST_F(TitleEntryMenu, OnePictureNeedsNoChoiceAndBadEntriesOpenNothing) {
  OpenTitleEntryMenu(1, kTexts);  // one picture, unseen: delivered at once as line 0
  EXPECT_EQ(TitleEntryMenuHandle(), nullptr);
  EXPECT_EQ(TitleEntryMenuResult(), 0);
  EXPECT_EQ(g_TitleData.currentEntry, 1);
  DestroyTitleEntryMenu();
  for (int entry : {2, 3, -1}) {  // nine pictures; past the table; negative
    OpenTitleEntryMenu(entry, kTexts);
    EXPECT_EQ(TitleEntryMenuHandle(), nullptr) << entry;
    EXPECT_EQ(TitleEntryMenuResult(), -1) << entry;
  }
  // A name table longer than the flag table: the entry beyond the flags opens nothing.
  g_TitleData.names.push_back("x+y");
  OpenTitleEntryMenu(3, kTexts);
  EXPECT_EQ(TitleEntryMenuHandle(), nullptr);
}

TEST_F(TitleEntryMenu, MeCallNeedsAPictureOfTheEntry) {
  g_TitleData.currentEntry = 0;
  EXPECT_FALSE(CallTitleEntryPicture(3, "show"));  // past the last picture: nothing called
  EXPECT_FALSE(CallTitleEntryPicture(-1, "show"));
  g_TitleData.currentEntry = 7;
  EXPECT_FALSE(CallTitleEntryPicture(0, "show"));
}

}  // namespace
