/*
 * Animates and draws a counter made of a caption, a number and a mark at the right edge of the
 * view. show sets the number and restarts the pop, advance works out sizes, places and opacities
 * from the elapsed time, and draw only paints the result. The flag shown says whether the counter
 * is wanted, while active says whether there is still something to move or paint, so a hidden
 * counter goes on until its parts have faded.
 */
#include "battle/presentation/counter_drawer.h"

#include <algorithm>
#include <cmath>

#include "battle/battle_helpers.h"
#include "core/view.h"
#include "framework/graphic/state_guards.h"

namespace velmora::battle {

namespace {

// A mark without a pivot counts as centred: a width of 40 gives -20, which puts the anchor 20
// scaled pixels inside the right edge.
float mark_reference(const image_info_t& mark) {
  return std::isnan(mark.pivot_x) ? -0.5f * (mark.right - mark.left) : mark.pivot_x;
}

}  // namespace

system_drawer_t::system_drawer_t(float y_reference, std::int32_t caption_id, std::int32_t digit_base,
                                 std::int32_t mark_id, std::int32_t priority)
    : view_scale(static_cast<float>(CurrentView().scale)),
      x(view_scale * mark_reference(image_info_t(mark_id)) + static_cast<float>(CurrentView().rect.right)),
      y(static_cast<float>(round_half_even(view_scale * y_reference + static_cast<float>(CurrentView().rect.top)))),
      caption(D3DXVECTOR2(view_scale, view_scale), image_info_t(caption_id),
              D3DXVECTOR2(static_cast<float>(CurrentView().rect.right), y)),
      digits(D3DXVECTOR2(view_scale, view_scale), digit_base, static_cast<std::uint32_t>(-1), 1, D3DXVECTOR2(x, y)),
      mark(D3DXVECTOR2(view_scale, view_scale), image_info_t(mark_id), D3DXVECTOR2(x, y)) {
  drawer::drawable_t::set_priority(priority);
  digits.update();
  y_factor = digits.row_height() * 0.25f * view_scale;
}

void system_drawer_t::show(std::int32_t count) {
  const auto n = static_cast<std::uint32_t>(count);
  if (n != digits.number())
    digits.set_number(n);
  else if (shown)
    return;
  pop_progress = 0;
  // The starting size grows with the count, from 1.5 at 1 to 2 at 50, and stays there beyond.
  zoom = std::clamp(static_cast<float>(count - 1) / 49.0f * 0.5f + 1.5f, 1.5f, 2.0f);
  digits.set_alpha(1.0f);
  mark.set_alpha(1.0f);
  digits.set_scale(D3DXVECTOR2(1, 1));
  digits.update();
  // The width at normal size, against which advance shifts the enlarged digits.
  digits_width = view_scale * digits.row_width();
  shown = true;
  active = true;
  advancer::advance_context_t now;
  now.flags = advancer::advance_context_t::kClockRuns;
  now.elapsed = 0;
  // A pass of zero time applies the starting size and opacity before the next draw.
  advance(now);
}

void system_drawer_t::advance(const advancer::advance_context_t& context) {
  if (!active || !(context.flags & advancer::advance_context_t::kClockRuns)) return;
  const double elapsed = context.elapsed;
  active = shown;
  if (pop_progress < 1.0) {
    pop_progress = std::min(1.0, pop_progress + elapsed * 8.0);
    // The square root makes the shrinking quick at first: from zoom 2, a quarter of the way
    // through the size is already 1.5.
    const float c = zoom == 1.0f ? 1.0f : zoom + (1.0f - zoom) * static_cast<float>(std::sqrt(pop_progress));
    const D3DXVECTOR2 scale(view_scale * c, view_scale * c);
    digits.set_scale(scale);
    mark.set_scale(scale);
    digits.update();
    const D3DXVECTOR2 at(
        static_cast<float>(round_half_even((view_scale * digits.row_width() * c - digits_width) * 0.5f + x)),
        static_cast<float>(round_half_even((c - 1.0f) * y_factor + y)));
    digits.set_position(at);
    mark.set_position(at);
    digits.set_alpha(static_cast<float>(pop_progress));
    mark.set_alpha(static_cast<float>(pop_progress));
    active = true;
  }
  if (shown) {
    if (caption.opacity() < 1.0f) {
      caption.set_alpha(std::min(1.0f, caption.opacity() + static_cast<float>(8.0 * elapsed)));
      active = true;
    }
  } else {
    for (shape::shape_t* part : {static_cast<shape::shape_t*>(&caption), static_cast<shape::shape_t*>(&digits),
                                 static_cast<shape::shape_t*>(&mark)}) {
      // A full fade-out takes a quarter of a second; active stays set while one of the parts is
      // still visible.
      part->set_alpha(std::max(0.0f, part->opacity() - static_cast<float>(4.0 * elapsed)));
      active |= part->opacity() > 0.0f;
    }
  }
}

void system_drawer_t::draw() {
  if (!active) return;
  graphic::screen_draw_guard_t guard(D3DTEXF_LINEAR);
  caption.update();
  caption.draw();
  digits.update();
  digits.draw();
  mark.update();
  mark.draw();
}

}  // namespace velmora::battle
