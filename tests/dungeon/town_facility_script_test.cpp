// The GM_ functions as scripts call them: the lists take truncated ids, wrong calls are
// refused by name, and the openers open their facility (with a title plate when given one).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../script/script_fixture.h"
#include "dungeon/town/facility_lists.h"
#include "dungeon/town/menu_labels.h"
#include "dungeon/town/menu_window.h"
#include "gamedata/dun_tables.h"
#include "menu2/select_menu.h"

namespace {

class TownFacilityScript : public LuaHostTest {
 protected:
  // The tables start empty whatever ran before in this process: a missing table is part of
  // what the openers are tested with.
  void SetUp() override {
    gamedata::empty_dun_tables();
    LuaHostTest::SetUp();
  }
  void TearDown() override {
    ReleaseTownMenus();
    while (MenuIconCount() > 0) ReleaseMenuIcons();
    CSelectMenu::DeleteAll();
    ShopItemList().clear();
    ShopTradeList().clear();
    AlchemyList().clear();
    QuestList().clear();
    gamedata::empty_dun_tables();
    LuaHostTest::TearDown();
  }
};

TEST_F(TownFacilityScript, TheListsTakeTruncatedIdsUntilCleared) {
  ASSERT_TRUE(Run("GM_AddItemList(12.9) GM_AddItemList(-3) GM_AddTradeList(7) GM_AddAlchemyList(8)\n"
                  "GM_AddQuestList(1) GM_AddQuestList(0) GM_AddQuestList(2)"));
  EXPECT_EQ(ShopItemList(), (std::vector<std::int32_t>{12, -3}));
  EXPECT_EQ(ShopTradeList(), (std::vector<std::int32_t>{7}));
  EXPECT_EQ(AlchemyList(), (std::vector<std::int32_t>{8}));
  EXPECT_EQ(QuestList(), (std::vector<std::int32_t>{1, 0, 2}));
  ASSERT_TRUE(Run("GM_ClearItemList() GM_ClearQuestList()"));
  EXPECT_TRUE(ShopItemList().empty());
  EXPECT_TRUE(QuestList().empty());
  EXPECT_EQ(ShopTradeList().size(), 1u);
}

TEST_F(TownFacilityScript, WrongCallsAreRefusedByName) {
  EXPECT_EQ(ErrorOf(L, "GM_ClearItemList(1)"), ArgumentError("GM_ClearItemList", 1, "number", "[no object]"));
  EXPECT_EQ(ErrorOf(L, "GM_Quest('x')"), ArgumentError("GM_Quest", 2, "no value", "number"));
  EXPECT_EQ(ErrorOf(L, "GM_AddTradeList('a')"), ArgumentError("GM_AddTradeList", 1, "string", "number"));
  EXPECT_EQ(ErrorOf(L, "GM_Smith('x', 1)"), ArgumentError("GM_Smith", 2, "number", "boolean"));
  EXPECT_TRUE(ShopTradeList().empty());
  EXPECT_EQ(MenuWindowCount(), 0);
}

TEST_F(TownFacilityScript, TheOpenersOpenTheirFacilityAndTellAMissingTable) {
  ClearLog();
  ASSERT_TRUE(Run("opened = GM_Store(nil, true)"));
  ASSERT_TRUE(Run("assert(opened == true and GetVar('Result') == 0)")) << LogText();
  EXPECT_NE(FindMenuWindow("Shop"), nullptr);
  EXPECT_NE(FindMenuWindow("EasyStatus"), nullptr);
  EXPECT_EQ(FindMenuWindow("Title"), nullptr);
  EXPECT_NE(LogText().find("town: a dungeon table could not be loaded"), std::string::npos) << LogText();
  // Another facility replaces the shop.
  ASSERT_TRUE(Run("opened = GM_Quest('掲示板', 2)"));
  ASSERT_TRUE(Run("assert(opened == true)"));
  EXPECT_EQ(FindMenuWindow("Shop"), nullptr);
  EXPECT_NE(FindMenuWindow("Title"), nullptr);
  EXPECT_EQ(MenuIconCount(), 1);
  ASSERT_TRUE(Run("assert(GM_Smith('', false) == true)"));
  EXPECT_EQ(FindMenuWindow("Title"), nullptr);
  EXPECT_EQ(MenuIconCount(), 1);
}

// A facility's title longer than its plate can show is cut on a whole character, with a line
// naming the call (a 10 MB title was laid out again every frame the facility stood). The 64th
// byte of the first title is the lead byte of a two-byte character: the plate holds the 63
// before it, never half a character.
TEST_F(TownFacilityScript, ALongTitleIsCutToWhatItsPlateShows) {
  ClearLog();
  ASSERT_TRUE(Run("opened = GM_Quest('x' .. string.rep('\\130\\160', 50) .. string.rep('x', 10 * 2^20), 0)"));
  ASSERT_TRUE(Run("assert(opened == true)"));
  const auto held = [](const char* window) {
    CMenuWindow* w = FindMenuWindow(window);
    SelectMenuItem* line = w && w->CurrentMenu() ? w->CurrentMenu()->GetItem(0) : nullptr;
    return line && line->caption ? std::string(line->caption) : std::string("(no title plate)");
  };
  std::string whole = "x";
  for (int i = 0; i < 31; ++i) whole += "\x82\xa0";
  EXPECT_EQ(held("Title"), whole);
  EXPECT_NE(LogText().find("GM_Quest: a title of 10485861 bytes is cut to its first 63."), std::string::npos)
      << LogText();
  ASSERT_TRUE(Run("assert(GM_Store(string.rep('x', 65), false) == true)"));
  EXPECT_EQ(held("Title"), std::string(64, 'x'));
  EXPECT_NE(LogText().find("GM_Store: a title of 65 bytes is cut to its first 64."), std::string::npos) << LogText();
}

}  // namespace
