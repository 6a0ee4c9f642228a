/*
 * Finds room for a called enemy, makes it hidden there, and later lets it leap into view. The
 * spawn step returns the unit together with its opacity factor, and both must be passed on to the
 * leap step, which shows the unit by setting that shared factor to 1. With a delay, a waiting
 * object counts down while the clock runs and holds the unit weakly, so the wait does not keep it
 * alive.
 */
#include "battle/enemy/reinforcements.h"

#include "battle/move/move_job.h"
#include "battle/unit/unit_manager.h"
#include "framework/core.h"

namespace velmora::battle {

namespace {

void leap(const std::shared_ptr<unit_t>& unit, const std::shared_ptr<float>& opacity) {
  std::shared_ptr<float> shown = opacity;
  unit->push_job<job::callback_t>([shown](unit_t&) {
    if (shown) *shown = 1.0f;
  });
  unit->push_job<job::parabola_move_t>(0.25, 6.0f);
}

}  // namespace

Xorshift128& reinforcement_generator() {
  static Xorshift128 generator;
  return generator;
}

bool living_unit_in_box(unit_manager_t& units, const box_t& box) {
  bool found = false;
  units.walk([&](const std::shared_ptr<unit_t>& unit) {
    const box_t& b = unit->cell_box;
    // Closed ranges overlap when each starts no later than the other ends: rows 2 to 4 and 4 to 6
    // share row 4. `found` is assigned anew for each unit, so the walk has to end at the first
    // hit.
    found = unit->alive() && b.x0 <= box.x1 && box.x0 <= b.x1 && b.y0 <= box.y1 && box.y0 <= b.y1;
    return !found;
  });
  return found;
}

std::optional<grid_t> find_free_box(unit_manager_t& units, const box_t& enemy_extent, grid_t cell, int size) {
  const int s = size < 1 ? 1 : size;
  // With size 3 at row 4 the boxes tried are rows 4-6, 3-5 and 2-4, so each still covers the row
  // of the call.
  for (int row = cell.y; row >= cell.y - s + 1; --row) {
    const box_t box{cell.x, row, cell.x + s - 1, row + s - 1};
    if (box.y1 > enemy_extent.y1 || row < enemy_extent.y0) continue;
    if (!living_unit_in_box(units, box)) return grid_t{cell.x, row};
  }
  return std::nullopt;
}

spawned_t spawn_in_free_box(unit_manager_t& units, const box_t& enemy_extent, grid_t cell, int size,
                            std::int32_t level, bool relative_level, bool absolute_levels, std::int32_t level_base,
                            const std::function<std::shared_ptr<unit_t>(grid_t, std::int32_t)>& make) {
  const std::optional<grid_t> start = find_free_box(units, enemy_extent, cell, size);
  if (!start || !make) return {};
  if (relative_level && !absolute_levels) level -= level_base;
  std::shared_ptr<unit_t> unit = make(*start, level);
  if (!unit) return {};
  std::shared_ptr<float> opacity = unit->push_alpha(0.0f);
  unit->display_flags = static_cast<std::uint8_t>((unit->display_flags | 0x0C) & ~0x13);
  return {unit, opacity};
}

void whelp_enemy(core_t& core, const std::shared_ptr<unit_t>& unit, const std::shared_ptr<float>& opacity,
                 double delay) {
  if (!unit) return;
  if (delay <= 0) {
    leap(unit, opacity);
    return;
  }
  auto waiting = std::make_shared<whelp_delay_t>(unit, opacity, delay);
  core.advancables.add(waiting);
  // The advancables take only a weak reference, so `owned` is what keeps the waiting object alive.
  core.owned.add(waiting);
}

void whelp_delay_t::advance(const advancer::advance_context_t& context) {
  if (!(context.flags & advancer::advance_context_t::kClockRuns)) return;
  // A delay of 0.5 with steps of 0.2 leaves 0.3, 0.1 and then -0.1, so the leap comes on the third
  // step.
  delay -= context.elapsed;
  if (delay > 0) return;
  if (std::shared_ptr<unit_t> target = unit.lock(); target && target->alive()) leap(target, opacity);
  suicide();
}

}  // namespace velmora::battle
