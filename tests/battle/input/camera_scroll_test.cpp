// The camera widget: its range, the key slide, and the drag with its momentum.
#include <gtest/gtest.h>

#include <cfloat>

#include "battle/input/camera_scroll.h"
#include "input_fixture.h"
#include "platform/input/key_codes.h"

namespace {

using namespace velmora;
using namespace velmora::battle;
using namespace velmora::battle::testing;

class CameraScroll : public InputFixture {
 protected:
  void SetUp() override {
    InputFixture::SetUp();
    g_Settings.PadEnable = 1;
    screen_ = make_screen("target", nullptr, phase_->as_parent());
    phase_->open_screen(screen_);
  }
  input_sub_phase_t::scroll_t& attach(float view_x, bool direct = false) {
    screen_->view.target_x = view_x;
    camera_setting_t start = screen_->view;
    battle_->set_camera(start);
    screen_->attach_camera(direct);
    return *std::static_pointer_cast<input_sub_phase_t::scroll_t>(screen_->slots[input_sub_phase_t::kCamera]);
  }
  float x() { return battle_->camera().target_x; }
  std::shared_ptr<probe_screen_t> screen_;
};

// m = k × 7.5 + the world x of the enemy box's last cell, k from the enemy rows; the
// range is [min(view x, m), view x].
TEST_F(CameraScroll, RangeFromTheEnemyRowsAndTheView) {
  struct row_t {
    int enemy_rows;  // last row - first row
    bool focus;
    float view_x;
    double k;  // NaN: the range is the single view x
  } rows[] = {
      {0, false, 1000, 2.75}, {5, false, 1000, 2.0},  {10, false, 1000, 2.0},
      {5, true, 1000, 5.25},  {2, true, 1000, 3.3},   {0, false, -1000, NAN},
  };
  for (const row_t& row : rows) {
    battle_->grid_manager.extent[2] = {1, 0, 3, row.enemy_rows};
    battle_->focus = row.focus;
    auto& w = attach(row.view_x);
    const auto [lo, hi] = w.range(screen_->view);
    EXPECT_FLOAT_EQ(hi, row.view_x);
    if (std::isnan(row.k)) {
      EXPECT_FLOAT_EQ(lo, row.view_x);
    } else {
      const float last = battle_->grid_manager.cell_to_world({3, row.enemy_rows}, true).x;
      EXPECT_NEAR(lo, row.k * 7.5 + last, 1e-4) << row.enemy_rows << " " << row.focus;
    }
  }
  auto bound = std::make_shared<camera_setting_t>();
  bound->target_x = 1200;  // a lower-bound record raises the view's x
  screen_->attach_camera(true, bound);
  auto& w = *std::static_pointer_cast<input_sub_phase_t::scroll_t>(screen_->slots[input_sub_phase_t::kCamera]);
  EXPECT_FLOAT_EQ(w.range(screen_->view).second, 1200);
}

TEST_F(CameraScroll, ShiftArrowsSlideWithinTheRangeAndCancelEachOther) {
  battle_->grid_manager.extent[2] = {1, 0, 1, 0};
  attach(100);
  const float lo = 2.75f * 7.5f + battle_->grid_manager.cell_to_world({1, 0}, true).x;
  key(DIK_LEFT, true);  // no Shift, no direct mode: the arrows belong to the buttons
  frame(0.1);
  EXPECT_FLOAT_EQ(x(), 100);
  key(DIK_LSHIFT, true);
  frame(0.1);
  EXPECT_FLOAT_EQ(x(), 90);
  EXPECT_EQ(battle_->camera_moves.back(), FLT_MAX);
  key(DIK_RIGHT, true);  // both: nothing
  frame(0.1);
  EXPECT_FLOAT_EQ(x(), 90);
  key(DIK_RIGHT, false);
  for (int i = 0; i < 200; ++i) frame(0.1);
  EXPECT_FLOAT_EQ(x(), lo);
  key(DIK_LEFT, false);
  key(DIK_RIGHT, true);
  for (int i = 0; i < 200; ++i) frame(0.1);
  EXPECT_FLOAT_EQ(x(), 100);  // never past the view's x
}

TEST_F(CameraScroll, DragFollowsThePointerAndSlidesOnAfterTheRelease) {
  battle_->grid_manager.extent[2] = {1, 0, 1, 0};
  auto& w = attach(100);
  frame();  // the widget starts pressing: buttons must be up first
  battle_->mouse = {500.5f, 300.5f, false};
  mouse_button(0, true);  // a press outside the view starts no drag
  frame();
  EXPECT_FALSE(w.dragging);
  mouse_button(0, false);
  frame();
  // With the pointer input free and no slide key, the left button drags (a left press the
  // button widget took never gets here).
  battle_->mouse.inside = true;
  mouse_button(0, true);
  frame();
  EXPECT_TRUE(w.dragging);
  EXPECT_EQ(w.priority(), kPressFocusPriority);
  battle_->mouse.x += 3;  // within 4 pixels: the pointer input stays free for the others
  battle_->context.flags = advancer::advance_context_t::kClockRuns | advancer::advance_context_t::kOverlayInput;
  frame();
  EXPECT_FALSE(w.moved);
  EXPECT_FLOAT_EQ(x(), 100);
  battle_->mouse.x += 97;  // 100 pixels right: the ground under the pointer stays put
  frame();
  EXPECT_TRUE(w.moved);
  EXPECT_NEAR(x(), 90, 1e-3);
  mouse_button(0, false);
  frame(0);
  const double v = w.velocity;
  frame(1.0 / 60 + 1e-9);
  EXPECT_NEAR(w.velocity, v * 0.9, 1e-9);  // a tenth less each 1/60 s
  for (int i = 0; i < 600 && w.velocity != 0; ++i) frame(1.0 / 60 + 1e-9);
  EXPECT_EQ(w.velocity, 0.0);
  EXPECT_EQ(battle_->camera_moves.back(), 1.0f);  // the glide back to the view's other values
  EXPECT_EQ(w.priority(), input_sub_phase_t::scroll_t::kPriority);
}

TEST_F(CameraScroll, ResetCameraGlidesBackOnlyWhenSlidAway) {
  attach(100);
  EXPECT_FALSE(screen_->reset_camera());
  camera_setting_t away = screen_->view;
  away.target_x = 99.95f;
  battle_->set_camera(away);
  EXPECT_FALSE(screen_->reset_camera());
  away.target_x = 80;
  battle_->set_camera(away);
  EXPECT_TRUE(screen_->reset_camera());
  EXPECT_FLOAT_EQ(x(), 100);
  auto token = screen_->camera_token();
  EXPECT_EQ(token, screen_->camera_token());
}

}  // namespace
