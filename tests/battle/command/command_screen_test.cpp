// The command screens' base: entering shows the interrupt button, the click toggles the
// phase's interrupt flag, leaving sends the button out, the default camera placement.
#include <gtest/gtest.h>

#include "../input/input_fixture.h"
#include "battle/command/command_screen.h"
#include "battle/input/pc_command_phase.h"

namespace {

using namespace velmora;
using namespace velmora::battle;
using namespace velmora::battle::testing;

class test_command_screen_t : public pc_command_sub_phase_t {
 public:
  using pc_command_sub_phase_t::pc_command_sub_phase_t;
  camera_setting_t camera_view() override { return default_camera_view(); }
  void enter() override { show_interrupt(); }
};

class CommandScreen : public InputFixture {
 protected:
  void SetUp() override {
    InputFixture::SetUp();
    image_info_t off;
    off.id = 890;
    off.right = 100, off.bottom = 40;
    image_info_t on = off;
    on.id = 891;
    set_image_rows({off, on});
  }
  void TearDown() override {
    set_image_rows({});
    InputFixture::TearDown();
  }
  std::shared_ptr<test_command_screen_t> Open() {
    auto screen = std::make_shared<test_command_screen_t>(
        screen_context_t{*phase_, std::weak_ptr<input_sub_phase_t>(), phase_->as_parent()}, "test");
    phase_->open_screen(screen);
    return screen;
  }
};

TEST_F(CommandScreen, EnteringShowsTheButtonWhoseClickTogglesTheInterrupt) {
  battle_->dear_value = 2;
  auto screen = Open();
  std::shared_ptr<interrupt_t> button = lock_interrupt();
  ASSERT_TRUE(button);
  EXPECT_TRUE(button->shown);
  EXPECT_EQ(button->state, interrupt_t::kOff);
  EXPECT_TRUE(screen->slots[input_sub_phase_t::kButton]);  // a button widget was attached
  EXPECT_EQ(screen->get_clickable(), button);

  EXPECT_TRUE(button->click(interrupt_t::kClickId));
  EXPECT_TRUE(phase_->interrupt);
  EXPECT_EQ(button->state, interrupt_t::kOn);
  EXPECT_EQ(battle_->cues.back(), "se001");
  EXPECT_TRUE(button->click(interrupt_t::kClickId));
  EXPECT_FALSE(phase_->interrupt);
  EXPECT_EQ(battle_->cues.back(), "se002");

  // The deepest screen is a command screen: the hit test and the pointer warp work.
  const D3DXVECTOR2 middle((button->hit_rect[0] + button->hit_rect[2]) / 2,
                           (button->hit_rect[1] + button->hit_rect[3]) / 2);
  EXPECT_EQ(interrupt_hit(*phase_, middle), interrupt_t::kClickId);
  warp_mouse_to_interrupt(*phase_);
  ASSERT_FALSE(battle_->warps.empty());

  // Closing the screen sends the button out; it is no longer hit.
  screen->close();
  EXPECT_FALSE(button->shown);
  EXPECT_EQ(interrupt_hit(*phase_, middle), 0);
}

TEST_F(CommandScreen, AnEmptyGaugeGreysTheButton) {
  battle_->dear_value = 0;
  Open();
  std::shared_ptr<interrupt_t> button = lock_interrupt();
  ASSERT_TRUE(button);
  EXPECT_EQ(button->state, interrupt_t::kUnavailable);
  EXPECT_FALSE(button->click(interrupt_t::kClickId));
  EXPECT_FALSE(phase_->interrupt);
}

}  // namespace
