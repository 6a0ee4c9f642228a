// The command input's screen chain, its press focus, the button widget driven by injected
// input states, and the log-scroll widget.
#include <gtest/gtest.h>

#include "battle/bare_unit.h"
#include "battle/input/input_tests.h"
#include "battle/input/press_focus.h"
#include "battle/log_drawer.h"
#include "battle/unit/unit.h"
#include "input_fixture.h"
#include "platform/input/key_codes.h"

namespace {

using namespace velmora;
using namespace velmora::battle;
using namespace velmora::battle::testing;
using Strings = std::vector<std::string>;

using ScreenChain = InputFixture;

TEST_F(ScreenChain, EnterAndLeaveFollowTheDeepestScreen) {
  auto a = make_screen("unit", nullptr, phase_->as_parent());
  phase_->open_screen(a);
  EXPECT_EQ(std::string(phase_->name), "pc_command>unit");
  auto b = make_screen("verb", a, parent_of(a));
  a->open_child(b);
  EXPECT_EQ(std::string(phase_->name), "pc_command>unit>verb");
  auto c = make_screen("skill", b, parent_of(a));
  b->replace_with(c);  // c takes b's place below a
  EXPECT_EQ(std::string(phase_->name), "pc_command>unit>skill");
  c->close();
  EXPECT_EQ(phase_->current_screen, a);
  EXPECT_EQ(log_, (Strings{"enter unit", "leave unit", "enter verb", "leave verb", "enter skill", "leave skill",
                           "enter unit"}));
  a->slots[0] = std::make_shared<int>(1);
  a->close();
  EXPECT_FALSE(phase_->child);
  EXPECT_FALSE(a->slots[0]);  // leave released the presentation
  EXPECT_EQ(std::string(phase_->name), "pc_command");
  EXPECT_EQ(log_.back(), "leave unit");
}

TEST_F(ScreenChain, CloseBackFromBelowTheFirstScreenEmptiesTheChain) {
  auto a = make_screen("unit", nullptr, phase_->as_parent());
  phase_->open_screen(a);
  auto b = make_screen("verb", a, parent_of(a));
  a->open_child(b);
  auto c = make_screen("target", b, parent_of(b));
  b->open_child(c);
  c->close_back();
  EXPECT_FALSE(phase_->child);
  EXPECT_FALSE(phase_->current_screen);
  EXPECT_EQ(log_, (Strings{"enter unit", "leave unit", "enter verb", "leave verb", "enter target", "leave target",
                           "enter verb", "leave verb", "enter unit", "leave unit"}));
}

TEST_F(ScreenChain, ThePhaseEndsWhenNoScreenIsLeft) {
  auto a = make_screen("unit", nullptr, phase_->as_parent());
  phase_->open_screen(a);
  advancer::advance_context_t ctx;
  ctx.flags = advancer::advance_context_t::kClockRuns;
  phase_->step(ctx);  // a screen is open: the phase goes on and command input is going on
  EXPECT_TRUE(command_input_token());
  EXPECT_TRUE(phase_->child);
}

TEST(PressFocus, TheNewestHolderAdvancesFirstAndTheOldestLiveOneTakesItBack) {
  struct widget_t : p_advancable_t {
    using p_advancable_t::p_advancable_t;
    void advance(const advancer::advance_context_t&) override {}
  };
  auto a = std::make_shared<widget_t>(-98);
  auto b = std::make_shared<widget_t>(-97);
  auto ta = take_press_focus(*a);
  EXPECT_EQ(a->priority(), -99);
  auto tb = take_press_focus(*b);
  EXPECT_EQ(a->priority(), -98);
  EXPECT_EQ(b->priority(), -99);
  tb.reset();
  EXPECT_EQ(b->priority(), -97);
  EXPECT_EQ(a->priority(), -99);
  ta.reset();
  EXPECT_EQ(a->priority(), -98);
}

// A screen with a button widget whose callbacks are written down.
class ButtonWidget : public InputFixture {
 protected:
  void SetUp() override {
    InputFixture::SetUp();
    g_Settings.PadEnable = 1;
    screen_ = make_screen("unit", nullptr, phase_->as_parent());
    phase_->open_screen(screen_);
  }
  void attach(unsigned code_under_pointer = 0) {
    code_ = code_under_pointer;
    screen_->attach_button([this](D3DXVECTOR2) { return code_; },
                           [this](int d) {
                             calls_.push_back("dir " + std::to_string(d) + " @" + std::to_string(battle_->clock));
                             return wish_;
                           },
                           [this](int b, int c) { calls_.push_back("press " + std::to_string(b) + " " + std::to_string(c)); },
                           [this](grid_t g) {
                             calls_.push_back("cell " + std::to_string(g.x) + "," + std::to_string(g.y));
                           });
  }
  input_sub_phase_t::button_ex& button() {
    return *std::static_pointer_cast<input_sub_phase_t::button_ex>(screen_->slots[input_sub_phase_t::kButton]);
  }
  std::shared_ptr<probe_screen_t> screen_;
  unsigned code_ = 0;
  double wish_ = 0;
  Strings calls_;
};

// A held direction fires at once, then after the larger of the key delay (0.5) and the
// callback's wish, then at the larger of the repeat interval (0.25) and the wish; frames
// come every 1/16 s.
TEST_F(ButtonWidget, HeldDirectionRepeatTiming) {
  struct row_t {
    double wish;
    std::vector<double> fires;
  };
  const row_t rows[] = {
      {0.0, {0, 0.5625, 0.875, 1.1875, 1.5}},
      {0.375, {0, 0.5625, 1.0, 1.4375}},
      {0.75, {0, 0.8125}},
  };
  for (const row_t& row : rows) {
    calls_.clear();
    wish_ = row.wish;
    attach();
    key(DIK_UP, true);
    for (int k = 0; k <= 24; ++k) {
      battle_->clock = k * 0.0625;
      frame();
    }
    key(DIK_UP, false);
    frame();
    Strings want;
    for (double t : row.fires) want.push_back("dir 1 @" + std::to_string(t));
    want.push_back("dir -1 @" + std::to_string(1.5));
    EXPECT_EQ(calls_, want) << "wish " << row.wish;
    battle_->clock = 0;
  }
}

TEST_F(ButtonWidget, DirectionsFromArrowsAndStick) {
  input_.axisMinimum = -1000;
  input_.axisMaximum = 1000;
  struct row_t {
    std::vector<int> keys;
    long x, y;
    int want;  // -1: nothing fires
  } rows[] = {
      {{DIK_UP}, 0, 0, 1},
      {{DIK_UP, DIK_DOWN}, 0, 0, -1},
      {{DIK_UP, DIK_DOWN, DIK_LEFT}, 0, 0, 3},
      {{DIK_DOWN, DIK_RIGHT}, 0, 0, 2},        // up and down win over left and right
      {{DIK_LSHIFT, DIK_UP}, 0, 0, -1},        // Shift gives the arrows to the camera
      {{}, 900, 0, 4},                         // sector 0
      {{}, -900, 0, 3},                        // sector 4
      {{}, 600, 600, 2},                       // diagonal: down wins
      {{}, -600, -600, 1},                     // diagonal: up wins
      {{}, 300, 0, -1},                        // not past half way
  };
  for (const row_t& row : rows) {
    attach();
    calls_.clear();
    for (int k : row.keys) key(k, true);
    input_.padState.js.lX = row.x;
    input_.padState.js.lY = row.y;
    frame();
    if (row.want < 0) {
      EXPECT_TRUE(calls_.empty()) << row.x << "," << row.y;
    } else {
      ASSERT_FALSE(calls_.empty()) << row.want;
      EXPECT_EQ(calls_[0].substr(0, 6), "dir " + std::to_string(row.want) + " ") << row.x << "," << row.y;
    }
    for (int k : row.keys) key(k, false);
    input_.padState.js.lX = input_.padState.js.lY = 0;
    frame();
  }
}

TEST_F(ButtonWidget, DecideAndCancelActOnTheirEdgeOnly) {
  key(DIK_RETURN, true);  // held when the widget is made
  attach(7);
  frame();
  EXPECT_TRUE(calls_.empty());
  key(DIK_RETURN, false);
  frame();
  key(DIK_RETURN, true);
  frame();
  frame();
  EXPECT_EQ(calls_, (Strings{"press 0 7"}));
  calls_.clear();
  code_ = 0;  // decide on nothing does nothing; cancel always answers
  key(DIK_RETURN, false);
  frame();
  key(DIK_RETURN, true);
  key(DIK_ESCAPE, true);
  frame();
  EXPECT_EQ(calls_, (Strings{"press 1 -1"}));
}

TEST_F(ButtonWidget, ClicksCountOnlyFromPartToPartAndTheRightButtonAborts) {
  mouse_button(0, true);  // held at construction: no press
  attach(5);
  frame();
  mouse_button(0, false);
  frame();
  EXPECT_TRUE(calls_.empty());

  mouse_button(0, true);
  frame();
  EXPECT_EQ(button().pressed_code, 5);
  EXPECT_EQ(button().priority(), kPressFocusPriority);
  code_ = 0;  // released off the part
  mouse_button(0, false);
  frame();
  EXPECT_EQ(calls_, (Strings{"press 0 0"}));
  EXPECT_EQ(button().priority(), -98);

  calls_.clear();
  code_ = 5;
  mouse_button(0, true);
  frame();
  mouse_button(0, false);
  frame();
  EXPECT_EQ(calls_, (Strings{"press 0 5"}));

  calls_.clear();
  code_ = 0;  // a left press on nothing is no press; a right press on nothing is
  mouse_button(0, true);
  frame();
  EXPECT_EQ(button().pressed_button, -1);
  mouse_button(0, false);
  mouse_button(1, true);
  frame();
  mouse_button(1, false);
  frame();
  EXPECT_EQ(calls_, (Strings{"press 1 0"}));

  calls_.clear();
  code_ = 5;
  mouse_button(0, true);
  frame();
  mouse_button(1, true);
  frame();
  EXPECT_EQ(calls_, (Strings{"press -1 0"}));
  EXPECT_EQ(battle_->cues, (Strings{"se002"}));
  EXPECT_EQ(button().pressed_button, -1);
}

TEST_F(ButtonWidget, ConsumedPointerInputDropsThePress) {
  attach(5);
  mouse_button(0, true);
  frame();
  calls_.clear();
  frame(1.0 / 60, advancer::advance_context_t::kClockRuns);  // an earlier widget took the pointer
  EXPECT_EQ(calls_, (Strings{"press -1 0"}));
  EXPECT_EQ(button().pressed_code, 0);
}

TEST_F(ButtonWidget, HoverCellsAndTheClickableGetsLeftClicksFirst) {
  struct part_t : clickable_t {
    int hit(D3DXVECTOR2) override { return 9; }
    std::shared_ptr<void> hover(int code) override { return std::make_shared<int>(code); }
    bool click(int code) override {
      clicked = code;
      return true;
    }
    int clicked = 0;
  };
  auto part = std::make_shared<part_t>();
  screen_->clickable = part;
  // A unit on the hovered cell shows its information while the pointer rests on it.
  auto unit = std::make_shared<::velmora::battle::testing::bare_unit_t>(battle_);
  unit->cell_box = {-1, 2, -1, 2};
  unit->points[0] = 10;
  battle_->unit_list.add(unit);
  attach(0);  // no code from the callback: the clickable names the part
  battle_->cell = {-1, 2};
  frame();
  EXPECT_TRUE(button().hover_object);
  EXPECT_TRUE(unit->info_shown());
  frame();
  EXPECT_TRUE(unit->info_shown());
  battle_->mouse.inside = false;
  frame();
  EXPECT_FALSE(unit->info_shown());
  EXPECT_EQ(calls_, (Strings{"cell -1,2", "cell 0,0"}));
  calls_.clear();
  battle_->mouse.inside = true;
  battle_->cell = {0, 0};
  mouse_button(0, true);
  frame();
  mouse_button(0, false);
  frame();
  EXPECT_EQ(part->clicked, 9);
  EXPECT_TRUE(calls_.empty());
}

TEST_F(ScreenChain, LogScrollKeysAndWheel) {
  g_Settings.BtlLogVisible = 1;
  g_Settings.WheelEnable = 1;
  input_.mouseAccumulator = std::make_unique<DIMouseState>();
  for (int i = 0; i < 12; ++i) battle_->log_lines.push("line");
  auto a = make_screen("unit", nullptr, phase_->as_parent());
  phase_->open_screen(a);
  a->attach_log_scroll();
  log_drawer_t& log = battle_->log_lines;

  key(DIK_HOME, true);  // the oldest page of three lines (no group holds the log), with its cue
  frame();
  EXPECT_EQ(log.first_shown_index, 9u);
  key(DIK_HOME, false);
  frame();
  key(DIK_PRIOR, true);  // page up: one line older, nothing further to show, no cue
  frame();
  EXPECT_EQ(battle_->cues, (Strings{"se001"}));
  key(DIK_PRIOR, false);
  frame();
  key(DIK_NEXT, true);
  frame(0.01);
  EXPECT_EQ(log.first_shown_index, 8u);
  frame(0.3);  // within the key delay
  EXPECT_EQ(log.first_shown_index, 8u);
  frame(0.3);  // delay over
  EXPECT_EQ(log.first_shown_index, 7u);
  key(DIK_NEXT, false);
  frame();
  input_.mouse.wheel = -240;  // two steps toward the user, one a frame
  frame();
  input_.mouse.wheel = 0;
  frame();
  frame();
  EXPECT_EQ(log.first_shown_index, 5u);
  key(DIK_END, true);
  frame();
  EXPECT_EQ(log.first_shown_index, 0u);
}

}  // namespace
