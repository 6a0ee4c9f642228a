/*
 * Checks menu calls on a small menu tree, and how a menu text splits into label, keys and
 * mnemonic. The fixture builds a fresh bar for each test; the tests change it through one handle
 * and often read the result back through another, which shows that both reach the same item. The
 * text cases need no menu: they turn UTF-8 into CP932 bytes and hand those to ParseMenuText.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/menu/menu.h"
#include "platform/menu/menu_layout.h"
#include "platform/text_encoding.h"

namespace {

// File: [10 open] [popup Recent: 20, 21] [separator] [30 quit]
class MenuModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bar = CreateMenu();
    file = CreatePopupMenu();
    recent = CreatePopupMenu();
    AppendMenuA(recent, MF_STRING, 20, "a");
    AppendMenuA(recent, MF_STRING, 21, "b");
    AppendMenuA(file, MF_STRING, 10, "&Open");
    AppendMenuA(file, MF_POPUP, reinterpret_cast<std::uintptr_t>(recent), "&Recent");
    AppendMenuA(file, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(file, MF_STRING | MF_GRAYED, 30, "&Quit\tAlt+F4");
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<std::uintptr_t>(file), "&File");
  }
  void TearDown() override { DestroyMenu(bar); }
  HMENU bar, file, recent;
};

TEST_F(MenuModelTest, CommandsAreFoundThroughSubmenusAndPositionsInTheMenuItself) {
  // Enabling and checking return the item's previous state: the first call gives MF_ENABLED, the
  // second the MF_GRAYED just set. Command 21 lies two levels below the bar.
  EXPECT_EQ(EnableMenuItem(bar, 21, MF_BYCOMMAND | MF_GRAYED), static_cast<DWORD>(MF_ENABLED));
  EXPECT_EQ(GetMenuState(recent, 1, MF_BYPOSITION) & MF_GRAYED, MF_GRAYED);
  EXPECT_EQ(EnableMenuItem(bar, 21, MF_BYCOMMAND | MF_ENABLED), static_cast<DWORD>(MF_GRAYED));
  EXPECT_EQ(CheckMenuItem(bar, 10, MF_BYCOMMAND | MF_CHECKED), static_cast<DWORD>(MF_UNCHECKED));
  EXPECT_EQ(GetMenuState(file, 10, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
  // 0xFFFFFFFF answers for an item that is not there: no menu holds command 99, and file has
  // positions 0 to 3.
  EXPECT_EQ(EnableMenuItem(bar, 99, MF_BYCOMMAND), 0xFFFFFFFFu);
  EXPECT_EQ(CheckMenuItem(file, 7, MF_BYPOSITION), 0xFFFFFFFFu);
  EXPECT_EQ(GetMenuItemID(file, 1), 0xFFFFFFFFu);  // a popup
  EXPECT_EQ(GetMenuItemID(file, 3), 30u);
  EXPECT_EQ(GetSubMenu(file, 1), recent);
  EXPECT_TRUE(GetMenuState(file, 2, MF_BYPOSITION) & MF_SEPARATOR);
}

TEST_F(MenuModelTest, DeleteDestroysSubmenusRemoveKeepsThem) {
  EXPECT_TRUE(DeleteMenu(bar, 20, MF_BYCOMMAND));
  EXPECT_EQ(GetMenuItemCount(recent), 1);
  EXPECT_TRUE(RemoveMenu(file, 1, MF_BYPOSITION));
  EXPECT_TRUE(IsMenu(recent));
  EXPECT_EQ(GetMenuItemCount(file), 3);
  AppendMenuA(file, MF_POPUP, reinterpret_cast<std::uintptr_t>(recent), "again");
  // With three items left in file, the popup appended again lands at position 3.
  EXPECT_TRUE(DeleteMenu(file, 3, MF_BYPOSITION));
  EXPECT_FALSE(IsMenu(recent));
  EXPECT_FALSE(DeleteMenu(file, 9, MF_BYPOSITION));
}

TEST_F(MenuModelTest, ModifyReplacesTextAndFlags) {
  // The new flags replace the old ones, so the item that was greyed as 30 comes back enabled as
  // 31.
  ASSERT_TRUE(ModifyMenuA(bar, 30, MF_BYCOMMAND | MF_STRING, 31, "Exit"));
  char text[16];
  // The length leaves out the closing zero.
  EXPECT_EQ(GetMenuStringA(file, 31, text, sizeof text, MF_BYCOMMAND), 4);
  EXPECT_STREQ(text, "Exit");
  EXPECT_EQ(GetMenuState(file, 31, MF_BYCOMMAND) & MF_GRAYED, 0u);
  EXPECT_EQ(GetMenuState(file, 30, MF_BYCOMMAND), 0xFFFFFFFFu);
  EXPECT_EQ(GetMenuStringA(file, 2, text, 3, MF_BYPOSITION), 0);  // a separator has no text
}

TEST(MenuText, SplitsKeysAndTakesTheMnemonic) {
  // A single & marks the mnemonic, given in upper case; a doubled one stays as one & in the label.
  // The tab separates label and keys and belongs to neither.
  struct Case {
    const char* utf8;
    const char32_t* label;
    const char32_t* keys;
    char32_t mnemonic;
  } cases[] = {
      {"ファイル(&F)", U"ファイル(F)", U"", U'F'},
      {"終了(&Q)\tAlt+F4", U"終了(Q)", U"Alt+F4", U'Q'},
      {"ロード項目 &Auto", U"ロード項目 Auto", U"", U'A'},
      {"ロード項目 1&0", U"ロード項目 10", U"", U'0'},
      {"Save && &exit", U"Save & exit", U"", U'E'},
      {"JPG", U"JPG", U"", 0},
  };
  for (const Case& c : cases) {
    auto t = platform::menu::ParseMenuText(platform::Utf8ToCp932(c.utf8));
    EXPECT_EQ(t.label, std::u32string(c.label)) << c.utf8;
    EXPECT_EQ(t.keys, std::u32string(c.keys)) << c.utf8;
    EXPECT_EQ(t.mnemonic, c.mnemonic) << c.utf8;
  }
}

}  // namespace
