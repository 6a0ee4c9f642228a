// The dear interrupt button: availability by the dear value, pictures 890/891, the slide
// in and out with its self-removal, the 90 % hit rectangle and the toggle by click.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/command/interrupt_button.h"
#include "framework/suicidable.h"

namespace velmora::battle {
namespace {

// The button reads its state through callbacks bound to this fixture, so a test sets dear or flag
// and looks at what the button makes of it. Make builds the button and hands it to list, Run
// drives it frame by frame, and the image rows set up for each test are emptied again afterwards.
class InterruptButton : public ::testing::Test {
 protected:
  void SetUp() override {
    // A 100 × 40 picture drawn centred.
    image_info_t off;
    off.id = 890;
    // With NaN pivots the picture is centred on its position, which the hit rectangle's numbers
    // rely on.
    off.pivot_x = off.pivot_y = __builtin_nanf("");
    off.right = 100, off.bottom = 40;
    image_info_t on = off;
    on.id = 891;
    on.left = 100, on.right = 200;
    set_image_rows({off, on});
  }
  void TearDown() override { set_image_rows({}); }

  std::shared_ptr<interrupt_t> Make() {
    interrupt_t::owner_t owner;
    owner.dear = [this] { return dear; };
    owner.interrupt = [this] { return flag; };
    owner.toggle = [this] {
      flag = !flag;
      ++toggles;
      // The flag has just changed, so the button has to read it again before its state and picture
      // match.
      lock_interrupt()->refresh();
    };
    owner.comment = [this](const std::string& text) {
      captions.push_back(text);
      // The returned pointer must not be null, because the hover test checks that the button holds
      // a caption.
      return std::make_shared<int>(0);
    };
    auto button = make_interrupt(owner, 0, 0, 1024, 576, 1.0);
    list.add(button);
    return button;
  }
  // Stops early once the button has removed itself; the caller's own reference keeps it valid
  // during the loop.
  void Run(interrupt_t& button, int frames) {
    advancer::advance_context_t context;
    context.flags = advancer::advance_context_t::kClockRuns;
    context.elapsed = 1.0 / 60.0;
    for (int i = 0; i < frames && lock_interrupt(); ++i) button.advance(context);
  }

  std::int32_t dear = 0;
  bool flag = false;
  int toggles = 0;
  std::vector<std::string> captions;
  // Declared last and so destroyed first, while the fields that the button's callbacks use still
  // exist.
  suicidables_t list;
};

TEST_F(InterruptButton, GreyWithoutDearAndColouredOnceTheGaugeHasOne) {
  auto button = Make();
  EXPECT_EQ(button->state, interrupt_t::kUnavailable);
  EXPECT_TRUE(button->grey_filter);
  EXPECT_EQ(button->shown_x, 824);
  EXPECT_EQ(button->shown_y, 32);
  EXPECT_EQ(button->hidden_y, -32);
  Run(*button, 120);
  EXPECT_FALSE(button->moving);
  EXPECT_EQ(button->image.position().y, 32.0f);
  const D3DXVECTOR2 middle(824, 32);
  EXPECT_EQ(button->hit(middle), interrupt_t::kClickId);
  EXPECT_FALSE(button->click(interrupt_t::kClickId));  // unavailable: nothing happens
  EXPECT_EQ(toggles, 0);

  dear = 3;
  button->refresh();
  EXPECT_EQ(button->state, interrupt_t::kOff);
  EXPECT_FALSE(button->grey_filter);
  EXPECT_TRUE(button->click(interrupt_t::kClickId));
  EXPECT_EQ(button->state, interrupt_t::kOn);
  EXPECT_EQ(button->picture.id, 891);
  EXPECT_TRUE(button->click(interrupt_t::kClickId));
  EXPECT_EQ(button->picture.id, 890);
  EXPECT_EQ(toggles, 2);
  EXPECT_FALSE(button->click(12));
}

TEST_F(InterruptButton, HitRectangleIsNinetyPercentOfThePicture) {
  dear = 1;
  auto button = Make();
  // Two seconds of frames let the button settle at y 32, where the rectangle is measured.
  Run(*button, 120);
  // 100 × 40 centred at (824, 32), scaled by 0.9: x in [779, 869), y in [14, 50).
  const struct {
    float x, y;
    bool hit;
  } cases[] = {{779, 14, true}, {868.9f, 49.9f, true}, {869, 32, false}, {778.9f, 32, false},
               {824, 13.9f, false}, {824, 50, false}, {776, 32, false}};
  // The point (776, 32) tells the two sizes apart: the full picture starts at 824 - 50 = 774, the
  // scaled one at 824 - 45 = 779.
  for (const auto& c : cases) EXPECT_EQ(button->hit(D3DXVECTOR2(c.x, c.y)) != 0, c.hit) << c.x << "," << c.y;
}

TEST_F(InterruptButton, SlidesOutAndRemovesItself) {
  dear = 1;
  std::weak_ptr<interrupt_t> weak;
  {
    auto button = Make();
    weak = button;
    Run(*button, 120);
    button->send_out();
    EXPECT_TRUE(button->moving);
    EXPECT_EQ(button->hit(D3DXVECTOR2(824, 32)), 0);  // not shown: no hit
  }
  // 64 pixels at 150 per second: gone within 26 steps, still there after 20.
  auto button = weak.lock();
  ASSERT_TRUE(button);
  // 20 steps of 150 / 60 = 2.5 pixels make 50, so y is about 32 - 50 = -18, short of -32.
  Run(*button, 20);
  EXPECT_GT(button->image.position().y, -32.0f);
  // The test's own reference must go, or the weak pointer could not expire.
  button.reset();
  for (int i = 0; i < 10 && weak.lock(); ++i) {
    // Locked anew on each pass, so that no reference outlives the step in which the button leaves
    // the list.
    auto b = weak.lock();
    advancer::advance_context_t context;
    context.flags = advancer::advance_context_t::kClockRuns;
    context.elapsed = 1.0 / 60.0;
    b->advance(context);
  }
  EXPECT_TRUE(weak.expired());
  EXPECT_FALSE(lock_interrupt());
}

TEST_F(InterruptButton, HoverGrowsTheButtonAndShowsItsCaption) {
  dear = 1;
  auto button = Make();
  Run(*button, 120);
  auto token = button->hover(interrupt_t::kClickId);
  ASSERT_TRUE(token);
  EXPECT_TRUE(button->hovered);
  EXPECT_FLOAT_EQ(button->image.scale().x, 1.1f);
  EXPECT_EQ(captions.size(), 1u);
  EXPECT_TRUE(button->comment);
  // Dropping the token ends the hover; one frame later the scale and caption are checked.
  token.reset();
  Run(*button, 1);
  EXPECT_FALSE(button->hovered);
  EXPECT_FALSE(button->comment);
  EXPECT_FLOAT_EQ(button->image.scale().x, 1.0f);
  EXPECT_FALSE(button->hover(5));
}

}  // namespace
}  // namespace velmora::battle
