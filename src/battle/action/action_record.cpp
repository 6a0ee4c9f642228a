// The action record: making it, copying it, and keeping its target column relative to the
// first column of its side, so that a command survives the columns moving before it is
// resolved.
#include <cmath>
#include <cstring>

#include "battle/action/action.h"
#include "battle/grid/grid_manager.h"
#include "battle/phase/phase_host.h"
#include "battle/unit/unit.h"
#include "core/log.h"

namespace velmora::battle {

namespace {
// The first column of a side the relative columns count from: the first enemy column, or
// the party's column nearest the enemy (1 and -1 without a grid).
int side_base(const raw_grid_manager_t* grid, int side) {
  if (side == side_enemy) return grid ? grid->extent[side_enemy].x0 : 1;
  return grid ? grid->extent[side_party].x1 : -1;
}

const raw_grid_manager_t* grid_of(const std::weak_ptr<unit_t>& actor) {
  const std::shared_ptr<unit_t> unit = actor.lock();
  if (!unit || !unit->system) return nullptr;
  return unit->system->grid();
}
}  // namespace

action_t::response_t::response_t(const std::shared_ptr<unit_t>& unit) {
  if (!unit) {
    cell_after = {0, 0};
    amount = 0;
    conditions_after = 0;
    return;
  }
  target = unit;
  hp_before = hp_after = unit->points[0];
  mp_before = mp_after = unit->points[1];
  cell_before = {unit->cell_box.x0, unit->cell_box.y0};
  box_before = unit->cell_box;
}

action_t::responses_t::responses_t(const std::vector<std::shared_ptr<unit_t>>& targets) {
  responses.reserve(targets.size());
  for (const auto& unit : targets) responses.emplace_back(unit);
}

action_t::action_t(const std::shared_ptr<unit_t>& actor, D3DXVECTOR3 position, const skill_row_t& skill,
                   std::uint32_t seed, grid_t cell, bool automatic, bool requital, bool commanded,
                   std::pair<float, float> costs, const item_row_t* item)
    : actor(actor),
      position(position),
      seed(seed),
      automatic(automatic),
      requital(requital),
      commanded(commanded),
      element(skill_element(skill)),
      skill(skill),
      hp_cost(costs.first),
      mp_cost(costs.second),
      item(item) {
  if (std::isnan(position.x)) this->position = actor ? actor->predict_position(0.5) : D3DXVECTOR3(0, 0, 0);
  target.cell = cell;
  if (!automatic) keep_relative_target();
  // The skill's motion record in the actor's motion set, by the row's motion name.
  const std::size_t length = strnlen(skill.motion, sizeof skill.motion);
  if (length == sizeof skill.motion) {
    LogPrint("battle action: skill 0x%08X has an unterminated motion name; it plays none", skill.id);
  } else if (length > 0 && actor && actor->motions) {
    skill_motion = actor->motions->find(basic_string_t<char>(skill.motion, skill.motion + length));
  }
}

action_t& action_t::copy_assign(const action_t& other) {
  if (this == &other) return *this;
  actor = other.actor;
  position = other.position;
  seed = other.seed;
  automatic = other.automatic;
  requital = other.requital;
  commanded = other.commanded;
  element = other.element;
  skill = other.skill;
  hp_cost = other.hp_cost;
  mp_cost = other.mp_cost;
  item = other.item;
  skill_motion = other.skill_motion;
  relative_col = other.relative_col;
  relative_row = other.relative_row;
  relative_side = other.relative_side;
  target = other.target;
  grid_extent = other.grid_extent;
  outcome = other.outcome;
  reinforcements = other.reinforcements;
  lapsed_effect = other.lapsed_effect;
  for (int i = 0; i < 3; ++i) phase_times[i] = other.phase_times[i];
  start_time = other.start_time;
  return *this;
}

std::int32_t action_t::relative_column(std::int32_t column) const {
  if (!actor.lock() || column == 0) return 0;
  return column - side_base(grid_of(actor), column > 0 ? side_enemy : side_party);
}

void action_t::keep_relative_target() {
  relative_col = relative_column(target.cell.x);
  relative_row = target.cell.y;
  relative_side = !actor.lock() || target.cell.x == 0 ? 0 : target.cell.x > 0 ? side_enemy : side_party;
}

grid_t action_t::absolute_target(const raw_grid_manager_t& grid) const {
  if (relative_side == 0) return {relative_col, relative_row};
  return {relative_col + side_base(&grid, relative_side), relative_row};
}

}  // namespace velmora::battle
