// The dear gauge (slide in and out, counting through the bands, the pop, the ghost and the
// glow) and the hit and kill counters (their places, the pop by count, fading out).
#include <gtest/gtest.h>

#include <cmath>

#include "battle/presentation/counter_drawer.h"
#include "battle/presentation/dear_drawer.h"
#include "core/view.h"
#include "presentation_fixture.h"

namespace {

using namespace velmora::battle;

using velmora::drawer::drawable_t;
using DearGauge = PresentationTest;
using Counters = PresentationTest;

TEST_F(DearGauge, SlidesInFromTheRightEdgeAndOutAtFiveHundredPixelsASecond) {
  system_t::dear_drawer_t gauge;
  EXPECT_EQ(gauge.drawable_t::priority(), 16);
  EXPECT_EQ(gauge.width, 128.0f);         // the 160-pixel frame at 0.8
  EXPECT_EQ(gauge.hidden_x(), 1184);      // the frame's 160 pixels left of its position, beyond the edge
  gauge.hide();                           // never shown: nothing to hide
  EXPECT_FALSE(gauge.moving);
  gauge.show();
  EXPECT_EQ(gauge.slide_x, 1184.0f);
  Advance(gauge, 1.0 / 60.0);
  EXPECT_EQ(gauge.position.x, 1152.0f);  // a fifth of the way per 1/60 s
  EXPECT_EQ(gauge.frame.position().x, 1152.0f);
  EXPECT_NEAR(gauge.value_display.digits.position().x, 1152.0 - 36 * 0.8, 1e-3);  // the number's offset at 0.8
  EXPECT_NEAR(gauge.value_display.digits.position().y, 64 * 0.8, 1e-3);
  Advance(gauge, 1.0, false);  // the clock stands
  EXPECT_EQ(gauge.position.x, 1152.0f);
  Advance(gauge, 1.0);
  EXPECT_EQ(gauge.position.x, 1024.0f);
  EXPECT_FALSE(gauge.moving);

  gauge.hide();
  Advance(gauge, 0.1);
  EXPECT_EQ(gauge.position.x, 1074.0f);  // 6 steps of 8.33 pixels
  Advance(gauge, 1.0);
  EXPECT_EQ(gauge.position.x, 1184.0f);
  EXPECT_FALSE(gauge.moving);
  gauge.show();  // from where it went out
  EXPECT_EQ(gauge.slide_x, 1184.0f);
}

// Hidden, no picture of the gauge is left on the screen, whatever the view's scale (the
// frame is drawn at the view scale, the glow at 0.8 of it).
TEST_F(DearGauge, HiddenNothingOfItIsLeftInTheView) {
  const struct {
    int width, height;
  } views[] = {{512, 288}, {1024, 576}, {1280, 720}, {2048, 1152}};
  for (const auto& v : views) {
    SCOPED_TRACE(v.width);
    UpdateView(v.width, v.height);
    const float right = static_cast<float>(CurrentView().rect.right);
    system_t::dear_drawer_t gauge;
    gauge.show();
    Advance(gauge, 2.0);
    ASSERT_EQ(gauge.position.x, right);
    gauge.hide();
    Advance(gauge, 10.0);
    ASSERT_FALSE(gauge.moving);
    const auto left_edge = [](const velmora::shape::image_t& image) {
      return image.position().x + image.pivot_x() * image.scale().x;
    };
    EXPECT_GE(left_edge(gauge.frame), right);
    EXPECT_GE(left_edge(gauge.glow), right);
    EXPECT_GE(gauge.value_display.digits.position().x, right);
  }
}

// Each band of twenty has its own label picture and digit row; 100 and more share the last.
TEST_F(DearGauge, TheValueChoosesLabelAndDigitsByBand) {
  const struct {
    std::int32_t value, label, base;
  } bands[] = {{0, 870, 200},  {19, 870, 200}, {20, 871, 210}, {39, 871, 210}, {40, 872, 220},
               {59, 872, 220}, {60, 873, 230}, {79, 873, 230}, {80, 874, 240}, {99, 874, 240},
               {100, 875, 250}, {250, 875, 250}};
  dear_value_display_t display(1.0f, D3DXVECTOR2(0, 0));
  for (const auto& band : bands) {
    SCOPED_TRACE(band.value);
    display.set_value(band.value);
    display.update();
    const image_info_t row(band.label);
    EXPECT_EQ(display.digits.base(), band.base);
    EXPECT_EQ(display.digits.number(), static_cast<std::uint32_t>(band.value));
    EXPECT_EQ(display.label.left(), row.left);
    EXPECT_EQ(display.label.right(), row.right);
    EXPECT_EQ(display.label.top(), row.top);
  }
}

// The right end of a value display: its label, drawn from the position to the right.
float RightEnd(const dear_value_display_t& display) {
  const float pivot = std::isnan(display.label.pivot_x()) ? -display.label_width() / 2 : display.label.pivot_x();
  return display.label.position().x + (pivot + display.label_width()) * display.label.scale().x;
}

// While a rise swells the number and its double-size copy shrinks onto it, both stay whole
// inside the view (its right edge at 1024), for every band's label and a one-, two- and
// three-digit value.
TEST_F(DearGauge, TheGrowingNumberAndItsCopyStayInsideTheView) {
  for (const std::int32_t value : {5, 30, 99, 100, 250}) {
    system_t::dear_drawer_t gauge;
    gauge.show();
    Advance(gauge, 1.0);
    ASSERT_EQ(gauge.position.x, 1024.0f);
    gauge.set_value(value);
    for (int frame = 0; frame < 40; ++frame) {
      Advance(gauge, 1.0 / 60.0);
      if (gauge.ghost_timer != 0) {
        gauge.ghost_display.update();
        EXPECT_LE(RightEnd(gauge.ghost_display), 1024.0f) << value << " frame " << frame;
        EXPECT_GE(gauge.ghost_display.digits.position().x - gauge.ghost_display.digits.row_width() *
                                                               gauge.ghost_display.digits.scale().x,
                  1024.0f - 400.0f)
            << value << " frame " << frame;  // and not thrown far to the left
      }
      gauge.value_display.update();
      EXPECT_LE(RightEnd(gauge.value_display), 1024.0f) << value << " frame " << frame;
    }
  }
}

TEST_F(DearGauge, ARiseCountsThroughTheBandsWithAPopAndAGhostAndAFallCountsQuietly) {
  system_t::dear_drawer_t gauge;
  gauge.show();
  Advance(gauge, 1.0);
  EXPECT_EQ(gauge.value_display.digits.number(), 0u);
  gauge.set_value(45);
  EXPECT_EQ(gauge.ghost_display.digits.number(), 45u);  // the ghost shows the new value at once
  EXPECT_EQ(gauge.ghost_display.digits.base(), 220);
  EXPECT_EQ(gauge.ghost_timer, 0.5);
  const struct {
    double seconds;
    std::uint32_t number;
    std::int32_t base;
  } steps[] = {{0.1, 15, 200}, {0.1, 30, 210}, {0.1, 45, 220}};  // (45 + 1) / 0.3 a second
  for (const auto& step : steps) {
    Advance(gauge, step.seconds);
    EXPECT_EQ(gauge.value_display.digits.number(), step.number);
    EXPECT_EQ(gauge.value_display.digits.base(), step.base);
    EXPECT_EQ(gauge.value_display.label.top(), 0.0f);
    EXPECT_EQ(gauge.value_display.label.left(), 160.0f + 24.0f * static_cast<float>((step.base - 200) / 10));
  }
  // The number swells to 1.5 and the ghost is t = 2 x timer + 1 times its size.
  EXPECT_FLOAT_EQ(gauge.value_display.digits.scale().x, 0.8f * 1.5f);
  EXPECT_NEAR(gauge.ghost_display.digits.scale().x, 1.4 * 1.2, 1e-5);
  EXPECT_NEAR(gauge.ghost_display.digits.opacity(), 0.2 * 2, 1e-5);
  Advance(gauge, 0.3);
  EXPECT_EQ(gauge.ghost_timer, 0.0);
  EXPECT_EQ(gauge.ghost_display.digits.opacity(), 0.0f);
  Advance(gauge, 0.3);  // 0.1 s of the swell left: 1 + 0.1 / 0.3 x 0.5
  EXPECT_NEAR(gauge.zoom, 1.0f + 0.5f / 3.0f, 1e-6);
  Advance(gauge, 0.2);
  EXPECT_EQ(gauge.zoom, 1.0f);
  EXPECT_EQ(gauge.frame.scale().x, 1.0f);

  gauge.set_value(10);
  EXPECT_EQ(gauge.ghost_timer, 0.0);
  EXPECT_EQ(gauge.zoom_timer, 0.0);
  Advance(gauge, 1.0);
  EXPECT_EQ(gauge.value_display.digits.number(), 10u);
  EXPECT_EQ(gauge.value_display.digits.scale().x, 0.8f);
}

TEST_F(DearGauge, AHundredTurnsTheGlowOnAndLessFadesIt) {
  system_t::dear_drawer_t gauge;
  gauge.set_value(100);
  Advance(gauge, 0.125);
  EXPECT_FLOAT_EQ(gauge.glow.opacity(), 0.125f);
  Advance(gauge, 0.5);
  EXPECT_FLOAT_EQ(gauge.glow.opacity(), 0.5f);
  EXPECT_EQ(gauge.value_display.digits.base(), 250);
  gauge.set_value(99);
  Advance(gauge, 0.25);
  EXPECT_FLOAT_EQ(gauge.glow.opacity(), 0.25f);
  Advance(gauge, 1.0);
  EXPECT_EQ(gauge.glow.opacity(), 0.0f);
}

TEST_F(Counters, StandBelowTheGaugeAndPopFromASizeByTheCount) {
  system_t::hit_drawer_t hit;
  system_t::kill_drawer_t kill;
  EXPECT_EQ(hit.drawable_t::priority(), 14);
  EXPECT_EQ(kill.drawable_t::priority(), 15);
  EXPECT_EQ(hit.y, 110.0f);
  EXPECT_EQ(kill.y, 200.0f);
  EXPECT_EQ(hit.x, 1000.0f);  // the mark's pivot (-24) from the right edge
  EXPECT_EQ(hit.caption.position(), D3DXVECTOR2(1024.0f, 110.0f));
  EXPECT_EQ(hit.digits.base(), 140);
  EXPECT_EQ(kill.digits.base(), 150);

  const struct {
    int count;
    float zoom;
  } cases[] = {{1, 1.5f}, {25, 1.744898f}, {50, 2.0f}, {80, 2.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    system_t::hit_drawer_t counter;
    counter.show(c.count);
    EXPECT_FLOAT_EQ(counter.zoom, c.zoom);
    EXPECT_FLOAT_EQ(counter.digits.scale().x, c.zoom);  // placed at once, at the pop's start
    EXPECT_EQ(counter.digits.opacity(), 0.0f);
    Advance(counter, 1.0 / 32.0);  // a quarter of the pop: c = zoom + (1 - zoom) x 0.5
    EXPECT_FLOAT_EQ(counter.digits.scale().x, c.zoom + (1.0f - c.zoom) * 0.5f);
    EXPECT_FLOAT_EQ(counter.mark.scale().x, counter.digits.scale().x);
    EXPECT_EQ(counter.digits.opacity(), 0.25f);
    Advance(counter, 1.0);
    EXPECT_EQ(counter.digits.scale().x, 1.0f);
    EXPECT_EQ(counter.digits.position(), D3DXVECTOR2(1000.0f, 110.0f));
    EXPECT_EQ(counter.digits.opacity(), 1.0f);
  }
}

TEST_F(Counters, TheSameCountWhileShownDoesNothingAndAfterFadingOutPopsAgain) {
  system_t::kill_drawer_t counter;
  counter.show(3);
  Advance(counter, 1.0);
  counter.show(3);
  EXPECT_EQ(counter.pop_progress, 1.0);
  counter.shown = false;  // what the battle's hiding does
  Advance(counter, 0.125);
  EXPECT_EQ(counter.digits.opacity(), 0.5f);
  EXPECT_TRUE(counter.active);
  Advance(counter, 0.25);
  EXPECT_EQ(counter.caption.opacity(), 0.0f);
  EXPECT_FALSE(counter.active);  // nothing drawn any more
  counter.show(3);
  EXPECT_EQ(counter.pop_progress, 0.0);
  EXPECT_TRUE(counter.active);
}

}  // namespace
