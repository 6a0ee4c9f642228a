// Battle comments: the caption drops in by a third of the way per 1/60 s and leaves at its
// own speed, the newest live text is shown, the panel removes itself once it is out with no
// live text, and the bottom message breaks its lines at slashes and carriage returns.
#include <gtest/gtest.h>

#include "battle/battle_helpers.h"
#include "battle/presentation/comment_drawer.h"
#include "graphics/balloon/text_balloon.h"
#include "presentation_fixture.h"

namespace {

using namespace velmora;
using namespace velmora::battle;
using text_t = system_t::comment_base_drawer_t::text_t;

class Comments : public PresentationTest {
 protected:
  void TearDown() override {
    owner.clear();  // before the device goes
    PresentationTest::TearDown();
  }
  template <class Drawer>
  std::weak_ptr<Drawer> Owned(std::shared_ptr<Drawer> drawer) {
    owner.add(drawer);
    return drawer;
  }
  suicidables_t owner;
};

TEST_F(Comments, TheCaptionSlidesInByThirdsAndOutAtItsSpeed) {
  struct view_case_t {
    int width, height;
    int shown, hidden, cross;
    std::vector<int> first_steps;  // the rounded place after each 1/60 s
    double out_speed;
  };
  const view_case_t cases[] = {
      {1024, 576, 10, -20, 512, {-10, -3, 1, 4, 6}, 200.0},
      // Scale 1.25 in a 1280 x 800 client: the view starts 40 pixels down; 52.5 rounds to 52.
      {1280, 800, 52, 15, 640, {27, 36, 41, 45, 47}, 250.0},
  };
  for (const view_case_t& c : cases) {
    SCOPED_TRACE(c.width);
    ResizeBackBuffer(c.width, c.height);
    UpdateView(c.width, c.height);
    auto drawer = std::make_shared<system_t::comment_drawer_t>();
    std::weak_ptr<system_t::comment_drawer_t> weak = Owned(drawer);
    EXPECT_EQ(drawer->shown_position, c.shown);
    EXPECT_EQ(drawer->hidden_position, c.hidden);
    EXPECT_EQ(drawer->cross_position, c.cross);
    EXPECT_EQ(drawer->position_rounded, c.hidden);
    EXPECT_EQ(drawer->drawer::drawable_t::priority(), 12);

    std::shared_ptr<text_t> text = drawer->push("Attack");
    for (int expected : c.first_steps) {
      Advance(*drawer, 1.0 / 60.0);
      EXPECT_EQ(drawer->position_rounded, expected);
      EXPECT_EQ(drawer->frame.position().y, static_cast<float>(expected));
    }
    Advance(*drawer, 1.0, false);  // the clock stands: nothing moves
    EXPECT_EQ(drawer->position_rounded, c.first_steps.back());
    Advance(*drawer, 1.0);  // many steps at once: it lands exactly
    EXPECT_EQ(drawer->position_rounded, c.shown);
    EXPECT_EQ(drawer->position, static_cast<float>(c.shown));

    text.reset();
    drawer.reset();
    auto live = weak.lock();
    const double distance = c.shown - c.hidden;
    Advance(*live, distance / c.out_speed / 2);
    EXPECT_NEAR(live->position_rounded, c.shown - distance / 2, 1);
    Advance(*live, distance / c.out_speed);  // past the edge: held there
    EXPECT_EQ(live->position_rounded, c.hidden);
    EXPECT_EQ(live->position, static_cast<float>(c.hidden));
    live.reset();
    Advance(*weak.lock(), 1.0 / 60.0);  // out with no live text: it leaves its owner
    EXPECT_TRUE(weak.expired());
  }
}

TEST_F(Comments, TheNewestLiveTextWinsAndTheLastHandleSlidesThePanelOut) {
  auto drawer = std::make_shared<system_t::comment_drawer_t>();
  Owned(drawer);
  ASSERT_NE(drawer->font, nullptr);
  std::shared_ptr<text_t> a = drawer->push("Alpha");
  std::shared_ptr<text_t> b = drawer->push("Be");
  EXPECT_EQ(drawer->shown_text.x, INT_MIN);  // nothing before the next advance
  Advance(*drawer, 1.0);
  EXPECT_STREQ(drawer->shown_text.text.c_str(), "Be");
  SIZE size{};
  drawer->font->MeasureText(&size, "Be");
  EXPECT_EQ(drawer->shown_text.x, round_half_even(512.0 - size.cx * 0.5));  // centred

  b.reset();
  Advance(*drawer, 1.0 / 60.0);
  EXPECT_STREQ(drawer->shown_text.text.c_str(), "Alpha");  // shown again, measured again, no slide
  drawer->font->MeasureText(&size, "Alpha");
  EXPECT_EQ(drawer->shown_text.x, round_half_even(512.0 - size.cx * 0.5));
  EXPECT_EQ(drawer->position_rounded, 10);
  EXPECT_TRUE(drawer->showing);

  a.reset();
  Advance(*drawer, 0.05);
  EXPECT_FALSE(drawer->showing);
  EXPECT_EQ(drawer->position_rounded, 0);  // 200 pixels a second upwards
}

TEST_F(Comments, ATextDroppedBeforeTheNextAdvanceIsNeverShown) {
  auto drawer = std::make_shared<system_t::comment_drawer_t>();
  std::weak_ptr<system_t::comment_drawer_t> weak = Owned(drawer);
  drawer->push("gone at once");
  Advance(*drawer, 1.0 / 60.0);
  EXPECT_TRUE(drawer->shown_text.text.empty());
  EXPECT_TRUE(drawer->queue.empty());
  drawer.reset();
  EXPECT_TRUE(weak.expired());  // it was out already and removed itself
}

TEST_F(Comments, TheBottomMessageRisesInItsBalloonAndLeavesFast) {
  auto drawer = std::make_shared<system_t::comment2_drawer_t>();
  Owned(drawer);
  ASSERT_NE(drawer->balloon, nullptr);
  EXPECT_EQ(drawer->shown_position, 504);
  EXPECT_EQ(drawer->hidden_position, 656);
  EXPECT_EQ(drawer->balloon->noTail, 1);
  EXPECT_EQ(drawer->balloon->literalSlash, 1);
  EXPECT_TRUE(drawer->balloon->flags & kBalloonFree);
  EXPECT_EQ(drawer->balloon->contentWidth, 640);
  const int size = std::abs(static_cast<int>(drawer->font->record.lfHeight));
  EXPECT_EQ(drawer->balloon->contentHeight, round_half_even(size * 3.25));
  EXPECT_EQ(drawer->font->colour, 0xFF000000u);

  std::shared_ptr<text_t> text = drawer->push(comment_line_breaks("One/Two"));
  Advance(*drawer, 1.0);
  EXPECT_EQ(drawer->position_rounded, 504);
  EXPECT_EQ(drawer->balloon->body, "One\nTwo");
  EXPECT_EQ(drawer->balloon->anchorX, 512);
  EXPECT_EQ(drawer->balloon->anchorY, 504);
  text.reset();
  Advance(*drawer, 0.1);
  EXPECT_EQ(drawer->position_rounded, 604);  // 1000 pixels a second downwards
}

TEST(CommentLineBreaks, SlashesAndCarriageReturnsBreakTheLine) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"A/B", "A\nB"}, {"A\r\nB", "A\nB"}, {"A\rB", "A\nB"}, {"A\nB", "A\nB"}, {"/\r\r\n", "\n\n\n"},
      {"\x83\x41/\x83\x43", "\x83\x41\n\x83\x43"},  // double-byte characters around the slash
  };
  for (const auto& c : cases) EXPECT_STREQ(comment_line_breaks(c.in).c_str(), c.out) << c.in;
  const basic_string_t<char> plain("no break");
  EXPECT_EQ(comment_line_breaks(plain).c_str(), plain.c_str());  // the same text, not a copy
}

}  // namespace
