// The smith and the quest board on the demo's tables with the town party: synthesis from a
// worn weapon or a spare one, the refusals and the grey recipe lines, the "いいえ" that the
// confirmation starts on; the board's lines, separators and levels, taking and leaving.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text_literal.h"
#include "dungeon/town/quest_board.h"
#include "dungeon/town/smith_menu.h"
#include "dungeon/town/status_windows.h"
#include "scenario/save/game_save.h"
#include "town_facility_fixture.h"

namespace {

std::string S(const char* utf8) { return Sjis(utf8); }

constexpr auto kSwordRecipe = static_cast<std::int32_t>(0x01000002);

class TownSmith : public TownFacilityTest {
 protected:
  // Mina wears her staff; the long sword's other materials are in stock.
  void SetUp() override {
    TownFacilityTest::SetUp();
    if (IsSkipped()) return;
    Member(2);
    Store().SetItemCount(kStaff, 1);
    ASSERT_TRUE(Store().SetWeapon(2, kStaff));
    Store().SetItemCount(kStaff, 0);
    Store().SetItemCount(kLifeStone, 1);
    Store().SetItemCount(kScrap, 3);
    Store().SetMoney(600);
    AlchemyList() = {static_cast<std::int32_t>(kPotion), kSwordRecipe, 0x01000777};
  }

  CMenuWindow* OpenList() {
    ClearLogText();
    CMenuWindow* list = OpenSynthesisList(nullptr);
    EXPECT_NE(LogText().find("smith: no recipe for 01000777"), std::string::npos) << LogText();
    return list;
  }
  // The list's line of the long sword: after the header, the long sword comes first by id.
  static constexpr std::int32_t kSwordLine = 1;
};

TEST_F(TownSmith, TheWornWeaponIsReforgedOntoItsWearer) {
  CMenuWindow* list = OpenList();
  EXPECT_EQ(Ids(list), (std::vector<std::int32_t>{0, kSwordRecipe, static_cast<std::int32_t>(kPotion), -1}));
  EXPECT_EQ(list->CurrentMenu()->current, 1);
  EXPECT_NE(FindMenuWindow("AlcMaterials"), nullptr);
  EXPECT_NE(FindMenuWindow("EmuStatus"), nullptr);
  EXPECT_EQ(Line(list, kSwordRecipe), FormatRecipeLine(kSwordRecipe));
  EXPECT_EQ(Line(list, kSwordRecipe).find("[a0a0a0]"), std::string::npos);  // the worn staff counts

  Choose(list, kSwordLine);
  CMenuWindow* confirm = Newest();
  EXPECT_EQ(Caption(confirm), S("装備中の武器を合成しますか？"));
  EXPECT_EQ(confirm->width, 14);
  EXPECT_EQ(confirm->x, list->x + 19);
  EXPECT_EQ(confirm->CurrentMenu()->current, 1);  // "いいえ"
  // Confirming at once does nothing; cancelling rebuilds the save image.
  Choose(confirm, confirm->CurrentMenu()->current);
  EXPECT_FALSE(IsMenuWindowOpen(confirm));
  save::CurrentSaveImage() = save::SaveImage{};
  Choose(list, kSwordLine);
  Cancel(Newest());
  EXPECT_FALSE(save::CurrentSaveImage().body.empty());
  save::CurrentSaveImage() = save::SaveImage{};
  EXPECT_EQ(gamedata::GetWeapon(2), kStaff);
  EXPECT_EQ(gamedata::GetMoney(), 600);

  Choose(list, kSwordLine);
  Choose(Newest(), 0);  // "はい"
  EXPECT_EQ(gamedata::GetWeapon(2), kLongSword);
  EXPECT_EQ(GetItemCount(kLongSword), 0);  // worn, not in stock
  EXPECT_EQ(GetItemCount(kStaff), 0);      // used up
  EXPECT_EQ(gamedata::GetEquipCount(2, kStaff), 0);
  EXPECT_EQ(GetItemCount(kLifeStone), 0);
  EXPECT_EQ(GetItemCount(kScrap), 0);
  EXPECT_EQ(gamedata::GetMoney(), 100);
  EXPECT_EQ(Captions(Newest()), (std::vector<std::string>{S("『") + gamedata::IdToName(kSwordRecipe) +
                                                          S("』を作ってもらって装備した！")}));
  // Every line is worked out again: nothing is left for another sword.
  EXPECT_NE(Line(list, kSwordRecipe).find("[a0a0a0]"), std::string::npos);
}

TEST_F(TownSmith, ASpareWeaponInStockIsUsedAndTheWornOneStays) {
  Store().SetItemCount(kStaff, 1);
  CMenuWindow* list = OpenList();
  Choose(list, kSwordLine);
  CMenuWindow* confirm = Newest();
  EXPECT_EQ(Caption(confirm), S("合成しますか？"));
  EXPECT_EQ(confirm->width, 7);
  Choose(confirm, 0);
  EXPECT_EQ(gamedata::GetWeapon(2), kStaff);
  EXPECT_EQ(GetItemCount(kStaff), 0);
  EXPECT_EQ(GetItemCount(kLongSword), 1);
  EXPECT_EQ(Captions(Newest()),
            (std::vector<std::string>{S("『") + gamedata::IdToName(kSwordRecipe) + S("』を作ってもらった！")}));
}

TEST_F(TownSmith, ShortMoneyOrMaterialsAreRefusedAndGreyTheLine) {
  struct Case {
    const char* what;
    std::int32_t money, scrap;
    const char* notice;
  };
  const Case cases[] = {
      {"money short", 499, 3, "お金が足りません"},
      {"scrap short", 600, 2, "素材が足りません"},
  };
  for (const Case& c : cases) {
    Store().SetMoney(c.money);
    Store().SetItemCount(kScrap, c.scrap);
    CMenuWindow* list = OpenList();
    EXPECT_NE(Line(list, kSwordRecipe).find("[a0a0a0]"), std::string::npos) << c.what;
    Choose(list, kSwordLine);
    EXPECT_EQ(Captions(Newest()), (std::vector<std::string>{S(c.notice)})) << c.what;
    EXPECT_EQ(gamedata::GetWeapon(2), kStaff) << c.what;
    EXPECT_EQ(gamedata::GetMoney(), c.money) << c.what;
    ReleaseTownMenus();
  }
}

// Beside the list the preview measures the recipe's weapon on a member: the long sword,
// which anyone may wear, on the first present member (Mina here, whose staff it is made
// from), as a preview made for her shows it; a recipe that is no weapon leaves the panel
// blank rather than nameless with every figure 0. While the question is asked the total line
// shows the price on "はい".
TEST_F(TownSmith, ThePreviewNamesAMemberAndTheQuestionShowsThePriceOnYes) {
  OpenEasyStatus(true, false);
  CMenuWindow* list = OpenList();
  CMenuWindow* emu = FindMenuWindow("EmuStatus");
  ASSERT_NE(emu, nullptr);
  const std::vector<std::int32_t> lines = {4, 5, 6, 7, 12, 13, 14, 15, 16};
  const auto texts = [&](CMenuWindow* w) {
    std::vector<std::string> out{Caption(w)};
    for (std::int32_t id : lines) out.push_back(Line(w, id));
    return out;
  };
  const std::vector<std::string> shown = texts(emu);
  const std::uint32_t first = gamedata::GetPlayerID(0);
  EXPECT_EQ(shown[0], gamedata::IdToName(static_cast<std::int32_t>(first)) + S("のつよさ"));

  list->CurrentMenu()->MoveCursor(1);  // the potion
  const std::vector<std::string> blank(lines.size() + 1, "");
  EXPECT_EQ(texts(FindMenuWindow("EmuStatus")), blank);
  list->CurrentMenu()->MoveCursor(-1);
  EXPECT_EQ(texts(FindMenuWindow("EmuStatus")), shown);

  CMenuWindow* easy = FindMenuWindow("EasyStatus");
  ASSERT_NE(easy, nullptr);
  Choose(list, kSwordLine);
  CMenuWindow* confirm = Newest();
  ASSERT_EQ(Caption(confirm), S("装備中の武器を合成しますか？"));
  EXPECT_EQ(Line(easy, 27), S("合計金額：-------Ｇ"));  // "いいえ": nothing to pay
  confirm->CurrentMenu()->MoveCursor(-1);
  EXPECT_EQ(Line(easy, 27), S("合計金額：[40b0ff]    500Ｇ"));

  // The same figures as a preview opened for her.
  OpenEmuStatus(nullptr, 20, 5, -1, first);
  UpdateEmuStatus(static_cast<std::uint32_t>(kSwordRecipe));
  EXPECT_EQ(texts(FindMenuWindow("EmuStatus")), shown);
}

TEST_F(TownSmith, TheTopMenuLeadsToSynthesisAndLeavingSetsTheResult) {
  ASSERT_TRUE(OpenSmithMenu(true));
  CMenuWindow* smith = Newest();
  EXPECT_EQ(Captions(smith),
            (std::vector<std::string>{S("合成"), S("買う"), S("売る"), S("準備する"), S("-やめる-")}));
  Choose(smith, 0);
  CMenuWindow* list = smith->child;
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->x, smith->x + 4);
  EXPECT_EQ(smith->markedItem, smith->FindItemById(74));
  Cancel(list);
  EXPECT_EQ(FindMenuWindow("AlcMaterials"), nullptr);
  EXPECT_EQ(FindMenuWindow("EmuStatus"), nullptr);
  Choose(smith, 2);  // "売る": the sell kinds of the shop
  EXPECT_EQ(Ids(smith->child), (std::vector<std::int32_t>{69, 70, 71, 72}));
  Cancel(smith->child);
  SetScriptVar("Result", 9);
  Cancel(smith);
  EXPECT_EQ(MenuWindowCount(), 0);
  EXPECT_EQ(GetScriptVar("Result"), 0);
  EXPECT_EQ(MenuIconCount(), 0);
}

using TownQuestBoard = TownFacilityTest;

TEST_F(TownQuestBoard, QuestsSeparatorsAndLevelsFollowTheList) {
  struct Case {
    const char* what;
    std::vector<std::int32_t> list;
    std::int32_t offset;
    std::vector<std::string> lines;
  };
  const std::string herbs = S("薬草集め"), thieves = S("盗賊退治"), rule = "----------------------------------";
  const std::string quit = S("-やめる-");
  const Case cases[] = {
      {"separator between, none at the end", {1, 0, 2, 0}, 0,
       {QuestLine(2, herbs.c_str()), rule, QuestLine(5, thieves.c_str()), quit}},
      {"only zeros", {0, 0}, 0, {S("クエストがありません"), quit}},
      {"nothing", {}, 0, {S("クエストがありません"), quit}},
      {"an unknown quest left out", {77, 2}, 3, {QuestLine(8, thieves.c_str()), quit}},
  };
  for (const Case& c : cases) {
    QuestList() = c.list;
    CMenuWindow* board = OpenQuestBoard(c.offset);
    EXPECT_EQ(Captions(board), c.lines) << c.what;
    ReleaseTownMenus();
    ReleaseMenuIcons();
  }
  EXPECT_EQ(QuestLine(8, "x"), S("Lv 8 『x』"));
}

TEST_F(TownQuestBoard, TakingAQuestLeavesItsIdAndLeavingLeavesZero) {
  QuestList() = {1, 0, 2};
  CMenuWindow* board = OpenQuestBoard(0);
  EXPECT_EQ(Caption(board), S("　　　　　クエスト一覧"));
  Choose(board, 1);  // the separator: nothing
  EXPECT_EQ(Newest(), board);
  Choose(board, 2);
  CMenuWindow* confirm = Newest();
  EXPECT_EQ(Caption(confirm), S("このクエストを受けますか？"));
  EXPECT_EQ(confirm->x, 30);
  EXPECT_EQ(confirm->y, 2 + 5 + 2);
  EXPECT_EQ(confirm->CurrentMenu()->current, 1);
  Choose(confirm, 1);  // "いいえ"
  EXPECT_EQ(Newest(), board);
  EXPECT_EQ(board->markedItem, nullptr);
  Choose(board, 2);
  Choose(Newest(), 0);  // "はい"
  EXPECT_EQ(GetScriptVar("Result"), 2);
  EXPECT_EQ(MenuWindowCount(), 0);
  EXPECT_EQ(MenuIconCount(), 0);

  board = OpenQuestBoard(0);
  SetScriptVar("Result", 4);
  Cancel(board);
  EXPECT_EQ(GetScriptVar("Result"), 0);
  EXPECT_EQ(MenuWindowCount(), 0);
}

}  // namespace
