/*
 * Keeps the battle's units and runs group actions over them. Passes that act on units go through
 * walk, and while one runs add_unit parks newcomers in pending_ until merge appends them. A visit
 * may therefore add units, but will not meet them in the same walk.
 */
#include "battle/unit/unit_manager.h"

#include "core/log.h"
#include "framework/effect/effect_environment.h"
#include "core/frame_tick.h"

namespace velmora::battle {

namespace {

constexpr int kTurnEffect = 2500;

}  // namespace

// Party units already written back ignore this second call, since their flag is down.
unit_manager_t::~unit_manager_t() { write_back_units(); }

void unit_manager_t::add_unit(const std::shared_ptr<unit_t>& unit) {
  if (!unit) return;
  (depth_ > 0 ? pending_ : units_).push_back(unit);
  // Counted at once, even while the unit still waits in pending_, so the count can run ahead of
  // units().
  if (unit->group == 1) ++player_count_;
}

// Must not run inside a walk: growing units_ can move its storage and leave the reference held by
// the loop dangling.
void unit_manager_t::merge() {
  for (auto& unit : pending_) units_.push_back(std::move(unit));
  pending_.clear();
}

std::shared_ptr<unit_t> unit_manager_t::find_unit_at(grid_t cell) const {
  for (const auto& unit : units_)
    if (unit && unit->contains(cell)) return unit;
  return nullptr;
}

std::shared_ptr<unit_t> unit_manager_t::find_alive_unit_at(grid_t cell) {
  std::shared_ptr<unit_t> found;
  walk([&](const std::shared_ptr<unit_t>& unit) {
    if (unit->points[0] >= 1.0f && unit->contains(cell)) found = unit;
    // Stops at the first match, so registration order decides between units that share a cell.
    return !found;
  });
  return found;
}

std::vector<std::shared_ptr<unit_t>> unit_manager_t::living_party() const {
  std::vector<std::shared_ptr<unit_t>> result;
  for (const auto& unit : units_)
    if (unit && unit->group == 1 && unit->alive()) result.push_back(unit);
  return result;
}

void unit_manager_t::write_back_units() {
  walk([](const std::shared_ptr<unit_t>& unit) {
    unit->write_back();
    return true;
  });
}

void unit_manager_t::for_each_non_pc(const std::function<void(const std::shared_ptr<unit_t>&)>& visit) {
  walk([&](const std::shared_ptr<unit_t>& unit) {
    if (unit->group != 1) visit(unit);
    return true;
  });
}

void unit_manager_t::defeat_enemies() {
  // An enemy whose defeat was already reported is passed over by its own flag, so repeating this
  // is harmless.
  for_each_non_pc([](const std::shared_ptr<unit_t>& unit) { unit->flush_result(); });
}

void unit_manager_t::take_effect_2500_from_all() {
  walk([](const std::shared_ptr<unit_t>& unit) {
    // Given back, the effect is told to end and lives on until it has (a set trap fades out).
    if (std::shared_ptr<CEffect> given = unit->take_granted_effect(kTurnEffect)) {
      // Program runs and their tests follow when a kept effect is told to end.
      LogPrint("battle turn effect: unit %d gives it back, frame %ld", unit->info.kind, FrameState().ticks);
      effect::end_held_effect(std::move(given));
    }
    return true;
  });
}

void unit_manager_t::reposition_pc_units(const grid_manager_t*) {
  walk([](const std::shared_ptr<unit_t>& unit) {
    if (unit->group == 1) {
      unit->position = unit->display_position();
      unit->update_model_position();
    }
    return true;
  });
}

}  // namespace velmora::battle
