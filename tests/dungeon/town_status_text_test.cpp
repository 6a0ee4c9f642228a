// The status windows' texts: every format on plain values (colours, the infinity sign, the
// preview arrows and the 28/18 padding), then the windows filled from a party record of the
// demo's tables (the town party zod and Clare), and the member switch of the status window.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "core/input/di_application.h"
#include "core/text_literal.h"
#include "town_party_fixture.h"
#include "dungeon/town/command_menu.h"
#include "dungeon/town/menu_labels.h"
#include "dungeon/town/status_text.h"
#include "dungeon/town/status_windows.h"
#include "dungeon/town/town_input.h"
#include "gamedata/dun_tables.h"
#include "gamedata/gamedata_access.h"
#include "menu2/select_menu_state.h"

namespace {

const double kInf = std::numeric_limits<double>::infinity();

std::string S(const char* utf8) { return Sjis(utf8); }

TEST(TownStatusText, PartyStatusLinesColourTheHpAndMarkPoison) {
  struct Case {
    std::int32_t hp;
    double maxHp;
    const char* colour;
  };
  // Full, just above half, exactly half, just above a quarter, exactly a quarter, none.
  const Case cases[] = {{40, 40.0, "[ffffff]"}, {21, 40.0, "[ffffff]"}, {20, 40.0, "[ffb030]"},
                        {11, 40.0, "[ffb030]"}, {10, 40.0, "[ff8020]"}, {0, 40.0, "[ff8020]"}};
  for (const Case& c : cases) {
    EXPECT_STREQ(EasyStatusHpColour(c.hp, c.maxHp), c.colour) << c.hp;
    EXPECT_EQ(EasyStatusNameLine("zod", c.hp, c.maxHp + 0.9), "zod      " + std::string(c.colour) + "HP" +
                                                                    FormatText("%4d", c.hp) + "/  40");
  }
  EXPECT_EQ(EasyStatusLevelLine(false, 3, 12, 20.7), S("　Lv 3　 MP  12/  20"));
  EXPECT_EQ(EasyStatusLevelLine(true, 12, 5, 9.0), S("{14}Lv12　 MP   5/   9"));
  EXPECT_EQ(EasyStatusMoneyLine(false, "", 0, 1200), S("所持金：　   1200Ｇ"));
  EXPECT_EQ(EasyStatusMoneyLine(true, S("欠片"), 7, 1200), S("欠片：  7個"));
}

TEST(TownStatusText, TotalLinesTurnOrangeWhenTheAmountCannotBeMet) {
  struct Case {
    EasyStatusTotal total;
    const char* expected;
  };
  const Case cases[] = {
      {{false, false, 1200, 0, 0, 1200}, "合計金額：[40b0ff]   1200Ｇ"},
      {{false, false, 1201, 0, 0, 1200}, "合計金額：[ff7040]   1201Ｇ"},  // more than the money
      {{false, true, 300, 0, 1, 0}, "合計金額：[40b0ff]    300Ｇ"},
      {{false, true, 300, 0, 0, 0}, "合計金額：[ff7040]    300Ｇ"},  // nothing left to sell
      {{true, false, 3, 5, 0, 0}, "必要個数：　　[40b0ff]  3個"},
      {{true, false, 6, 5, 0, 0}, "必要個数：　　[ff7040]  6個"},
      {{false, false, 0, 0, 0, 0}, "合計金額：-------Ｇ"},
      {{true, false, -1, 0, 0, 0}, "必要個数：　　---個"},
  };
  for (const Case& c : cases) EXPECT_EQ(EasyStatusTotalLine(c.total), S(c.expected));
}

TEST(TownStatusText, MemberStatusLinesKeepTheirColumns) {
  EXPECT_EQ(FormatStatValue(12.9), "  12");
  EXPECT_EQ(FormatStatValue(-3.5), "  -3");
  EXPECT_EQ(FormatStatValue(kInf), S("∞") + "  ");
  EXPECT_EQ(FormatStatValue(std::nan("")), S("∞") + "  ");
  EXPECT_EQ(StatusHeaderLine(1, S("クレア"), true), S("{01}クレア {14}"));
  EXPECT_EQ(StatusHeaderLine(0, "zod", false), "{00}zod ");
  EXPECT_EQ(StatusHeaderLine(-1, "x", false), "x ");
  EXPECT_EQ(StatusLevelLine(5), S("レベル 5 "));
  EXPECT_EQ(StatusNextLine(27), S("あと 27"));
  EXPECT_EQ(StatusPointsLine(4, 30, 40.7), S(" ＨＰ 30／40"));
  EXPECT_EQ(StatusPairLine(6, 12.5, 8, 7.0), S(" 攻撃  12   　 知力   7"));
  // An unlimited value shows the sign in place of the number.
  EXPECT_EQ(StatusPairLine(6, kInf, 8, kInf), S(" 攻撃 ∞    　 知力 ∞"));
  EXPECT_EQ(StatusElementLine(1, 1.0, 0.9), S(" 火攻100％　　火防 90％"));
  EXPECT_EQ(StatusElementLine(5, 1.25, 1.999), S(" 闇攻125％　　闇防199％"));
  EXPECT_EQ(StatusWeaponLine(""), S("武器  ：なし"));
  EXPECT_EQ(StatusWeaponLine("Sword"), S("武器  ：Sword"));
  EXPECT_EQ(StatusLapisLine(0, "Stone"), S("ラピス：Stone"));
  EXPECT_EQ(StatusLapisLine(3, ""), S("　　　：なし"));
}

TEST(TownStatusText, PreviewLinesMarkRisesAndFallsAndStayAligned) {
  EXPECT_EQ(EmuPointsLine(4, 40, 40.5), S("ＨＰ   40"));  // compared as shown
  EXPECT_EQ(EmuPointsLine(4, 40, 52), S("ＨＰ   40 → [20ffff]  52"));
  EXPECT_EQ(EmuPointsLine(5, 40, 12), S("ＭＰ   40 → [ff8000]  12"));
  EXPECT_EQ(EmuPointsLine(4, kInf, 40), S("ＨＰ ∞   → [ff8000]  40"));
  EXPECT_EQ(EmuPointsLine(4, kInf, kInf), S("ＨＰ ∞  "));
  // A raised attack beside an unchanged intelligence: the left half is padded to 28 bytes,
  // its ten bytes of colour tags included, so the right half stays where the unchanged lines
  // (18) have it.
  const std::string raised = EmuPairLine(6, 10, 14, 8, 7, 7);
  EXPECT_EQ(raised, S("攻撃   10 → [20ffff]  14[] 　知力    7"));
  const std::string same = EmuPairLine(7, 10, 10, 9, 7, 9);
  EXPECT_EQ(same, S("防御   10         　精神    7 → [20ffff]   9"));
  EXPECT_EQ(raised.find(S("知力")) - 10, same.find(S("精神")));
  EXPECT_EQ(EmuPairLine(6, 10, 8, 8, 7, 7), S("攻撃   10 → [ff8000]   8[] 　知力    7"));
  // Element rates compare as whole percentages.
  EXPECT_EQ(EmuElementLine(1, 1.0, 1.2, 0.9, 0.9), S("火攻 100% → [20ffff]120%[] 　火防  90%"));
  EXPECT_EQ(EmuElementLine(2, 1.0, 1.004, 0.9, 0.5), S("水攻 100%         　水防  90% → [ff8000] 50%"));
}

TEST(TownStatusText, MaterialAndShopLinesGreyWhatCannotBeUsed) {
  EXPECT_EQ(MaterialsCaption("Blade"), S("Blade                必要/所持/装備"));
  // The base weapon counts a worn piece: none in stock but one worn is yellow, not grey.
  EXPECT_EQ(MaterialLine(true, "Staff", 1, 0, 1), "[ffff00]Staff                  1 /  0 /  1");
  EXPECT_EQ(MaterialLine(true, "Staff", 1, 1, 0), "Staff                  1 /  1 /  0");
  EXPECT_EQ(MaterialLine(true, "Staff", 2, 0, 1), "[a0a0a0]Staff                  2 /  0 /  1");
  EXPECT_EQ(MaterialLine(false, "Scrap", 3, 2, 1), "[a0a0a0]Scrap                  3 /  2 /  1");
  EXPECT_EQ(MaterialLine(false, "Scrap", 3, 3, 0), "Scrap                  3 /  3 /  0");
  ShopLineValues v{"Potion", false, 50, 3, 0, false};
  EXPECT_EQ(ShopLine(v), " Potion                  50      3");
  v.equipment = true, v.grey = true, v.worn = 2;
  EXPECT_EQ(ShopLine(v), " [a0a0a0]Potion                  50      3 /  2");
  EXPECT_EQ(TradeLine(v), S(" [a0a0a0]Potion                50個      3 /  2"));
  v.equipment = false, v.grey = false;
  EXPECT_EQ(TradeLine(v), S(" Potion                50個      3 / --"));
}

TEST_F(TownPartyWindows, ThePartyStatusShowsEveryMemberAndLeavesOutStrangers) {
  Member(1);  // a member with no place in the menus
  ClearLogText();
  OpenEasyStatus(true, false);
  CMenuWindow* w = FindMenuWindow("EasyStatus");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->height, 1 + 1 + 3 * 2);
  EXPECT_NE(LogText().find("party member 1 has no place in the menus"), std::string::npos) << LogText();
  gamedata::unit_status_t z{}, c{};
  gamedata::GetStatus(z, 10);
  gamedata::GetStatus(c, 20);
  EXPECT_EQ(Line(w, 52), EasyStatusNameLine(S("ゾッド"), z.hp, z.max_hp));
  EXPECT_NE(Line(w, 52).find("[ffffff]"), std::string::npos);
  EXPECT_NE(Line(w, 53).find("[ffb030]"), std::string::npos) << Line(w, 53);  // at half
  EXPECT_EQ(Line(w, 53).rfind(S("クレア"), 0), 0u);
  EXPECT_EQ(Line(w, 59).rfind("{14}Lv", 0), 0u);  // poisoned
  EXPECT_EQ(Line(w, 58).rfind(S("　Lv"), 0), 0u);
  EXPECT_EQ(Line(w, 26), S("所持金：　   1200Ｇ"));
  EXPECT_EQ(Line(w, 27), S("合計金額：-------Ｇ"));
  UpdateEasyStatus(true, 1500, false, 0);
  EXPECT_EQ(Line(w, 27), S("合計金額：[ff7040]   1500Ｇ"));
  Store().AddItemCount(static_cast<std::uint32_t>(kFragmentItem), 4);
  UpdateEasyStatus(true, 3, false, kFragmentItem);
  EXPECT_EQ(Line(w, 26), gamedata::IdToName(kFragmentItem) + S("：  4個"));
  EXPECT_EQ(Line(w, 27), S("必要個数：　　[40b0ff]  3個"));
}

TEST_F(TownPartyWindows, AMembersStatusShowsItsEquipmentAndSkillsInARing) {
  OpenStatusWindow(nullptr, 3, 20);
  CMenuWindow* w = FindMenuWindow("Status");
  CMenuWindow* skills = FindMenuWindow("SkillList");
  ASSERT_TRUE(w && skills);
  EXPECT_EQ(w->next, skills);
  EXPECT_EQ(skills->prev, w);
  EXPECT_EQ(w->currentColumn, 1);  // the equipment column
  EXPECT_EQ(CSelectMenu::Active(), w->columnMenus[1]);
  EXPECT_EQ(Header(w), S("{01}クレア {14}"));
  gamedata::unit_status_t c{};
  gamedata::GetStatus(c, 20);
  EXPECT_EQ(Line(w, 2), StatusLevelLine(c.level));
  EXPECT_EQ(Line(w, 4), StatusPointsLine(4, c.hp, c.max_hp));
  EXPECT_EQ(Line(w, 30), StatusWeaponLine(gamedata::IdToName(0x01000003)));
  // The staff has four holes: two lapis, two empty; the last four lines are blank.
  EXPECT_EQ(Line(w, 31), StatusLapisLine(0, gamedata::IdToName(0x03000002)));
  EXPECT_EQ(Line(w, 32), StatusLapisLine(1, gamedata::IdToName(0x03000005)));
  EXPECT_EQ(Line(w, 33), S("　　　：なし"));
  EXPECT_EQ(w->FindItemById(34)->flags, 0u);
  EXPECT_EQ(w->FindItemById(35)->flags, 10u);
  EXPECT_EQ(Line(w, 38), "");
  // The lapis's spell comes first, then her own battle skills (the prayer, the thunder ball,
  // the cleansing light, the light of revival) in the table's order.
  ASSERT_EQ(skills->columnMenus[0]->Count(), 5);
  const SelectMenuItem* spell = skills->columnMenus[0]->GetItem(0);
  EXPECT_EQ(spell->user, 0x06000004u);
  EXPECT_EQ(skills->columnMenus[0]->GetItem(1)->user, 0x06000063u);
  EXPECT_EQ(skills->columnMenus[0]->GetItem(3)->user, 0x0600006Bu);
  EXPECT_EQ(skills->columnMenus[0]->GetItem(4)->user, 0x0600006Cu);
  EXPECT_EQ(std::string(spell->caption).rfind(" {04}", 0), 0u) << spell->caption;
  EXPECT_EQ(std::string(spell->caption).substr(std::string(spell->caption).size() - 4), " 3MP");
  ASSERT_NE(skills->areaView, nullptr);

  // Closing the status takes the skill list with it.
  w->columnMenus[1]->Notify(kEventCancel, 0);
  EXPECT_EQ(FindMenuWindow("Status"), nullptr);
  EXPECT_EQ(FindMenuWindow("SkillList"), nullptr);
}

TEST_F(TownPartyWindows, TabAndThePadSwitchMembersOnlyWithMoreThanOne) {
  CMenuWindow* command = OpenCommandMenu(nullptr, false);
  ASSERT_NE(command, nullptr);
  OpenStatusWindow(command, 7, 10);
  CMenuWindow* w = FindMenuWindow("Status");
  ASSERT_NE(w, nullptr);
  input_.repeatTimers[kTownKeyTab] = -0.01;  // Tab fires this frame
  EXPECT_EQ(w->CurrentMenu()->Notify(kEventFrame, 0), 1);
  input_.repeatTimers[kTownKeyTab] = 0.2;
  CMenuWindow* next = FindMenuWindow("Status");
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->param, 20);
  EXPECT_EQ(next->x, 7);  // the parent's x + 4
  EXPECT_EQ(Header(next), S("{01}クレア {14}"));
  // The pad's left shoulder goes back, wrapping to the first.
  input_.padState.js.rgbButtons[4] = 0x80;
  EXPECT_EQ(FindMenuWindow("Status")->CurrentMenu()->Notify(kEventFrame, 0), 1);
  input_.padState.js.rgbButtons[4] = 0;
  EXPECT_EQ(FindMenuWindow("Status")->param, 10);

  // Alone, the switch inputs do nothing.
  clare_->set_exist(false);
  input_.repeatTimers[kTownKeyTab] = -0.01;
  EXPECT_EQ(FindMenuWindow("Status")->CurrentMenu()->Notify(kEventFrame, 0), 0);
  EXPECT_EQ(FindMenuWindow("Status")->param, 10);
  input_.repeatTimers[kTownKeyTab] = 0.2;
}

TEST_F(TownPartyWindows, ThePreviewComparesAWeaponAndTheMaterialsCountWornPieces) {
  OpenEmuStatus(nullptr, 20, 5, -1, 10);
  CMenuWindow* emu = FindMenuWindow("EmuStatus");
  ASSERT_NE(emu, nullptr);
  EXPECT_EQ(Header(emu), S("ゾッドのつよさ"));
  UpdateEmuStatus(0x01000001);  // the short sword instead of the long sword
  gamedata::unit_status_t now{}, with{};
  gamedata::GetStatus(now, 10);
  gamedata::GetStatusWithWeapon(with, 10, 0x01000001);
  EXPECT_EQ(Line(emu, 4), EmuPointsLine(4, now.max_hp, with.max_hp));
  EXPECT_NE(Line(emu, 4).find("[ff8000]"), std::string::npos) << Line(emu, 4);  // the long sword's HP bonus goes
  EXPECT_EQ(Line(emu, 12), EmuElementLine(1, now.element_offense[1], with.element_offense[1],
                                          now.element_defense[1], with.element_defense[1]));

  ASSERT_TRUE(gamedata::LoadDunTables(false));
  OpenAlcMaterials(30);
  CMenuWindow* alc = FindMenuWindow("AlcMaterials");
  ASSERT_NE(alc, nullptr);
  EXPECT_EQ(Line(alc, 1), "");
  UpdateAlcMaterials(0x01000002);  // the long sword from the staff, a stone and scrap
  EXPECT_EQ(Header(alc), MaterialsCaption(gamedata::IdToName(0x01000002)));
  EXPECT_EQ(Line(alc, 1).rfind("[ffff00]", 0), 0u) << Line(alc, 1);  // Clare's staff counts
  EXPECT_EQ(Line(alc, 2).rfind("[a0a0a0]", 0), 0u) << Line(alc, 2);  // worn, but not the base
  EXPECT_EQ(Line(alc, 4), "");
  UpdateAlcMaterials(0);
  EXPECT_EQ(Line(alc, 1), "");
  EXPECT_EQ(Header(alc), "");
}

}  // namespace
