/*
 * Builds an area preview for one side of the grid and slides it horizontally. The state is
 * `fraction`, the share of the slide distance the panel is still away from its place: 0 is in
 * place, 1 is fully out. advance changes it in steps of 1/60 second, inward while the owner token
 * lives and outward after, and apply_shift turns it into a pixel move.
 */
#include "battle/preview/sample_drawer.h"

#include "battle/battle_helpers.h"
#include "battle/grid/raw_grid_manager.h"
#include "framework/core.h"
#include "framework/renderer/renderables.h"

namespace velmora::battle {

namespace {
std::weak_ptr<sample_drawer_t> g_current;
constexpr double kSampleDrawerStep = 1.0 / 60.0;
}  // namespace

std::shared_ptr<sample_drawer_t> current_sample_drawer() { return g_current.lock(); }

sample_drawer_t::sample_drawer_t(std::weak_ptr<int> owner, double fraction, std::int32_t size,
                                 std::int32_t caption_value, cell_list_t cells, grid_t direction)
    : owner(std::move(owner)), fraction(fraction), panel(size, caption_value, std::move(cells), direction, 2) {
  drawer::drawable_t::set_priority(11);
  advancer::advancable_t::set_priority(0);
}

// move_by is relative, so only the difference from the total already applied is passed on, and
// rounding errors do not add up. With a slide distance of -100, going from 0.75 to 0.5625 changes
// the shift from -75 to -56, a move of 19.
void sample_drawer_t::apply_shift() {
  const double shift = round_half_even(static_cast<double>(panel.slide_distance) * fraction);
  panel.move_by(static_cast<float>(shift - applied_shift), 0.0f);
  applied_shift = shift;
}

void sample_drawer_t::advance(const advancer::advance_context_t& context) {
  if (!(context.flags & advancer::advance_context_t::kClockRuns)) return;
  time += context.elapsed;
  while (time >= kSampleDrawerStep) {
    time -= kSampleDrawerStep;
    if (!owner.expired()) {
      if (fraction > 0.0) {
        fraction *= 0.75;
        apply_shift();
      }
    } else if (fraction >= 1.0) {
      // Reached one step after the fraction got to 1. The return is needed because the loop
      // condition reads a member.
      suicide();  // may destroy this object
      return;
    } else {
      // Linear on the way out: from 0 it takes eight steps, the last one clamped to 1.
      fraction = std::min(1.0, fraction + 2.0 / 15.0);
      apply_shift();
    }
  }
}

std::shared_ptr<int> make_sample_drawer(const raw_grid_manager_t& grid, core_t& battle, float x, float y, float size,
                                        std::int32_t caption_value, AREA_ID area, int side, int limit,
                                        grid_t direction) {
  const box_t& e = grid.extent[side == side_party ? side_party : side_enemy];
  const grid_t origin{e.x0, (e.y0 + e.y1) / 2};
  cell_list_t cells = grid.area_cells_on_side(origin, area, side, limit);
  // Makes the cells relative to the origin, which itself becomes (0, 0).
  for (grid_t& c : cells) c = {c.x - origin.x, c.y - origin.y};

  double fraction = 1.0;
  if (std::shared_ptr<sample_drawer_t> old = g_current.lock()) {
    fraction = old->fraction;
    old->suicide();
  }
  auto token = std::make_shared<int>(0);
  auto drawer = std::make_shared<sample_drawer_t>(token, fraction, round_half_even(size), caption_value,
                                                  std::move(cells), direction);
  if (battle.renderables) battle.renderables->drawer::drawables_t::add(drawer);
  battle.advancables.add(drawer);
  battle.owned.add(drawer);
  g_current = drawer;
  // The panel was built around (0, 0). Both moves come before its first draw, so it does not flash
  // up in its final place.
  drawer->panel.move_by(static_cast<float>(round_half_even(x)), static_cast<float>(round_half_even(y)));
  drawer->apply_shift();
  return token;
}

}  // namespace velmora::battle
