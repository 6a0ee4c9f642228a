// The first command screens on a command phase: the unit chosen on the grid with the
// pointer and the decide key, the verb menu with its grey verbs, guard given at once, the
// auto battle and escape questions, the notice of an empty party, and cancels that walk
// the chain back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "battle/bare_unit.h"
#include "../input/input_fixture.h"
#include "graphics/gdiplus.h"
#include "graphics/gpu_test_fixture.h"
#include "battle/command/question_screens.h"
#include "battle/command/subject_screen.h"
#include "battle/command/verb_screen.h"
#include "battle/debug_command.h"
#include "battle/unit/unit.h"
#include "core/value/binary_value_writer.h"
#include "core/view.h"
#include "framework/debug.h"
#include "gamedata/bt_tables.h"
#include "gamedata/bt_text.h"
#include "menu2/grid_menu.h"
#include "platform/input/key_codes.h"

namespace {

using namespace velmora;
using namespace velmora::battle;
using namespace velmora::battle::testing;

class FirstCommandScreens : public InputFixture {
 protected:
  void SetUp() override {
    InputFixture::SetUp();
    clear_bt_text();
    binary_value::writer_t w(true);
    {
      auto general = w.begin_member_object("0");
      general.write_string("11"); general.write_string("Nobody can act");
      general.write_string("14"); general.write_string("No skill");
      general.write_string("15"); general.write_string("No item");
      general.write_string("37"); general.write_string("Run away?");
      general.write_string("42"); general.write_string("Fight on your own?");
    }
    {
      auto verbs = w.begin_member_object("3");
      auto list = [&](const char* key, std::vector<std::string> texts) {
        auto a = verbs.begin_member_array(key);
        for (const std::string& t : texts) a.write_string(t.c_str());
      };
      list("1", {"attack help", "Attack"});
      list("2", {"skill help", "Skill"});
      list("4", {"item help", "Item"});
      list("5", {"guard help", "Guard"});
      list("6", {"auto help", "Auto", "auto"});
      list("7", {"escape help", "Escape", "Run"});
      list("8", {"debug help", "All skills"});
    }
    const std::vector<std::uint8_t> doc = w.finish();
    read_bt_text(doc.data(), doc.size());
    g_omni = false;
  }
  void TearDown() override {
    g_omni = false;
    g_btSkill.empty();
    InputFixture::TearDown();
    clear_bt_text();
  }

  // The guard, escape and follow-up rows of the table.
  static void PutRows() {
    std::vector<skill_row_t> rows;
    for (std::int32_t id : {0x6200001, 0x6200002, 0x6200003}) {
      skill_row_t row{};
      row.id = id;
      row.flags_b = 0xC;
      row.area = 0x11000001;
      rows.push_back(row);
    }
    g_btSkill.rows = rows;
    g_btSkill.reload = false;
  }
  std::shared_ptr<unit_t> AddUnit(int side, int row, float hp = 10) {
    auto unit = std::make_shared<::velmora::battle::testing::bare_unit_t>(battle_);
    unit->group = side;
    unit->cell_box = {side == 1 ? -1 : 1, row, side == 1 ? -1 : 1, row};
    unit->points[0] = hp;
    unit->max_points[0] = 10;
    unit->race_id = 100 + row;
    battle_->unit_list.add(unit);
    return unit;
  }
  void Begin() {
    advancer::advance_context_t ctx;
    ctx.flags = advancer::advance_context_t::kClockRuns;
    phase_->begin(ctx);
  }
  std::string Path() const { return phase_->child ? phase_->path : std::string("(empty)"); }
  std::shared_ptr<menu2::CMenu2> Menu() const {
    return phase_->current_screen ? std::static_pointer_cast<menu2::CMenu2>(phase_->current_screen->slots[1])
                                  : nullptr;
  }
  void MenuInput(menu2::Input_ID id) {
    auto menu = Menu();
    ASSERT_TRUE(menu);
    menu->Input(menu2::InputEvent{id, menu2::kEventPressed}, 0);
  }
  // The pointer rests on the unit's cell, then the decide key goes down and up.
  void Pick(const std::shared_ptr<unit_t>& unit) {
    battle_->cell = {unit->cell_box.x0, unit->cell_box.y0};
    frame();
    key(DIK_RETURN, true);
    frame();
    key(DIK_RETURN, false);
    frame();
  }
  void Cancel() {
    frame();  // a widget made this frame counts only keys pressed after it
    key(DIK_ESCAPE, true);
    frame();
    key(DIK_ESCAPE, false);
    frame();
  }
  std::vector<std::string> Labels() {
    std::vector<std::string> out;
    if (auto menu = Menu())
      for (const auto& c : *menu->GetCurrentCells()) out.push_back(c.caption);
    return out;
  }
};

TEST_F(FirstCommandScreens, ANoticeShowsOnTheFirstEntryWithNobodyFree) {
  AddUnit(1, 0, 0);  // fallen
  AddUnit(2, 0);
  Begin();
  EXPECT_EQ(Path(), "pc_command>notice");
  auto notice = std::dynamic_pointer_cast<pc_notice_t>(phase_->current_screen);
  ASSERT_TRUE(notice);
  EXPECT_EQ(std::string(notice->text.c_str()), "Nobody can act");
  EXPECT_EQ(Labels(), std::vector<std::string>{"Nobody can act"});
  // Its only line cannot be chosen; a decide still closes it, and the chain is empty.
  MenuInput(menu2::Input_Decide);
  EXPECT_EQ(Path(), "(empty)");
  EXPECT_EQ(battle_->cues.back(), "se001");

  // A later entry, or one while the party fights on its own, closes without a notice.
  for (bool first : {false, true}) {
    if (first) battle_->make_auto_request();
    auto subject = make_choice_subject(*phase_);
    subject->first_entry = first;
    phase_->open_screen(subject);
    EXPECT_EQ(Path(), "(empty)") << first;
  }
}

TEST_F(FirstCommandScreens, TheVerbMenuGreysVerbsAndGuardCommitsAtOnce) {
  PutRows();
  auto a = AddUnit(1, 0), b = AddUnit(1, 1);
  AddUnit(2, 0);
  Begin();
  EXPECT_EQ(Path(), "pc_command>choice_subject");
  EXPECT_EQ(battle_->grid_manager.selectable, (cell_list_t{{-1, 0}, {-1, 1}}));

  // The pointer on a cell without a free party unit picks nothing.
  battle_->cell = {1, 0};
  frame();
  key(DIK_RETURN, true);
  frame();
  key(DIK_RETURN, false);
  frame();
  EXPECT_EQ(Path(), "pc_command>choice_subject");

  Pick(a);
  EXPECT_EQ(Path(), "pc_command>choice_subject>choice_verb");
  ASSERT_TRUE(phase_->under_edit);
  EXPECT_EQ(phase_->under_edit->subject, a);
  EXPECT_EQ(battle_->cues.back(), "se001");
  // No skill and no item: those two verbs are grey, with their own labels.
  EXPECT_EQ(Labels(), (std::vector<std::string>{"Attack", "No skill", "No item", "Guard", "auto", "Escape"}));
  const auto& cells = *Menu()->GetCurrentCells();
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const bool grey = i == 1 || i == 2;
    EXPECT_EQ(cells[i].colours[0], grey ? 0xFF808080u : 0xFFFFFFFFu) << i;
    EXPECT_EQ(cells[i].flags, grey ? 0x12u : 0u) << i;
  }
  // The caption follows the cursor.
  EXPECT_EQ(battle_->shown_comment(false), "attack help");
  MenuInput(menu2::Input_Down);
  EXPECT_EQ(battle_->shown_comment(false), "skill help");
  // A decide on a grey verb does nothing.
  const std::size_t cues = battle_->cues.size();
  MenuInput(menu2::Input_Decide);
  EXPECT_EQ(Path(), "pc_command>choice_subject>choice_verb");
  EXPECT_EQ(battle_->cues.size(), cues);
  EXPECT_EQ(phase_->under_edit->verb, 0);

  // Guard: the guard row on the unit's own cell, given at once; the subject screen then
  // offers the other unit only.
  MenuInput(menu2::Input_Down);
  MenuInput(menu2::Input_Down);
  MenuInput(menu2::Input_Decide);
  EXPECT_EQ(Path(), "pc_command>choice_subject");
  ASSERT_EQ(phase_->commands.size(), 1u);
  const command_t& guard = *phase_->commands[0];
  EXPECT_EQ(guard.subject, a);
  EXPECT_EQ(guard.verb, 5);
  EXPECT_EQ(guard.action.skill.id, 0x6200001);
  EXPECT_EQ(guard.target, (grid_t{-1, 0}));
  EXPECT_EQ(guard.area, 0x11000001);
  EXPECT_EQ(battle_->cues.back(), "se001");
  EXPECT_EQ(battle_->grid_manager.selectable, (cell_list_t{{-1, 1}}));
  Pick(a);  // a has its command
  EXPECT_EQ(Path(), "pc_command>choice_subject");

  // The hidden verb is listed only while the debug flag is on where debug commands work.
  g_omni = true;
  for (int developer : {0, 1}) {
    g_Settings.DeveloperOverlay = developer;
    Pick(b);
    const std::vector<std::string> labels = Labels();
    EXPECT_EQ(labels.back() == "All skills", debug_t::unlock_allowed()) << developer;
    EXPECT_EQ(labels.size(), debug_t::unlock_allowed() ? 7u : 6u) << developer;
    MenuInput(menu2::Input_Cancel);  // back to the units
  }
  EXPECT_TRUE(debug_t::unlock_allowed());  // the developer setting allows it in any build
}

TEST_F(FirstCommandScreens, CancelsWalkBackAndTheVerbCursorReturns) {
  PutRows();
  auto a = AddUnit(1, 0), b = AddUnit(1, 1);
  AddUnit(2, 0);
  Begin();
  Pick(a);
  // Auto battle (the fifth row) asks first; its cursor starts on no.
  for (int i = 0; i < 4; ++i) MenuInput(menu2::Input_Down);
  MenuInput(menu2::Input_Decide);
  EXPECT_EQ(Path(), "pc_command>choice_subject>choice_verb>auto_object");
  EXPECT_EQ(Menu()->GetCursor().row, 2);
  EXPECT_EQ(battle_->shown_comment(false), "Auto");
  // Cancel: back to the verbs with the cursor on auto battle, the command unchanged.
  MenuInput(menu2::Input_Cancel);
  EXPECT_EQ(Path(), "pc_command>choice_subject>choice_verb");
  EXPECT_EQ(battle_->cues.back(), "se002");
  EXPECT_EQ(Menu()->GetCursor().row, 4);
  EXPECT_EQ(battle_->shown_comment(false), "auto help");
  // Cancel again: back to the units; the half-made command is thrown away.
  MenuInput(menu2::Input_Cancel);
  EXPECT_EQ(Path(), "pc_command>choice_subject");
  EXPECT_FALSE(phase_->under_edit);
  EXPECT_TRUE(phase_->commands.empty());

  // Cancel on the units with no command given only turns the camera back.
  const std::size_t cues = battle_->cues.size();
  Cancel();
  EXPECT_EQ(Path(), "pc_command>choice_subject");
  ASSERT_EQ(battle_->cues.size(), cues + 1);
  EXPECT_EQ(battle_->cues.back(), "se002");
  // With one given (guard for a), it is taken back and a fresh unit screen starts.
  auto first = phase_->child;
  Pick(a);
  for (int i = 0; i < 3; ++i) MenuInput(menu2::Input_Down);
  MenuInput(menu2::Input_Decide);
  ASSERT_EQ(phase_->commands.size(), 1u);
  Cancel();
  EXPECT_TRUE(phase_->commands.empty());
  EXPECT_EQ(Path(), "pc_command>choice_subject");
  EXPECT_NE(phase_->child, first);
  EXPECT_EQ(battle_->grid_manager.selectable, (cell_list_t{{-1, 0}, {-1, 1}}));
  (void)b;
}

// With a device, so that fonts can be made: the verb menu, both questions and the notice
// write with the battle's 20-point font (the one with the battle's icon sheet), not the
// toolkit's own.
class CommandMenuFonts : public FirstCommandScreens {
 protected:
  void SetUp() override {
    window_ = StartOffscreenDevice(64, 64, "command menu fonts");
    ASSERT_TRUE(g_d3dApp && g_d3dApp->device);
    GDIPLUS::Initialize();
    // The fonts are sized for the view: the reference one gives the battle font its own height.
    UpdateView(kReferenceWidth, kReferenceHeight);
    FirstCommandScreens::SetUp();
  }
  void TearDown() override {
    FirstCommandScreens::TearDown();  // the screens and their menus go first
    delete g_d3dApp;
    g_d3dApp = nullptr;
    GDIPLUS::Shutdown();
    if (window_) DestroyWindow(window_);
    platform::ShutdownVideo();
  }
  void ExpectBattleFont(const char* screen) {
    auto menu = Menu();
    ASSERT_TRUE(menu) << screen;
    const menu2::FontPtr font = menu->GetMenuFont();
    ASSERT_TRUE(font) << screen;
    EXPECT_EQ(font->flags, 0x10400u) << screen;
    EXPECT_EQ(std::abs(font->record.lfHeight), 20) << screen;
  }
  HWND window_ = nullptr;
};

TEST_F(CommandMenuFonts, TheMenusWriteWithTheBattleFont) {
  PutRows();
  auto fallen = AddUnit(1, 0, 0);
  AddUnit(2, 0);
  Begin();
  ASSERT_EQ(Path(), "pc_command>notice");
  ExpectBattleFont("notice");
  MenuInput(menu2::Input_Decide);

  fallen->points[0] = 10;
  phase_->open_screen(make_choice_subject(*phase_));
  Pick(fallen);
  ASSERT_EQ(Path(), "pc_command>choice_subject>choice_verb");
  ExpectBattleFont("verbs");
  const struct {
    int downs;
    const char* path;
  } questions[] = {{4, "pc_command>choice_subject>choice_verb>auto_object"},
                   {5, "pc_command>choice_subject>choice_verb>escape_object"}};
  for (const auto& q : questions) {
    for (int i = 0; i < q.downs; ++i) MenuInput(menu2::Input_Down);
    MenuInput(menu2::Input_Decide);
    ASSERT_EQ(Path(), q.path);
    ExpectBattleFont(q.path);
    MenuInput(menu2::Input_Cancel);
    ASSERT_EQ(Path(), "pc_command>choice_subject>choice_verb");
    for (int i = 0; i < q.downs; ++i) MenuInput(menu2::Input_Up);
  }
}

TEST_F(FirstCommandScreens, HoveringACommandedUnitShowsWhereItsCommandGoes) {
  PutRows();
  auto a = AddUnit(1, 0);
  AddUnit(1, 1);
  AddUnit(2, 0);
  Begin();
  Pick(a);
  for (int i = 0; i < 3; ++i) MenuInput(menu2::Input_Down);
  MenuInput(menu2::Input_Decide);  // guard: a on its own cell
  auto subject = std::dynamic_pointer_cast<pc_choice_subject_t>(phase_->current_screen);
  ASSERT_TRUE(subject);
  // The pointer on a's cell: its target's area, the party side's cells (a party-side
  // target) and one expected result, on a itself (a self-only row).
  battle_->cell = {-1, 0};
  frame();
  EXPECT_TRUE(subject->preview_area);
  EXPECT_TRUE(subject->preview_side);
  EXPECT_FALSE(subject->preview_move);
  ASSERT_EQ(subject->previews.size(), 1u);
  EXPECT_EQ(subject->previews.begin()->first, a);
  // A unit without a command, or no cell: nothing shown.
  for (grid_t cell : {grid_t{-1, 1}, grid_t{0, 0}}) {
    battle_->cell = cell;
    frame();
    EXPECT_FALSE(subject->preview_area) << cell.y;
    EXPECT_TRUE(subject->previews.empty()) << cell.y;
  }
}

TEST_F(FirstCommandScreens, AUnitLowOnHpSpeaksWhenChosenUnlessItsConditionsSilenceIt) {
  const struct {
    float hp;
    std::uint32_t mask;
    int voice;
  } cases[] = {{1, 0, 30}, {1, 0x800, 0}, {1, 0x8000, 0}, {2, 0, 0}};  // of 20: 5 %, 5 %, 5 %, 10 %
  std::vector<std::shared_ptr<unit_t>> units;
  for (const auto& c : cases) {
    auto u = AddUnit(1, static_cast<int>(units.size()), c.hp);
    u->max_points[0] = 20;
    u->voice_prefix = "pc";
    units.push_back(u);
  }
  AddUnit(2, 0);
  Begin();  // refreshes the condition masks
  for (std::size_t i = 0; i < units.size(); ++i) units[i]->conditions.mask = cases[i].mask;
  for (std::size_t i = 0; i < units.size(); ++i) {
    Pick(units[i]);
    EXPECT_EQ(Path(), "pc_command>choice_subject>choice_verb") << i;
    EXPECT_EQ(units[i]->last_voice, cases[i].voice) << i;
    MenuInput(menu2::Input_Cancel);
  }
}

struct answer_case_t {
  int verb_row;  // the verb's row in the menu: 4 auto battle, 5 escape
  bool yes;
  const char* path_after;
  std::size_t commands;
  std::int32_t first_verb;
};

class QuestionAnswers : public FirstCommandScreens, public ::testing::WithParamInterface<answer_case_t> {};

TEST_P(QuestionAnswers, YesGivesTheCommandsAndNoGoesBack) {
  const answer_case_t& c = GetParam();
  PutRows();
  auto a = AddUnit(1, 0);
  AddUnit(1, 1);
  AddUnit(2, 0);
  Begin();
  Pick(a);
  for (int i = 0; i < c.verb_row; ++i) MenuInput(menu2::Input_Down);
  MenuInput(menu2::Input_Decide);
  if (c.yes) MenuInput(menu2::Input_Up);  // the question row cannot be chosen: up stops on yes
  EXPECT_EQ(Menu()->GetCursor().row, c.yes ? 1 : 2);
  MenuInput(menu2::Input_Decide);
  EXPECT_EQ(Path(), c.path_after);
  EXPECT_EQ(battle_->cues.back(), c.yes ? "se001" : "se002");
  ASSERT_EQ(phase_->commands.size(), c.commands);
  if (c.commands) { EXPECT_EQ(phase_->commands[0]->verb, c.first_verb); }
  EXPECT_EQ(battle_->has_auto_request(), c.yes && c.verb_row == 4);
  if (c.yes && c.verb_row == 5) {
    EXPECT_EQ(phase_->commands[0]->action.skill.id, 0x6200002);
    EXPECT_EQ(phase_->commands[1]->action.skill.id, 0x6200003);
  }
}

INSTANTIATE_TEST_SUITE_P(FirstCommandScreens, QuestionAnswers,
                         ::testing::Values(answer_case_t{4, false, "pc_command>choice_subject>choice_verb", 0, 0},
                                           answer_case_t{4, true, "(empty)", 2, -1},
                                           answer_case_t{5, false, "pc_command>choice_subject>choice_verb", 0, 0},
                                           answer_case_t{5, true, "(empty)", 2, 7}));

}  // namespace
