// The target screen and the list screens on a command phase: which cells a decide commits
// (through the battle's grid cursor), what the committed command holds, the chain going
// back, the expected-result previews, and the lists' height, cursor, grey rows, reserved
// items, empty lists and area preview.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "battle/bare_unit.h"
#include "../input/input_fixture.h"
#include "battle/command/choice_direct.h"
#include "battle/command/choice_indirect.h"
#include "battle/presentation/status_drawer.h"
#include "battle/preview/sample_drawer.h"
#include "battle/unit/unit.h"
#include "core/cursor.h"
#include "core/value/binary_value_writer.h"
#include "framework/shape/image_info.h"
#include "gamedata/bt_tables.h"
#include "gamedata/bt_text.h"
#include "menu2/grid_menu.h"

namespace {

using namespace velmora;
using namespace velmora::battle;
using namespace velmora::battle::testing;
using menu2::CMenu2;
using menu2::GridT;

constexpr AREA_ID kOneCell = 0x11000001;
constexpr AREA_ID kColumnPair = 0x11000010;  // the cell and the one below it

// Stands for the verb screen: opens the lists and the target screen, and notes its entries.
class verb_stand_in_t : public pc_command_sub_phase_t {
 public:
  verb_stand_in_t(const screen_context_t& c, int* entries) : pc_command_sub_phase_t(c, "choice_verb"), entries(entries) {}
  camera_setting_t camera_view() override { return default_camera_view(); }
  void enter() override { ++*entries; }
  int* entries;
};

skill_row_t ScreenSkill(std::int32_t id, std::uint32_t flags_b, std::int32_t reach = 0, AREA_ID area = kOneCell) {
  skill_row_t row{};
  row.id = id;
  row.flags_b = flags_b;
  row.reach = reach;
  row.area = area;
  return row;
}

// Enemy columns 1..3 and party columns -2..-1, rows 0..3. Party: the subject at (-1,0), a
// living ally at (-2,1), a fallen ally at (-1,2). Enemies at (1,0), (1,1) and (2,0).
class ChoiceScreens : public InputFixture {
 protected:
  void SetUp() override {
    InputFixture::SetUp();
    image_info_t off;
    off.id = 890;
    off.right = 100, off.bottom = 40;
    image_info_t on = off;
    on.id = 891;
    set_image_rows({off, on});
    g_Settings.CursorAutoMove = 0;
    grid_manager_t& g = battle_->grid_manager;
    g.extent[side_party] = {-2, 0, -1, 3};
    g.extent[side_enemy] = {1, 0, 3, 3};
    g.areas[kColumnPair] = area_shape_t{0, {{0, 0}, {0, 1}}};
    subject = Add(1, {-1, 0}, 50);
    ally = Add(1, {-2, 1}, 50);
    fallen = Add(1, {-1, 2}, 0);
    enemy = Add(2, {1, 0}, 40);
    enemy2 = Add(2, {1, 1}, 40);
    far_enemy = Add(2, {2, 0}, 40);
    advancer::advance_context_t ctx;
    ctx.flags = advancer::advance_context_t::kClockRuns;
    phase_->begin(ctx);
    verb = std::make_shared<verb_stand_in_t>(
        screen_context_t{*phase_, std::weak_ptr<input_sub_phase_t>(), phase_->as_parent()}, &verb_entries);
    phase_->open_screen(verb);
  }
  void TearDown() override {
    verb.reset();
    g_btSkill.rows.clear();
    g_btItem.rows.clear();
    set_image_rows({});
    InputFixture::TearDown();
  }
  std::shared_ptr<unit_t> Add(int side, grid_t cell, float hp) {
    auto unit = std::make_shared<::velmora::battle::testing::bare_unit_t>(battle_);
    unit->group = side;
    unit->cell_box = {cell.x, cell.y, cell.x, cell.y};
    unit->points[0] = hp;
    unit->max_points[0] = 100;
    unit->points[1] = 10;
    battle_->unit_list.add(unit);
    return unit;
  }
  // The subject's command under edit with a verb and an action.
  void Begin(int verb_number, const skill_row_t& action) {
    ASSERT_TRUE(phase_->begin_command(subject, true));
    phase_->under_edit->verb = verb_number;
    phase_->under_edit->action.skill = action;
  }
  std::shared_ptr<pc_choice_indirect_t> OpenTarget(const skill_row_t& action) {
    Begin(1, action);
    return std::dynamic_pointer_cast<pc_choice_indirect_t>(verb->open_target());
  }
  // The pointer on a cell for one frame: the grid cursor picks it through its filter.
  void Point(grid_t cell) {
    battle_->cell = cell;
    frame();
  }
  std::shared_ptr<pc_choice_direct_t> List() { return std::dynamic_pointer_cast<pc_choice_direct_t>(phase_->current_screen); }

  std::shared_ptr<unit_t> subject, ally, fallen, enemy, enemy2, far_enemy;
  std::shared_ptr<verb_stand_in_t> verb;
  int verb_entries = 0;
};

TEST_F(ChoiceScreens, ADecideCommitsOnlyAcceptedCells) {
  const std::uint32_t kHeal = kTargetPartySide, kRevive = kTargetPartySide | kTargetFallen,
                      kSelf = kTargetPartySide | kTargetSelf;
  const struct {
    const char* what;
    std::uint32_t flags;
    int reach;
    grid_t cell;
    bool commits;
  } cases[] = {
      {"attack reach 0 on the first column", 0, 0, {1, 0}, true},
      {"attack reach 0 beyond the first column", 0, 0, {2, 0}, false},
      {"attack reach 1 on an empty cell in reach", 0, 1, {2, 3}, true},
      {"attack on the party side", 0, 3, {-2, 1}, false},
      {"heal a living ally", kHeal, 0, {-2, 1}, true},
      {"heal a fallen ally", kHeal, 0, {-1, 2}, false},
      {"heal an empty party cell", kHeal, 0, {-2, 3}, false},
      {"heal an enemy", kHeal, 0, {1, 0}, false},
      {"revive a fallen ally", kRevive, 0, {-1, 2}, true},
      {"revive a living ally", kRevive, 0, {-2, 1}, false},
      {"self on the subject", kSelf, 0, {-1, 0}, true},
      {"self on an ally", kSelf, 0, {-2, 1}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    phase_->commands.clear();
    battle_->cues.clear();
    const skill_row_t action = ScreenSkill(0x6300001, c.flags, c.reach, kColumnPair);
    auto target = OpenTarget(action);
    ASSERT_TRUE(target);
    ASSERT_EQ(phase_->current_screen, target);
    Point(c.cell);
    target->on_press(0, 1);
    if (c.commits) {
      ASSERT_EQ(phase_->commands.size(), 1u);
      const command_t& done = *phase_->commands[0];
      EXPECT_EQ(done.subject, subject);
      EXPECT_EQ(done.verb, 1);
      EXPECT_EQ(done.action.skill.id, 0x6300001);
      EXPECT_EQ(done.target, c.cell);
      EXPECT_EQ(done.area, kColumnPair);
      EXPECT_FALSE(phase_->under_edit);
      EXPECT_EQ(battle_->cues.back(), "se001");
      EXPECT_EQ(phase_->current_screen, verb);  // the target screen closed
    } else {
      EXPECT_TRUE(phase_->commands.empty());
      EXPECT_EQ(battle_->cues.back(), "se002");
      EXPECT_EQ(phase_->current_screen, target);
      EXPECT_EQ(phase_->under_edit->target, (grid_t{0, 0}));
      target->close();
    }
  }
}

TEST_F(ChoiceScreens, TheTargetScreenShowsTheReachAndGoesBackOnCancel) {
  auto target = OpenTarget(ScreenSkill(0x6300001, 0, 1));
  ASSERT_TRUE(target);
  // The reach box: the first enemy column and one more, every enemy row; the grid treats
  // cells beyond it as no cell while the screen holds it.
  ASSERT_TRUE(target->reach_box);
  EXPECT_EQ(*target->reach_box, (box_t{1, 0, 2, 3}));
  EXPECT_EQ(battle_->grid_manager.cell_kind({3, 0}), 0);
  EXPECT_EQ(battle_->grid_manager.cell_kind({2, 0}), side_enemy);
  EXPECT_TRUE(target->focus_token);
  EXPECT_TRUE(pc_status_drawer_t::raised());

  target->on_press(1, -1);
  EXPECT_EQ(battle_->cues.back(), "se002");
  EXPECT_EQ(phase_->current_screen, verb);
  ASSERT_TRUE(phase_->under_edit);  // the command keeps its action for the list
  EXPECT_EQ(phase_->under_edit->action.skill.id, 0x6300001);
  EXPECT_FALSE(pc_status_drawer_t::raised());
  target.reset();
  EXPECT_EQ(battle_->grid_manager.cell_kind({3, 0}), side_enemy);
}

TEST_F(ChoiceScreens, AnIncompleteCommandClosesTheTargetScreen) {
  ASSERT_TRUE(phase_->begin_command(subject, true));
  phase_->under_edit->verb = 1;  // no action
  EXPECT_FALSE(phase_->current_screen != verb);
  verb->open_target();
  EXPECT_EQ(battle_->cues.back(), "se003");
  EXPECT_EQ(phase_->current_screen, verb);
}

TEST_F(ChoiceScreens, HoveringShowsOneExpectedResultPerUnitHit) {
  auto target = OpenTarget(ScreenSkill(0x6300001, 0, 2, kColumnPair));
  ASSERT_TRUE(target);
  battle_->dear_value = 7;
  phase_->interrupt = true;
  target->on_hover_cell({1, 0});  // the area holds (1,0) and (1,1): two living enemies
  ASSERT_EQ(target->previews.size(), 2u);
  for (const auto& [unit, display] : target->previews) {
    EXPECT_TRUE(unit == enemy.get() || unit == enemy2.get());
    EXPECT_EQ(*std::static_pointer_cast<int>(display), 7);  // the dear value as power
  }
  const std::shared_ptr<void> kept = target->previews.at(enemy2.get());
  phase_->interrupt = false;
  target->on_hover_cell({1, 1});  // (1,1) and (1,2): the display over enemy2 stays
  ASSERT_EQ(target->previews.size(), 1u);
  EXPECT_EQ(target->previews.at(enemy2.get()), kept);
  target->on_hover_cell({-1, 0});  // the other side
  EXPECT_TRUE(target->previews.empty());
}

// A drain gives its amount to the user: hovering shows the user's expected result beside
// those of the units hit, and keeps it while the pointer stays.
TEST_F(ChoiceScreens, ADrainAlsoShowsTheUsersExpectedResult) {
  auto target = OpenTarget(ScreenSkill(0x6300001, 0x20000, 2, kColumnPair));
  ASSERT_TRUE(target);
  target->on_hover_cell({1, 0});
  ASSERT_EQ(target->previews.size(), 3u);
  EXPECT_TRUE(target->previews.count(subject.get()));
  const std::shared_ptr<void> user = target->previews.at(subject.get());
  target->on_hover_cell({1, 0});
  ASSERT_EQ(target->previews.size(), 3u);
  EXPECT_EQ(target->previews.at(subject.get()), user);
  target->on_hover_cell({-1, 0});
  EXPECT_TRUE(target->previews.empty());
}

TEST_F(ChoiceScreens, ThePointerMovesToTheNearestAcceptedUnit) {
  g_Settings.CursorAutoMove = 1;
  battle_->cell = {0, 0};  // the pointer over no cell
  battle_->set_camera({0, 0, 0, 0, 0.5f, 40.0f});
  const D3DXVECTOR3 ally_at = battle_->grid_manager.cell_to_world({-2, 1}, true);
  battle_->mouse.x = ally_at.x * 10.0f + 3.0f;  // the test host's ground: ten pixels a unit
  battle_->mouse.y = ally_at.z * 10.0f;
  MousePointerTarget = POINT{-1, -1};
  auto target = OpenTarget(ScreenSkill(0x6300002, kTargetPartySide));
  ASSERT_TRUE(target);
  // The test host projects a world point to (x × 10 + 500, z × 10 + 300).
  EXPECT_EQ(MousePointerTarget.x, std::lround(ally_at.x * 10.0f + 500.0f));
  EXPECT_EQ(MousePointerTarget.y, std::lround(ally_at.z * 10.0f + 300.0f));
}

// ---- lists ----

class ChoiceLists : public ChoiceScreens {
 protected:
  void SetUp() override {
    ChoiceScreens::SetUp();
    // The generic attack, hidden as weapon attacks are; cheap skills 0x6300001.. with flag
    // 0x1000 for the attack list, a hidden one, and one too costly.
    skill_row_t attack = ScreenSkill(0x6100000, 0x1000u);
    attack.flags_a = 1;
    g_btSkill.rows.push_back(attack);
    for (int i = 0; i < 14; ++i) {
      skill_row_t row = ScreenSkill(0x6300001 + i, i < 12 ? 0x1000u : 0u);
      row.mp_cost = 1;
      g_btSkill.rows.push_back(row);
    }
    skill_row_t hidden = ScreenSkill(0x6300050, 0x1000u);
    hidden.flags_a = 1;
    g_btSkill.rows.push_back(hidden);
    skill_row_t costly = ScreenSkill(0x6300100, 0);
    costly.mp_cost = 99;
    g_btSkill.rows.push_back(costly);
    g_btSkill.reload = false;
  }
  // The first `count` cheap skills, the hidden one, and the costly one when asked.
  void Know(int count, bool with_costly = false) {
    subject->skills.clear();
    for (int i = 0; i < count; ++i) subject->skills.push_back(&g_btSkill.rows[static_cast<std::size_t>(i) + 1]);
    subject->skills.push_back(&g_btSkill.rows[g_btSkill.rows.size() - 2]);
    if (with_costly) subject->skills.push_back(&g_btSkill.rows.back());
  }
  std::shared_ptr<CMenu2> OpenSkills(int verb_number) {
    if (!phase_->begin_command(subject, true)) {
      ADD_FAILURE() << "no command";
      return nullptr;
    }
    phase_->under_edit->verb = verb_number;
    verb->open_skill();
    auto list = List();
    return list ? list->menu() : nullptr;
  }
  static const skill_row_t* RowAt(CMenu2& menu, int row) {
    const menu2::CMenu2Item* cell = menu.GetCell({0, row});
    return cell ? reinterpret_cast<const skill_row_t*>(cell->value) : nullptr;
  }
};

TEST_F(ChoiceLists, AListGrowsToElevenRowsThenScrolls) {
  Know(5);
  auto five = OpenSkills(1);
  ASSERT_TRUE(five);
  five->UpdateLayout();
  const float row = five->RowHeight();
  EXPECT_EQ(five->GetRowCount(), 6);  // the default action and five attack skills, not the hidden one
  EXPECT_FLOAT_EQ(five->Size().y, std::ceil(row * 6));
  List()->close();

  Know(12);
  auto many = OpenSkills(1);
  ASSERT_TRUE(many);
  EXPECT_EQ(many->GetRowCount(), 13);
  many->UpdateLayout();
  EXPECT_FLOAT_EQ(many->Size().y, std::ceil(many->RowHeight() * 11));
  EXPECT_EQ(many->GetVisibleCounts().row, 11);
  // The attack list starts with the unit's default action, though its row is hidden.
  EXPECT_EQ(RowAt(*many, 0)->id, 0x6100000);
  EXPECT_EQ(RowAt(*many, 1)->id, 0x6300001);
}

TEST_F(ChoiceLists, ACancelledTargetPutsTheCursorBackOnTheChosenSkill) {
  Know(6);
  auto menu = OpenSkills(1);
  ASSERT_TRUE(menu);
  const GridT fourth{0, 3};
  menu->FireDecide(true, &fourth);
  EXPECT_EQ(battle_->cues.back(), "se001");
  auto target = std::dynamic_pointer_cast<pc_choice_indirect_t>(phase_->current_screen);
  ASSERT_TRUE(target);
  EXPECT_EQ(phase_->under_edit->action.skill.id, 0x6300003);  // row 3: the third attack skill

  target->on_press(1, -1);  // back to the list, which enters again
  auto again = List();
  ASSERT_TRUE(again);
  EXPECT_EQ(again->menu()->GetCursor().row, 3);
  EXPECT_EQ(phase_->under_edit->action.skill.id, 0);  // cleared until a new choice
}

TEST_F(ChoiceLists, GreyEntriesCannotBeChosen) {
  Know(0, true);  // only the costly skill: skill mode lists it grey
  auto menu = OpenSkills(2);
  ASSERT_TRUE(menu);
  const menu2::CMenu2Item* cell = menu->GetCell({0, 0});
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->flags, 0x12u);
  battle_->cues.clear();
  const GridT at{0, 0};
  menu->FireDecide(true, &at);  // arrives without the cell
  EXPECT_TRUE(battle_->cues.empty());
  EXPECT_EQ(phase_->current_screen, List());
  EXPECT_EQ(phase_->under_edit->action.skill.id, 0);
}

TEST_F(ChoiceLists, CancellingTheListGoesBackToTheVerbs) {
  Know(2);
  auto menu = OpenSkills(1);
  ASSERT_TRUE(menu);
  const int before = verb_entries;
  menu->FireDecide(false, nullptr);
  EXPECT_EQ(battle_->cues.back(), "se002");
  EXPECT_EQ(phase_->current_screen, verb);
  EXPECT_EQ(verb_entries, before + 1);
}

TEST_F(ChoiceLists, AnEmptyListGivesItsNoticeInItsPlace) {
  Know(0);  // only the hidden skill: nothing to list in skill mode
  ASSERT_TRUE(phase_->begin_command(subject, true));
  phase_->under_edit->verb = 2;
  verb->open_skill();
  EXPECT_FALSE(List());
  ASSERT_TRUE(phase_->current_screen);
  EXPECT_STREQ(phase_->current_screen->name, "notice");
  EXPECT_EQ(phase_->path, "pc_command>choice_verb>notice");
  // Closing the notice goes back to the verbs.
  phase_->current_screen->close();
  EXPECT_EQ(phase_->current_screen, verb);
}

TEST_F(ChoiceLists, ItemsReservedByEarlierCommandsAreLeftOut) {
  item_row_t potion{}, ether{}, junk{};
  potion.id = 0x5000001, potion.battle_flags = 1;
  ether.id = 0x5000002, ether.battle_flags = 1;
  junk.id = 0x5000003, junk.battle_flags = 1;  // no effect row: listed grey
  g_btItem.rows = {potion, ether, junk};
  g_btItem.reload = false;
  g_btSkill.rows.push_back(ScreenSkill(0x5000001, kTargetPartySide));
  g_btSkill.rows.push_back(ScreenSkill(0x5000002, kTargetPartySide));
  std::sort(g_btSkill.rows.begin(), g_btSkill.rows.end(),
            [](const skill_row_t& a, const skill_row_t& b) { return a.id < b.id; });
  const item_row_t* p = &g_btItem.rows[0];
  const item_row_t* e = &g_btItem.rows[1];
  const item_row_t* j = &g_btItem.rows[2];
  battle_->stock = {{p, 2}, {e, 1}, {j, 1}};
  // Two commands given this turn each use a potion.
  auto third = Add(1, {-2, 3}, 50);
  for (const auto& u : {ally, third}) {
    ASSERT_TRUE(phase_->begin_command(u, true));
    phase_->under_edit->verb = 4;
    phase_->under_edit->action.item = p;
    phase_->commit_command(true);
  }
  ASSERT_TRUE(phase_->begin_command(subject, true));
  phase_->under_edit->verb = 4;
  verb->open_supply();
  auto list = List();
  ASSERT_TRUE(list);
  auto menu = list->menu();
  ASSERT_EQ(menu->GetRowCount(), 2);
  EXPECT_EQ(menu->GetCell({0, 0})->value, reinterpret_cast<std::uintptr_t>(e));
  EXPECT_EQ(menu->GetCell({0, 1})->value, reinterpret_cast<std::uintptr_t>(j));
  EXPECT_EQ(menu->GetCell({0, 1})->flags, 0x12u);

  const GridT first{0, 0};
  menu->FireDecide(true, &first);
  ASSERT_TRUE(std::dynamic_pointer_cast<pc_choice_indirect_t>(phase_->current_screen));
  EXPECT_EQ(phase_->under_edit->action.item, e);
  EXPECT_EQ(phase_->under_edit->action.skill.id, 0x5000002);
}

TEST_F(ChoiceLists, TheHighlightedEntryShowsItsAreaAndHelp) {
  Know(3);
  auto menu = OpenSkills(1);
  ASSERT_TRUE(menu);
  auto list = List();
  ASSERT_TRUE(list->sampler);
  const std::shared_ptr<int> first = list->sampler->preview;
  ASSERT_TRUE(first);
  EXPECT_TRUE(current_sample_drawer());
  menu->SetCursor({0, 2}, true);
  ASSERT_TRUE(list->sampler->preview);
  EXPECT_NE(list->sampler->preview, first);  // a new preview took over
  list->close();
  EXPECT_FALSE(list->sampler);
}

TEST_F(ChoiceLists, TheDebugListIsForDevelopersOnly) {
  // Only skills with a display name are listed.
  binary_value::writer_t w(true);
  {
    auto names = w.begin_member_object("1");
    names.write_string("103809025");  // 0x6300001
    names.write_string("Slash");
  }
  const std::vector<std::uint8_t> doc = w.finish();
  read_bt_text(doc.data(), doc.size());
  ASSERT_TRUE(phase_->begin_command(subject, true));
  phase_->under_edit->verb = 8;
  g_Settings.DeveloperOverlay = 0;
  EXPECT_FALSE(verb->open_omni());
  EXPECT_EQ(battle_->cues.back(), "se003");
  g_Settings.DeveloperOverlay = 1;
  ASSERT_TRUE(verb->open_omni());
  auto list = List();
  ASSERT_TRUE(list);
  EXPECT_EQ(list->menu()->ItemCount(), 5u);
  EXPECT_EQ(list->menu()->GetCursor().column, 2);
  EXPECT_EQ(list->menu()->GetCell({4, 0})->value, reinterpret_cast<std::uintptr_t>(&g_btSkill.rows[1]));
  clear_bt_text();
}

}  // namespace
