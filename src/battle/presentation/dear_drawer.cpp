/*
 * Setting a value, showing and hiding record goals and timers; the movement happens in `advance`,
 * which carries the slide, the zoom, the count, the glow and the fading copy towards those goals
 * on the battle clock. The order inside `advance` matters: the copy is placed last because it
 * reads the position and scale that the slide and the zoom have just given the number. `draw` then
 * updates and paints the pieces from that state. The horizontal position starts at `FLT_MAX`,
 * which marks a gauge not yet shown and makes `draw` return at once.
 */
#include "battle/presentation/dear_drawer.h"

#include <algorithm>
#include <cmath>

#include "battle/battle_helpers.h"
#include "core/view.h"
#include "framework/graphic/blend.h"
#include "framework/graphic/state_guards.h"

namespace velmora::battle {

namespace {

// The slide runs in fixed steps of this length, so its easing doesn't depend on the frame rate.
constexpr double kDearStep = 1.0 / 60.0;

// Gives 0 to 5: 45 falls in band 2, a negative value in band 0. From 100 up it stays at 5, where
// plain division would give 7 for 140 and lead past the last picture row used here.
std::int32_t band_of(std::int32_t value) { return value >= 100 ? 5 : std::max(value, 0) / 20; }

// Moves towards the target by at most `step`, landing exactly on it.
template <class T>
T approach(T value, T target, T step) {
  // The step must not be negative. Equal values take the second return, where the maximum gives
  // the target back unchanged.
  if (value < target) return std::min(target, value + step);
  return std::max(target, value - step);
}

float region_width(const shape::image_t& image) { return image.right() - image.left(); }

// How far a picture reaches left of its position at a scale: its pivot is the quad's
// top-left corner from the position (a centred one lies half its width to the left).
float left_reach(const shape::image_t& image, float scale) {
  const float pivot = std::isnan(image.pivot_x()) ? -region_width(image) / 2 : image.pivot_x();
  return std::max(0.0f, -pivot) * scale;
}

// How far it reaches right of its position.
float right_reach(const shape::image_t& image, float scale) {
  const float pivot = std::isnan(image.pivot_x()) ? -region_width(image) / 2 : image.pivot_x();
  return std::max(0.0f, pivot + region_width(image)) * scale;
}

}  // namespace

dear_value_display_t::dear_value_display_t(float scale, const D3DXVECTOR2& position)
    : digits(D3DXVECTOR2(scale, scale), 200, 0, 1, position),
      label(D3DXVECTOR2(scale, scale), image_info_t(870), position) {}

// The band picks both picture sets: 45 gives digits from 220 and label 872. A negative number is
// drawn as 0, while `value` keeps what was passed.
void dear_value_display_t::set_value(std::int32_t v) {
  value = v;
  const std::int32_t band = band_of(v);
  digits.set_base(200 + 10 * band);
  digits.set_number(static_cast<std::uint32_t>(std::max(v, 0)));
  const image_info_t row(870 + band);
  label.set_texture(row);
  // The region goes with the picture, so it is set again after each texture change; `label_width`
  // and `label_height` read it.
  label.set_region(row.pivot_x, row.pivot_y, row.left, row.top, row.right, row.bottom, row.advance);
}

void dear_value_display_t::set_position(const D3DXVECTOR2& position) {
  digits.set_position(position);
  label.set_position(position);
}

void dear_value_display_t::set_scale(float scale) {
  digits.set_scale(D3DXVECTOR2(scale, scale));
  label.set_scale(D3DXVECTOR2(scale, scale));
}

void dear_value_display_t::set_alpha(float opacity) {
  digits.set_alpha(opacity);
  label.set_alpha(opacity);
}

void dear_value_display_t::update() {
  digits.update();
  label.update();
}

void dear_value_display_t::draw() {
  digits.draw();
  label.draw();
}

// Members are initialised in the order of their declaration, so the scales, `number_offset` and
// `position` are ready when the pictures and the two displays use them. `width` is filled in the
// body because it measures the finished frame and glow.
system_t::dear_drawer_t::dear_drawer_t()
    : view_scale(static_cast<float>(CurrentView().scale)),
      anchor(static_cast<float>(CurrentView().rect.right), static_cast<float>(CurrentView().rect.top)),
      drawer_scale(view_scale * 0.8f),
      position(FLT_MAX, anchor.y),
      frame(D3DXVECTOR2(view_scale, view_scale), image_info_t(860), position),
      value_display(drawer_scale, position + number_offset * drawer_scale),
      ghost_display(drawer_scale, position + number_offset * drawer_scale),
      glow(D3DXVECTOR2(drawer_scale, drawer_scale), image_info_t(861), position) {
  drawer::drawable_t::set_priority(16);
  glow.set_alpha(0.0f);
  width = std::max(region_width(frame), region_width(glow)) * drawer_scale;
}

std::int32_t system_t::dear_drawer_t::hidden_x() const {
  // Out of sight beyond the right edge: the frame drawn at the view scale, the glow at the
  // gauge's scale, and the widest value shown (the width) all start right of the anchor.
  const float reach = std::max({width, left_reach(frame, view_scale), left_reach(glow, drawer_scale)});
  // A whole pixel, like the rounded positions `advance` compares to decide that the slide has
  // ended.
  return round_half_even(static_cast<double>(reach + anchor.x));
}

// Compares with the value last asked for, not the one on display, so repeating a value during the
// count doesn't restart the pop.
void system_t::dear_drawer_t::set_value(std::int32_t v) {
  const std::int32_t shown_value = static_cast<std::int32_t>(target_value);
  if (shown_value == v) return;
  const bool rising = shown_value < v;
  // A hair above the whole number, so that the cast to an integer gives exactly `v` when the count
  // lands, for values from 0 up.
  target_value = std::nextafter(static_cast<double>(v), HUGE_VAL);
  glow_target = v > 99 ? 1.0 : 0.0;
  // Makes any count last just under 0.3 s: a distance of 29 runs at 100 per second and takes 0.29
  // s.
  count_speed = (std::fabs(target_value - displayed_value) + 1.0) / 0.3;
  if (!rising) return;
  ghost_timer = 0.5;
  zoom = 1.5f;
  zoom_timer = 1.0;
  ghost_display.set_value(v);
  // The row's sizes are valid after an update, so this has to come before they are read below.
  ghost_display.update();
  ghost_width = ghost_display.label_width() + ghost_display.digits.row_width();
  ghost_height = std::max(ghost_display.digits.row_height(), ghost_display.label_height());
  width = std::max(width, ghost_width);
}

void system_t::dear_drawer_t::show() {
  if (shown) return;
  shown = true;
  moving = true;
  slide_target_x = anchor.x;
  // The first showing starts from the hidden place. A later one goes on from wherever the gauge
  // is, even halfway through hiding.
  if (slide_x == FLT_MAX) slide_x = static_cast<float>(hidden_x());
}

void system_t::dear_drawer_t::hide() {
  if (!shown) return;
  shown = false;
  moving = true;
  // Worked out anew, since a wider value may have raised `width` since the last slide.
  slide_target_x = static_cast<float>(hidden_x());
}

void system_t::dear_drawer_t::place_values(float k) {
  // The offset grows with the scale, so the number keeps its place relative to the frame while
  // both are zoomed.
  value_display.set_position(position + number_offset * k);
  ghost_display.set_position(position + number_offset * k);
}

void system_t::dear_drawer_t::advance(const advancer::advance_context_t& context) {
  if (!(context.flags & advancer::advance_context_t::kClockRuns) || !(context.elapsed > 0)) return;
  const double elapsed = context.elapsed;
  if (moving) {
    slide_accumulator += elapsed;
    while (slide_accumulator >= kDearStep) {
      slide_accumulator -= kDearStep;
      // Sliding in takes a fifth of the remaining way per step (100 pixels away, then 80, then
      // 64); sliding out moves evenly, 500 pixels a second at a view scale of 1.
      if (shown)
        slide_x += (slide_target_x - slide_x) * 0.2f;
      else
        slide_x = approach(slide_x, slide_target_x, static_cast<float>(view_scale * 8.333333333333334));
    }
    const std::int32_t x = round_half_even(slide_x);
    if (static_cast<float>(x) != position.x) {
      position.x = static_cast<float>(x);
      frame.set_position(position);
      glow.set_position(position);
      // While the zoom runs, the block below places the values with the zoomed scale in this same
      // call.
      if (!(zoom_timer > 0)) place_values(drawer_scale);
    }
    // The easing only creeps towards its target, so arrival is judged on rounded pixels.
    if (x == round_half_even(slide_target_x)) moving = false;
  }
  if (zoom_timer > 0) {
    zoom_timer = std::max(0.0, zoom_timer - elapsed);
    // Holds 1.5 until 0.3 s are left, then falls evenly: 0.15 s left gives 1.25. The pass in which
    // the timer reaches 0 still runs and puts the scale back to 1.
    zoom = static_cast<float>(std::clamp(zoom_timer / 0.3 * 0.5 + 1.0, 1.0, 1.5));
    const float k = drawer_scale * zoom;
    place_values(k);
    value_display.set_scale(k);
    ghost_display.set_scale(k);
    frame.set_scale(D3DXVECTOR2(view_scale * zoom, view_scale * zoom));
    glow.set_scale(D3DXVECTOR2(k, k));
  }
  if (displayed_value != target_value) {
    displayed_value = approach(displayed_value, target_value, count_speed * elapsed);
    value_display.set_value(static_cast<std::int32_t>(displayed_value));
  }
  if (glow_level != glow_target) {
    glow_level = approach(glow_level, glow_target, 2.0 * elapsed);
    // The level needs half a second from 0 to 1, and the opacity stops at half.
    glow.set_alpha(static_cast<float>(glow_level * 0.5));
  }
  if (ghost_timer != 0) {
    ghost_timer -= elapsed;
    if (ghost_timer < 0) {
      ghost_timer = 0;
      ghost_display.set_alpha(0.0f);
      return;
    }
    // Runs from 2 down to 1 over the half second, so the copy starts at double size and shrinks
    // onto the number.
    const double t = ghost_timer * 2.0 + 1.0;
    const D3DXVECTOR2 at = value_display.digits.position();
    const D3DXVECTOR2 scale = value_display.digits.scale();
    const double o = value_display.digits.opacity();
    // The copy swells to the right of the number; its label (the rightmost piece) stays
    // inside the gauge's frame, whose right edge is the view's while the gauge is shown, so
    // the growing copy is never cut by the screen's edge.
    const double limit = std::floor(position.x - right_reach(ghost_display.label, static_cast<float>(t * scale.x)));
    // A quarter of the extra width goes to the right: a copy 80 wide at scale 1 and `t` 2 is moved
    // by 20 pixels, unless the limit is nearer.
    const double x = std::min<double>(
        round_half_even(at.x + (ghost_width * t * scale.x - ghost_width * scale.x) * 0.25), limit);
    ghost_display.set_position(D3DXVECTOR2(
        static_cast<float>(x),
        static_cast<float>(round_half_even(at.y + (ghost_height * t * scale.y - ghost_height * scale.y) * 0.4))));
    ghost_display.set_scale(static_cast<float>(t * scale.x));
    // Starts at the number's own opacity and reaches half of it with 0.25 s left.
    ghost_display.set_alpha(static_cast<float>(ghost_timer * o * 2.0));
  }
}

void system_t::dear_drawer_t::draw() {
  if (slide_x == FLT_MAX) return;  // never shown: it stands far off the screen
  graphic::screen_draw_guard_t guard(D3DTEXF_LINEAR);
  frame.update();
  frame.draw();
  value_display.update();
  value_display.draw();
  if (ghost_timer != 0) {
    ghost_display.update();
    ghost_display.draw();
  }
  if (glow.opacity() > 0) {
    graphic::blend_guard_t additive(2);
    glow.update();
    glow.draw();
  }
}

}  // namespace velmora::battle
