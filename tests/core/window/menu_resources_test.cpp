/*
 * Loads the two menu resources and compares their texts, counts and command ids with the expected
 * tree. Item texts go through Text, which converts them from code page 932 to UTF-8 so that they
 * can match the literals here. No window is needed: each menu is loaded, inspected and destroyed
 * within the test.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/menu_resources.h"
#include "platform/text_encoding.h"

namespace {

// Looks up by position unless MF_BYCOMMAND is passed, which also finds items nested in submenus.
// The zeroed buffer yields an empty string when nothing is copied.
std::string Text(HMENU menu, UINT item, UINT by = MF_BYPOSITION) {
  char buffer[128] = {};
  GetMenuStringA(menu, item, buffer, sizeof buffer, by);
  return platform::Cp932ToUtf8(buffer);
}

TEST(MenuResources, MainMenuHoldsTheTitlesSlotsAndCommands) {
  HMENU bar = LoadMenuResource(kMainMenuResource);
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(GetMenuItemCount(bar), 4);
  EXPECT_EQ(Text(bar, 0), "ファイル(&F)");
  EXPECT_EQ(Text(bar, 3), "ヘルプ(&H)");

  HMENU file = GetSubMenu(bar, 0);
  HMENU load = GetSubMenu(file, 0), save = GetSubMenu(file, 1);
  ASSERT_EQ(GetMenuItemCount(load), 11);
  ASSERT_EQ(GetMenuItemCount(save), 10);
  EXPECT_EQ(Text(load, 0), "ロード項目 &1");
  EXPECT_EQ(Text(load, 9), "ロード項目 1&0");
  EXPECT_EQ(Text(load, 10), "ロード項目 &Auto");
  EXPECT_EQ(Text(save, 9), "セーブ項目 1&0");
  EXPECT_EQ(Text(GetSubMenu(load, 0), 0), "00");
  // Ten slots to a group: position 9 of group 10 is slot 10 * 10 + 9 = 109, with id 40200 + 109 =
  // 40309.
  EXPECT_EQ(GetMenuItemID(GetSubMenu(load, 10), 9), 40309u);
  EXPECT_EQ(Text(GetSubMenu(load, 10), 9), "109");
  EXPECT_EQ(GetMenuItemID(GetSubMenu(save, 9), 9), 40499u);
  EXPECT_EQ(Text(file, kCmdQuit, MF_BYCOMMAND), "終了(&Q)\tAlt+F4");
  EXPECT_EQ(Text(bar, kCmdScreenMode, MF_BYCOMMAND), "画面モード切替(&F)\tAlt+Enter");
  EXPECT_EQ(Text(bar, kCmdVersion, MF_BYCOMMAND), "バージョン表示(&A)...");
  EXPECT_EQ(GetMenuItemCount(GetSubMenu(GetSubMenu(bar, 3), 0)), 5);  // the five web pages
  for (int i = 0; i < 5; ++i) EXPECT_EQ(std::string(WebPageAddress(i)).rfind("https://", 0), 0u);
  EXPECT_EQ(WebPageAddress(5), nullptr);
  DestroyMenu(bar);

  HMENU tray = LoadMenuResource(kTrayMenuResource);
  EXPECT_EQ(Text(tray, 0), "タスクトレイ右クリックメニュー");
  EXPECT_EQ(Text(GetSubMenu(tray, 0), kCmdTrayRestore, MF_BYCOMMAND), "元に戻す(&R)");
  EXPECT_EQ(Text(GetSubMenu(tray, 0), kCmdTrayQuit, MF_BYCOMMAND), "終了(&X)");
  DestroyMenu(tray);
  EXPECT_EQ(LoadMenuResource(1), nullptr);
}

}  // namespace
