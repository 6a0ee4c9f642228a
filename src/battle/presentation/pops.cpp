/*
 * Gives each pop its motion, its place on the screen and its fade, then draws an image or digits
 * there. While the clock runs, advance moves the two world points and sets the opacity; prepare
 * projects them through the current device transforms, and draw turns the measured length into a
 * drawing scale. Prepare must therefore run before the first draw, since unit_length starts at 0.
 * The factory functions build a pop and hand it to add_pop.
 */
#include "battle/presentation/pops.h"

#include <algorithm>
#include <cmath>

#include "battle/battle_helpers.h"
#include "battle/grid/grid_manager.h"
#include "framework/core.h"
#include "framework/graphic/state_guards.h"

namespace velmora::battle {

pop_any_t::pop_any_t(const D3DXVECTOR3& position)
    : base(position),
      upper(position + D3DXVECTOR3(0, 1, 0)),
      base_start(base),
      upper_start(upper) {
  advancer::advancable_t::set_priority(0);
  drawer::drawable_t::set_priority(10);
}

void pop_any_t::advance(const advancer::advance_context_t& context) {
  if (!(context.flags & advancer::advance_context_t::kClockRuns)) return;
  const double dt = context.elapsed;
  elapsed += dt;
  remaining -= dt;
  // The life check comes first, so a pop that has run out keeps its last opacity and position.
  if (remaining <= 0.0) {
    suicide();
    return;
  }
  opacity = remaining < 0.5 ? static_cast<float>(remaining * 2.0) : 1.0f;
  // The points are rebuilt from their start positions each time, so no rounding error adds up.
  // After 0.0375 s rise is 0.125, its cube root 0.5, and the pop stands one unit up.
  if (rise < 1.0) {
    rise = std::min(1.0, rise + dt / kRiseTime);
    const float c = static_cast<float>(std::cbrt(rise));
    base = base_start;
    upper = upper_start;
    base.y += kRise * c;
    upper.y += kRise * c;
  }
}

void pop_any_t::prepare() { place(pick_view_t::from_device()); }

void pop_any_t::place(const pick_view_t& view) {
  D3DXVECTOR3 p, q;
  D3DXVec3Project(&p, &base, &view.viewport, &view.projection, &view.view, &view.world);
  D3DXVec3Project(&q, &upper, &view.viewport, &view.projection, &view.view, &view.world);
  screen_x = static_cast<float>(round_half_even(p.x));
  screen_y = static_cast<float>(round_half_even(p.y));
  // The unrounded projections of points one world unit apart give the pixels per unit at this
  // depth, so distant pops draw smaller.
  unit_length = std::hypot(q.x - p.x, q.y - p.y);
  move_item(D3DXVECTOR2(screen_x, screen_y));
}

pop_icon_t::pop_icon_t(std::int32_t image_id, const D3DXVECTOR3& position, float scale)
    : pop_any_t(position),
      image(D3DXVECTOR2(1, 1), image_info_t(image_id), D3DXVECTOR2(0, 0)),
      scale(scale) {}

void pop_icon_t::draw() {
  const float s = scale * unit_length;
  image.set_scale(D3DXVECTOR2(s, s));
  image.set_alpha(opacity);
  graphic::screen_draw_guard_t guard(D3DTEXF_LINEAR);
  image.update();
  image.draw();
}

pop_number_t::pop_number_t(std::int32_t digit_base, std::int32_t value, const D3DXVECTOR3& position, float scale)
    : pop_any_t(position),
      digits(D3DXVECTOR2(1, 1), digit_base, static_cast<std::uint32_t>(value), 0, D3DXVECTOR2(0, 0)),
      scale(scale) {}

void pop_number_t::draw() {
  const float s = scale * unit_length;
  digits.set_scale(D3DXVECTOR2(s, s));
  digits.set_alpha(opacity);
  graphic::screen_draw_guard_t guard(D3DTEXF_LINEAR);
  digits.update();
  digits.draw();
}

void add_pop(core_t& battle, drawer::drawables_t& drawables, const std::shared_ptr<pop_any_t>& pop) {
  drawables.add(std::static_pointer_cast<drawer::drawable_t>(pop));
  battle.advancables.add(std::static_pointer_cast<advancer::advancable_t>(pop));
  // The owner list keeps the pop alive, so callers may drop the returned pointer.
  battle.owned.add(pop);
}

std::shared_ptr<pop_icon_t> pop_icon(std::int32_t image_id, core_t& battle, drawer::drawables_t& drawables,
                                     const D3DXVECTOR3& position, float scale) {
  auto pop = std::make_shared<pop_icon_t>(image_id, position, scale);
  add_pop(battle, drawables, pop);
  return pop;
}

std::shared_ptr<pop_number_t> pop_number(std::int32_t digit_base, std::int32_t value, float scale, core_t& battle,
                                         drawer::drawables_t& drawables, const D3DXVECTOR3& position) {
  auto pop = std::make_shared<pop_number_t>(digit_base, value, position, scale);
  add_pop(battle, drawables, pop);
  return pop;
}

}  // namespace velmora::battle
