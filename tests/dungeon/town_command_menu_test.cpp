// The party's command menu on the demo's town party: the command tree, the item lists'
// filtering and greying, the potion's round trip through the target selection and the
// script's refresh and reset, spells, the equipment window with its candidates, titles and
// records, and the MENU_ functions as scripts call them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../script/script_fixture.h"
#include "core/process.h"
#include "core/text_literal.h"
#include "dungeon/dun_main.h"
#include "dungeon/town/command_menu.h"
#include "dungeon/town/equip_menu.h"
#include "dungeon/town/item_use_menu.h"
#include "dungeon/town/menu_balloon.h"
#include "dungeon/town/menu_labels.h"
#include "dungeon/town/records_menu.h"
#include "dungeon/town/status_text.h"
#include "dungeon/town/status_windows.h"
#include "gamedata/dun_tables.h"
#include "gamedata/gamedata_access.h"
#include "gamedata/help_texts.h"
#include "gamedata/quest_state.h"
#include "script/script_vars.h"
#include "dungeon/town/town_input.h"
#include "town_party_fixture.h"

namespace {

std::string S(const char* utf8) { return Sjis(utf8); }

class TownCommandMenu : public TownPartyWindows {
 protected:
  void SetUp() override {
    TownPartyWindows::SetUp();
    if (IsSkipped()) return;
    ForgetLastUsed();
    ClearScriptVars();
    script_ = new CProcess("Script");
  }
  void TearDown() override {
    ReleaseDungeon();
    ReleaseTownMenus();
    while (MenuIconCount() > 0) ReleaseMenuIcons();
    if (script_) script_->Release();
    ForgetLastUsed();
    ClearScriptVars();
    gamedata::ResetQuestState(true);
    TownPartyWindows::TearDown();
  }

  // A dungeon process to hand the uses to (no floor: only its result and parameters).
  static CDunMain* Dungeon() {
    if (!DunMainInstance) DunMainInstance = new CDunMain();
    return DunMainInstance;
  }

  static std::vector<std::int32_t> Ids(CMenuWindow* w) {
    std::vector<std::int32_t> ids;
    CSelectMenu* m = w ? w->columnMenus[0] : nullptr;
    for (std::int32_t i = 0; m && i < m->Count(); ++i) ids.push_back(static_cast<std::int32_t>(m->GetItem(i)->user));
    return ids;
  }
  // Confirms the line with the id in the window's first column.
  static std::int32_t Choose(CMenuWindow* w, std::int32_t id) {
    CSelectMenu* m = w->columnMenus[0];
    for (std::int32_t i = 0; i < m->Count(); ++i)
      if (static_cast<std::int32_t>(m->GetItem(i)->user) == id) {
        m->MoveCursor(i - m->current);
        return m->Notify(kEventChosen, i);
      }
    ADD_FAILURE() << "no line " << id;
    return -1;
  }
  static SelectMenuItem* Item(CMenuWindow* w, std::int32_t id) { return w ? w->FindItemById(id) : nullptr; }

  CProcess* script_ = nullptr;
  static constexpr std::uint32_t kMaterial = 0x04000001;
};

TEST_F(TownCommandMenu, TheCommandTreeLeadsToItsListsAndCancellingItReleasesEverything) {
  CMenuWindow* command = OpenCommandMenu(nullptr, false);
  EXPECT_EQ(Ids(command), (std::vector<std::int32_t>{39, 44, 45, 46, 51}));
  ReleaseTownMenus();
  ReleaseMenuIcons();
  command = OpenCommandMenu(nullptr, true);
  EXPECT_EQ(Ids(command), (std::vector<std::int32_t>{39, 44, 45, 46, 50, 51}));
  EXPECT_EQ(MenuIconCount(), 1);

  // Each branch opens its list beside the command window, one row down per chosen row.
  struct Case {
    std::int32_t id;
    std::vector<std::int32_t> lines;
    std::int32_t mode;
  };
  const Case cases[] = {
      {39, {40, 41, 42, 43}, kSubListPlain},
      {44, {52, 53}, kSubListSpells},
      {45, {52, 53}, kSubListEquipment},
      {46, {52, 53, 48, 49}, kSubListStatus},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Choose(command, c.id), 0) << c.id;
    CMenuWindow* list = command->child;
    ASSERT_NE(list, nullptr) << c.id;
    EXPECT_EQ(Ids(list), c.lines) << c.id;
    EXPECT_EQ(list->param, c.mode) << c.id;
    EXPECT_EQ(list->x, command->x + 4);
    EXPECT_EQ(list->y, command->y + command->columnMenus[0]->current);
    EXPECT_EQ(command->markedItem, command->FindItemById(c.id)) << c.id;
    EXPECT_EQ(CSelectMenu::Active(), list->columnMenus[0]);
    list->columnMenus[0]->Notify(kEventCancel, 0);
    EXPECT_FALSE(IsMenuWindowOpen(list));
    EXPECT_EQ(command->markedItem, nullptr);
    EXPECT_EQ(CSelectMenu::Active(), command->columnMenus[0]);
  }
  // "説明" asks the script for the tutorial.
  Choose(command, 50);
  EXPECT_EQ(GetScriptVar("Result"), kMenuResultTutorial);
  EXPECT_EQ(CSelectMenu::Active(), nullptr);
  ResumeMenusFromScript();
  EXPECT_EQ(CSelectMenu::Active(), command->columnMenus[0]);

  // Cancelling the command window itself takes every window and the icon sheet, and tells
  // the script that the menus are closed.
  OpenEasyStatus(false, false);
  SetScriptVar("Result", 0);
  command->columnMenus[0]->Notify(kEventCancel, 0);
  EXPECT_EQ(MenuWindowCount(), 0);
  EXPECT_EQ(MenuIconCount(), 0);
  EXPECT_EQ(GetScriptVar("Result"), kMenuResultClosed);
}

TEST_F(TownCommandMenu, ItemListsLeaveOutWhatIsNotHeldAndGreyWhatCannotBeUsed) {
  Store().AddItemCount(kPotion, 2);
  Store().AddItemCount(kSword, 1);
  Store().AddItemCount(kMaterial, 1);  // once held, now none
  Store().AddItemCount(kMaterial, -1);
  CMenuWindow* command = OpenCommandMenu(nullptr, false);
  struct Want {
    std::uint32_t id;
    std::int32_t count;
    std::uint32_t flags;
  };
  struct Case {
    std::int32_t kind;
    bool use;
    const char* label;
    std::vector<Want> lines;
  };
  const Case cases[] = {
      // The antidote is not held and left out.
      {kItemKindConsumable, true, "消耗品", {{kPotion, 2, 0}}},
      // Worn pieces count: zod's long sword and Clare's staff are in no stock.
      {kItemKindWeapon, false, "武器", {{kSword, 1, 0}, {kLongSword, 1, 0}, {kStaff, 1, 0}}},
      // A material once held but none now is listed in grey.
      {kItemKindMaterial, false, "素材", {{kMaterial, 0, 1}}},
  };
  for (const Case& c : cases) {
    CMenuWindow* list = OpenItemList(command, command->x + 4, c.kind, c.use);
    EXPECT_EQ(list->name, "UseItem");
    EXPECT_EQ(list->param, c.use ? 1 : 0);
    EXPECT_EQ(list->param2, c.kind);
    EXPECT_EQ(Header(list), FormatText(S("　%-20s総数").c_str(), S(c.label).c_str())) << c.label;
    std::vector<std::int32_t> ids;
    for (const Want& l : c.lines) ids.push_back(static_cast<std::int32_t>(l.id));
    EXPECT_EQ(Ids(list), ids) << c.label;
    for (const Want& l : c.lines) {
      const SelectMenuItem* item = Item(list, static_cast<std::int32_t>(l.id));
      ASSERT_NE(item, nullptr);
      EXPECT_EQ(item->caption, FormatText(" %-20s %3d", gamedata::IdToName(static_cast<std::int32_t>(l.id)).c_str(), l.count));
      EXPECT_EQ(item->flags, l.flags) << c.label;
      EXPECT_EQ(item->colour, l.flags ? kMenuGrey : kMenuDefaultColour) << c.label;
    }
    EXPECT_EQ(list->areaView != nullptr, c.kind == kItemKindLapis);
    CloseMenuWindow(list);
  }
  // Confirming in a view list does nothing; with nothing held the list says so.
  CMenuWindow* weapons = OpenItemList(command, 7, kItemKindWeapon, false);
  EXPECT_EQ(weapons->columnMenus[0]->Notify(kEventChosen, 0), 0);
  EXPECT_EQ(LastUsedItem(), 0u);
  CloseMenuWindow(weapons);
  Store().AddItemCount(kPotion, -2);
  CMenuWindow* empty = OpenItemList(command, 7, kItemKindConsumable, true);
  ASSERT_EQ(Ids(empty), std::vector<std::int32_t>{0});
  EXPECT_EQ(Line(empty, 0), S("なし"));
  EXPECT_EQ(Item(empty, 0)->flags, 1u);
}

// The potion's round trip: command, "アイテム", "使う", the potion, Clare in the target
// selection; the script applies it, refreshes and resets, and the menus come back.
TEST_F(TownCommandMenu, APotionIsHandedToTheScriptWithItsTargetAndTheResetChoosesTheMenu) {
  Dungeon()->params[2] = 77;
  Store().AddItemCount(kPotion, 2);
  CMenuWindow* command = OpenCommandMenu(nullptr, false);
  Choose(command, 39);
  Choose(command->child, 40);
  CMenuWindow* list = FindMenuWindow("UseItem");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->x, command->child->x + 4);
  EXPECT_EQ(Choose(list, static_cast<std::int32_t>(kPotion)), 1);
  EXPECT_EQ(GetScriptVar("Code"), static_cast<int>(kPotion));
  CMenuWindow* targets = FindMenuWindow("DefSelect");
  ASSERT_NE(targets, nullptr);
  EXPECT_EQ(targets->param, kSubListItemTarget);
  EXPECT_EQ(targets->x, list->x + 14);
  EXPECT_EQ(targets->y, list->y);  // the potion is the first row
  EXPECT_EQ(list->markedItem, Item(list, static_cast<std::int32_t>(kPotion)));
  // zod at full HP in grey (still choosable), Clare at half and poisoned.
  gamedata::unit_status_t z{}, c{};
  gamedata::GetStatus(z, 10);
  gamedata::GetStatus(c, 20);
  EXPECT_EQ(Line(targets, 52), FormatText("{00}%-8s  [a0a0a0]H%4d/%4d  [a0a0a0]M%3d/%3d", S("ゾッド").c_str(), z.hp,
                                          TruncatedValue(z.max_hp), z.mp, TruncatedValue(z.max_mp)));
  EXPECT_EQ(Line(targets, 53), FormatText("{14}%-8s  [ffb030]H%4d/%4d  [a0a0a0]M%3d/%3d", S("クレア").c_str(), c.hp,
                                          TruncatedValue(c.max_hp), c.mp, TruncatedValue(c.max_mp)));
  EXPECT_EQ(Item(targets, 52)->flags, 0u);

  EXPECT_EQ(Choose(targets, 53), 1);
  EXPECT_EQ(GetScriptVar("Result"), kMenuResultUseItem);
  EXPECT_EQ(Dungeon()->result, kMenuResultUseItem);
  EXPECT_EQ(Dungeon()->params[1], 20);
  EXPECT_EQ(Dungeon()->params[2], 77);  // an item has no caster
  EXPECT_EQ(CSelectMenu::Active(), nullptr);
  EXPECT_EQ(FindProcess("Script"), ProcessFromTop(0));

  // The script uses one; one is left: back to the target selection.
  ASSERT_TRUE(gamedata::ApplyItem(20, kPotion));
  gamedata::AddItemCount(kPotion, -1);
  UpdateUseItemLine();
  EXPECT_EQ(Line(list, static_cast<std::int32_t>(kPotion)),
            FormatText(" %-20s %3d", gamedata::IdToName(static_cast<std::int32_t>(kPotion)).c_str(), 1));
  UpdateDefSelect();
  EXPECT_EQ(Line(targets, 53).find("[ffb030]"), std::string::npos) << Line(targets, 53);
  ResetUseItemMenu();
  EXPECT_EQ(CSelectMenu::Active(), nullptr);
  ResumeMenusFromScript();
  EXPECT_EQ(CSelectMenu::Active(), targets->columnMenus[0]);

  // The last one: the target selection closes and the item list comes back, its line grey.
  Choose(targets, 52);
  gamedata::AddItemCount(kPotion, -1);
  UpdateUseItemLine();
  const SelectMenuItem* potion = Item(list, static_cast<std::int32_t>(kPotion));
  EXPECT_EQ(potion->caption,
            FormatText("[a0a0a0] %-20s %3d", gamedata::IdToName(static_cast<std::int32_t>(kPotion)).c_str(), 0));
  EXPECT_EQ(potion->flags, 1u);
  EXPECT_EQ(potion->colour, kMenuGrey);
  ResetUseItemMenu();
  EXPECT_EQ(FindMenuWindow("DefSelect"), nullptr);
  ResumeMenusFromScript();
  EXPECT_EQ(CSelectMenu::Active(), list->columnMenus[0]);
  // The grey line is refused.
  EXPECT_EQ(list->columnMenus[0]->Notify(kEventChosen, 0), 0);
}

// In town no dungeon takes the target: the player still chooses the member, who goes to the
// script in "Target"; the reset goes back to the target selection while the item is left,
// else to the list, which opens again on the item used last.
TEST_F(TownCommandMenu, WithoutADungeonTheChosenMemberGoesToTheScriptInTarget) {
  Store().AddItemCount(kPotion, 1);
  Store().AddItemCount(kAntidote, 2);
  CMenuWindow* command = OpenCommandMenu(nullptr, false);
  CMenuWindow* list = OpenItemList(command, 7, kItemKindConsumable, true);
  SetScriptVar("Result", 0);
  SetScriptVar("Target", 99);
  EXPECT_EQ(Choose(list, static_cast<std::int32_t>(kAntidote)), 1);
  EXPECT_EQ(GetScriptVar("Code"), static_cast<int>(kAntidote));
  EXPECT_EQ(GetScriptVar("Result"), 0);  // nothing handed over before a member is chosen
  CMenuWindow* targets = FindMenuWindow("DefSelect");
  ASSERT_NE(targets, nullptr);
  EXPECT_EQ(targets->param, kSubListItemTarget);
  EXPECT_EQ(Ids(targets), (std::vector<std::int32_t>{52, 53}));
  EXPECT_EQ(Line(targets, 52).rfind("{00}", 0), 0u);

  // zod, not the member hurt most, is chosen.
  EXPECT_EQ(Choose(targets, 52), 1);
  EXPECT_EQ(GetScriptVar("Result"), kMenuResultUseItem);
  EXPECT_EQ(GetScriptVar("Target"), 10);
  EXPECT_EQ(DunMainInstance, nullptr);
  EXPECT_EQ(CSelectMenu::Active(), nullptr);
  // One antidote left: back to the target selection.
  gamedata::AddItemCount(kAntidote, -1);
  ResetUseItemMenu();
  ResumeMenusFromScript();
  EXPECT_EQ(CSelectMenu::Active(), targets->columnMenus[0]);
  // The last one: the target selection closes, the list comes back.
  Choose(targets, 53);
  EXPECT_EQ(GetScriptVar("Target"), 20);
  gamedata::AddItemCount(kAntidote, -1);
  ResetUseItemMenu();
  EXPECT_EQ(FindMenuWindow("DefSelect"), nullptr);
  ResumeMenusFromScript();
  EXPECT_EQ(CSelectMenu::Active(), list->columnMenus[0]);

  // Reopened, the list stands on the item used last.
  Store().AddItemCount(kAntidote, 1);
  list->columnMenus[0]->Notify(kEventCancel, 0);
  EXPECT_FALSE(IsMenuWindowOpen(list));
  list = OpenItemList(command, 7, kItemKindConsumable, true);
  EXPECT_EQ(list->columnMenus[0]->current, 1);
  // Without an open list the resets and the refresh do nothing.
  CloseMenuWindow(list);
  UpdateUseItemLine();
  ResetUseItemMenu();
  ResetUseSkillMenu();
  EXPECT_EQ(CSelectMenu::Active(), command->columnMenus[0]);
}

TEST_F(TownCommandMenu, ASpellNamesItsCasterAndTheResetReturnsToTheTargetSelection) {
  CMenuWindow* command = OpenCommandMenu(nullptr, false);
  Dungeon();
  Choose(command, 44);
  Choose(command->child, 53);
  CMenuWindow* spells = FindMenuWindow("UseSkill");
  ASSERT_NE(spells, nullptr);
  EXPECT_EQ(Header(spells), S("　クレアの魔法"));
  EXPECT_EQ(spells->param, 20);
  std::vector<std::int32_t> usable;
  gamedata::GetUsableMasterSkills(usable, 0, 20);
  ASSERT_EQ(Ids(spells), usable);
  ASSERT_FALSE(usable.empty());
  const std::int32_t spell = usable[0];
  gamedata::skill_info_t info{};
  gamedata::GetSkillInfo(info, spell);
  EXPECT_EQ(Line(spells, spell), FormatText(" %s%-20s %2dMP", gamedata::FormatIconTag(static_cast<std::uint32_t>(spell)).c_str(),
                                            info.name, TruncatedValue(info.mp_cost)));
  Choose(spells, spell);
  EXPECT_EQ(GetScriptVar("Code"), spell);
  EXPECT_EQ(Dungeon()->params[2], 20);
  CMenuWindow* targets = FindMenuWindow("DefSelect");
  ASSERT_EQ(targets != nullptr, (info.flags & 8u) != 0);
  if (targets) {
    EXPECT_EQ(targets->param, kSubListSpellTarget);
    Choose(targets, 52);
    EXPECT_EQ(Dungeon()->params[1], 10);
  }
  EXPECT_EQ(GetScriptVar("Result"), kMenuResultUseSpell);
  EXPECT_EQ(Dungeon()->result, kMenuResultUseSpell);
  ResetUseSkillMenu();
  ResumeMenusFromScript();
  EXPECT_EQ(CSelectMenu::Active(), (targets ? targets : spells)->columnMenus[0]);

  // Without his lapis zod knows no spell for outside battle.
  gamedata::SetLapis(10, 0, 0);
  gamedata::SetLapis(10, 1, 0);
  OpenUseSkill(command, 7, 10);
  CMenuWindow* none = FindMenuWindow("UseSkill");
  ASSERT_EQ(Ids(none), std::vector<std::int32_t>{0});
  EXPECT_EQ(Line(none, 0), S("ここで使える魔法はありません"));
  EXPECT_EQ(Item(none, 0)->flags, 1u);
}

TEST_F(TownCommandMenu, TheEquipmentWindowShowsALinePerHoleAndChangesTheWeapon) {
  Store().AddItemCount(kSword, 1);
  CMenuWindow* command = OpenCommandMenu(nullptr, false);
  Choose(command, 45);
  Choose(command->child, 52);
  CMenuWindow* equip = FindMenuWindow("Equip");
  ASSERT_NE(equip, nullptr);
  EXPECT_EQ(Header(equip), S("　ゾッドの装備"));
  EXPECT_EQ(equip->height, 9);
  // The long sword has two holes: 30, 31 and 32 can be chosen, 33-38 are blank lines.
  EXPECT_EQ(Line(equip, 30), StatusWeaponLine(gamedata::IdToName(kLongSword)));
  for (std::int32_t id = 30; id <= 38; ++id) EXPECT_EQ(Item(equip, id)->flags, id <= 32 ? 0u : 10u) << id;

  Choose(equip, 30);
  EXPECT_EQ(equip->markedItem, Item(equip, 30));
  CMenuWindow* candidates = equip->child;
  ASSERT_NE(candidates, nullptr);
  EXPECT_EQ(candidates->param, -1);
  EXPECT_EQ(candidates->param2, 10);
  EXPECT_EQ(candidates->x, equip->x + 10);
  EXPECT_NE(FindMenuWindow("EmuStatus"), nullptr);
  ASSERT_EQ(Ids(candidates), (std::vector<std::int32_t>{kTakeOffLine, static_cast<std::int32_t>(kSword),
                                                        static_cast<std::int32_t>(kLongSword)}));
  EXPECT_EQ(Line(candidates, kTakeOffLine), S(" はずす"));
  EXPECT_EQ(Line(candidates, static_cast<std::int32_t>(kSword)),
            FormatText(" %-20s %2d", gamedata::IdToName(kSword).c_str(), 1));
  EXPECT_EQ(Line(candidates, static_cast<std::int32_t>(kLongSword)),
            FormatText("[ffff00]E%-20s %2d", gamedata::IdToName(kLongSword).c_str(), 0));
  EXPECT_EQ(Item(candidates, static_cast<std::int32_t>(kLongSword))->flags, 0u);  // worn counts
  EXPECT_EQ(candidates->columnMenus[0]->current, 2);  // on the piece worn now

  // The short sword: worn now, the long sword back in stock; the lists close and the cursor
  // moves on.
  Choose(candidates, static_cast<std::int32_t>(kSword));
  EXPECT_EQ(gamedata::GetWeapon(10), kSword);
  EXPECT_EQ(gamedata::GetItemCount(kLongSword), 1);
  EXPECT_FALSE(IsMenuWindowOpen(candidates));
  EXPECT_EQ(FindMenuWindow("EmuStatus"), nullptr);
  EXPECT_EQ(equip->markedItem, nullptr);
  EXPECT_EQ(Line(equip, 30), StatusWeaponLine(gamedata::IdToName(kSword)));
  EXPECT_EQ(Item(equip, 31)->flags, 10u);  // no holes
  EXPECT_EQ(CSelectMenu::Active(), equip->columnMenus[0]);

  // Choosing the weapon worn takes it off: its line shows the stock without "E".
  Choose(equip, 30);
  candidates = equip->child;
  ASSERT_NE(candidates, nullptr);
  Choose(candidates, static_cast<std::int32_t>(kSword));
  EXPECT_FALSE(gamedata::HasWeapon(10));
  Choose(equip, 30);
  candidates = equip->child;
  EXPECT_EQ(Line(candidates, static_cast<std::int32_t>(kSword)),
            FormatText(" %-20s %2d", gamedata::IdToName(kSword).c_str(), 1));
  // Nothing to take off: " はずす" is refused.
  EXPECT_EQ(Item(candidates, kTakeOffLine)->flags, 1u);
  EXPECT_EQ(candidates->columnMenus[0]->Notify(kEventChosen, 0), 0);
  candidates->columnMenus[0]->Notify(kEventCancel, 0);
  EXPECT_FALSE(IsMenuWindowOpen(candidates));
  EXPECT_EQ(CSelectMenu::Active(), equip->columnMenus[0]);
}

TEST_F(TownCommandMenu, ALapisIsChangedSlotBySlotAndTheCursorMovesToTheNextHole) {
  // Clare's staff: four holes, the first two with stones.
  CMenuWindow* equip = OpenEquipWindow(nullptr, 7, 20);
  for (std::int32_t id = 30; id <= 38; ++id) EXPECT_EQ(Item(equip, id)->flags, id <= 34 ? 0u : 10u) << id;
  CSelectMenu* menu = equip->columnMenus[0];
  menu->MoveCursor(2 - menu->current);  // line 32, the second hole
  Choose(equip, 32);
  CMenuWindow* candidates = equip->child;
  ASSERT_NE(candidates, nullptr);
  EXPECT_EQ(candidates->param, 1);
  ASSERT_NE(candidates->areaView, nullptr);
  const std::uint32_t before = gamedata::GetLapis(20, 1);
  ASSERT_NE(before, 0u);
  Choose(candidates, kTakeOffLine);
  EXPECT_EQ(gamedata::GetLapis(20, 1), 0u);
  EXPECT_EQ(gamedata::GetItemCount(before), 1);
  EXPECT_EQ(Line(equip, 32), StatusLapisLine(1, ""));
  EXPECT_EQ(menu->current, 3);  // on to the third hole
}

TEST_F(TownCommandMenu, TitlesListTheEarnedOnesWithARowAndRecordsAreCapped) {
  ASSERT_TRUE(gamedata::LoadDunTables(false));
  gamedata::AwardFeat(101);
  gamedata::AwardFeat(103);
  gamedata::AwardFeat(999);  // no row in the title table: not earned
  CMenuWindow* command = OpenCommandMenu(nullptr, false);
  Choose(command, 46);
  CMenuWindow* members = command->child;
  Choose(members, 48);
  CMenuWindow* titles = members->child;
  ASSERT_NE(titles, nullptr);
  EXPECT_EQ(Header(titles), FormatText(S("　%s　　　　　　　　　[ffffff]%3d個").c_str(), S("称号").c_str(), 2));
  EXPECT_EQ(Ids(titles), (std::vector<std::int32_t>{101, 103}));
  EXPECT_EQ(Line(titles, 101), S(" 初陣"));
  titles->columnMenus[0]->Notify(kEventCancel, 0);
  EXPECT_FALSE(IsMenuWindowOpen(titles));
  EXPECT_EQ(CSelectMenu::Active(), members->columnMenus[0]);

  struct Case {
    std::int32_t line, value;
    const char* text;
  };
  const Case cases[] = {
      {0, 12, "戦闘勝利回数 …… 12回"},       {0, 123456, "戦闘勝利回数 …… 99999回"},
      {1, 1200, "連続ヒット数 …… 999HIT"},   {1, 999, "連続ヒット数 …… 999HIT"},
      {2, 1000, "連続KILL数 ……… 999KILL"}, {3, 100000, "最高ダメージ …… 99999"},
  };
  for (const Case& c : cases) EXPECT_EQ(RecordLine(c.line, c.value), S(c.text)) << c.text;

  Store().records().max_hit = 1200;
  Choose(members, 49);
  CMenuWindow* records = members->child;
  ASSERT_NE(records, nullptr);
  EXPECT_EQ(Header(records), S("　戦歴"));
  ASSERT_EQ(records->columnMenus[0]->Count(), 4);
  EXPECT_EQ(records->columnMenus[0]->GetItem(1)->caption, S("連続ヒット数 …… 999HIT"));
  EXPECT_EQ(records->columnMenus[0]->GetItem(1)->flags, 11u);
  // Enter closes the records.
  input_.keys[kTownKeyEnter] = 0x80;
  records->columnMenus[0]->Notify(kEventFrame, 0);
  input_.keys[kTownKeyEnter] = 0;
  EXPECT_FALSE(IsMenuWindowOpen(records));
}

// The MENU_ functions through a script.
class MenuScriptTest : public TownCommandMenu {
 protected:
  void SetUp() override {
    TownCommandMenu::SetUp();
    if (IsSkipped()) return;
    ASSERT_TRUE(lua_.Create());
    L = lua_.State();
  }
  void TearDown() override {
    lua_.Close();
    ScriptErrorCount = 0;
    TownCommandMenu::TearDown();
  }
  std::string Error(const std::string& code) { return ErrorOf(L, code); }

  LuaScript lua_;
  lua_State* L = nullptr;
};

TEST_F(MenuScriptTest, ArgumentsAreCheckedByName) {
  struct Case {
    const char* code;
    std::string message;
  };
  const Case cases[] = {
      {"MENU_UpdateUseItemMenu(1)", ArgumentError("MENU_UpdateUseItemMenu", 1, "number", "[no object]")},
      {"MENU_ResetUseItemMenu('x')", ArgumentError("MENU_ResetUseItemMenu", 1, "string", "[no object]")},
      {"MENU_UpdateUseSkillMenu(1)", ArgumentError("MENU_UpdateUseSkillMenu", 1, "number", "[no object]")},
      {"MENU_ResetUseSkillMenu(true)", ArgumentError("MENU_ResetUseSkillMenu", 1, "boolean", "[no object]")},
      {"MENU_UpdateStatusMenu({})", ArgumentError("MENU_UpdateStatusMenu", 1, "table", "[no object]")},
      {"MENU_Return(0)", ArgumentError("MENU_Return", 1, "number", "[no object]")},
      {"MENU_Release(0)", ArgumentError("MENU_Release", 1, "number", "[no object]")},
      {"MENU_SetBalloon()", ArgumentError("MENU_SetBalloon", 1, "no value", "string")},
      {"MENU_SetBalloon(true)", ArgumentError("MENU_SetBalloon", 1, "boolean", "string")},
      {"MENU_SetBalloon('a', 'b')", ArgumentError("MENU_SetBalloon", 2, "string", "[no object]")},
      {"MENU_ClearBalloon(nil)", ArgumentError("MENU_ClearBalloon", 1, "nil", "[no object]")},
      {"MENU_UpdateUseSkillMenu() MENU_UpdateStatusMenu() MENU_SetBalloon(12) MENU_SetBalloon(nil)", "(no error)"},
  };
  for (const Case& c : cases) EXPECT_EQ(Error(c.code), c.message) << c.code;
  EXPECT_NE(CurrentMenuBalloon(), nullptr);  // nil shows an empty balloon
  EXPECT_EQ(MenuWindowCount(), 0);
  EXPECT_EQ(Error("MENU_SetBalloon('one') MENU_SetBalloon('two') MENU_ClearBalloon()"), "(no error)");
  EXPECT_EQ(CurrentMenuBalloon(), nullptr);
}

TEST_F(MenuScriptTest, ReturnActivatesTheMenuTheResetChoseAndReleaseEndsTheMenus) {
  Dungeon();
  Store().AddItemCount(kPotion, 1);
  CMenuWindow* command = OpenCommandMenu(nullptr, false);
  CMenuWindow* list = OpenItemList(command, 7, kItemKindConsumable, true);
  Choose(list, static_cast<std::int32_t>(kPotion));
  CMenuWindow* targets = FindMenuWindow("DefSelect");
  ASSERT_NE(targets, nullptr);
  Choose(targets, 53);
  // The script uses the last potion: back to the item list, not to the target selection
  // that was active when the potion was used.
  EXPECT_EQ(Error("BTL_ApplyItem(20, 0x05000001) BTL_AddItem(0x05000001, -1)\n"
                  "MENU_UpdateUseItemMenu() MENU_UpdateStatusMenu() MENU_ResetUseItemMenu() MENU_Return()"),
            "(no error)");
  EXPECT_EQ(FindMenuWindow("DefSelect"), nullptr);
  EXPECT_EQ(CSelectMenu::Active(), list->columnMenus[0]);
  EXPECT_EQ(Item(list, static_cast<std::int32_t>(kPotion))->flags, 1u);
  EXPECT_EQ(Error("MENU_Release()"), "(no error)");
  EXPECT_EQ(MenuWindowCount(), 0);
  EXPECT_EQ(CSelectMenu::Active(), nullptr);
}

}  // namespace
