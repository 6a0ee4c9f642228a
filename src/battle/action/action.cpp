// Until the battle actions exist, resolving only aims the automatic actions (auto battle,
// confusion) and presenting does the least that lets a battle go on: a reinforcement call
// calls, and an attack takes the skill's power from the HP of every living unit of the other
// side standing in its area at the target cell (popping the number up, the target flinching;
// a fallen enemy's defeat is tallied).
#include "battle/action/action.h"

#include <algorithm>
#include <random>

#include "battle/action_engine.h"
#include "battle/grid/grid_manager.h"
#include "battle/phase/phase_host.h"
#include "battle/unit/unit.h"
#include "battle/unit/unit_manager.h"

namespace velmora::battle {

namespace {
constexpr std::uint32_t kCallFlag = 0x80000;
constexpr std::uint32_t kPartySideFlag = 0x4;
constexpr int kDamagePopUp = 110;
constexpr double kDamageHold = 0.5;

// A whole number in [low, high], drawn on the action engine.
int pick(int low, int high) {
  if (high <= low) return low;
  return std::uniform_int_distribution<int>(low, high)(action_engine());
}

bool touches(const box_t& a, const box_t& b) { return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1; }

// The target of an automatic action. An attack on the enemy side takes the living enemy
// with the smallest column (then row) whose box touches the columns from the first enemy
// column to that column plus the row's reach (a random one when the actor is confused),
// else a random cell of those columns; an action for the party takes a random living party
// unit. A chosen unit is aimed at its first column and a random row of its box.
grid_t automatic_target(const action_t& action, unit_manager_t& units, const grid_manager_t* grid) {
  const unit_t& actor = *action.subject;
  const bool party_side = (action.row.flags_b & kPartySideFlag) != 0;
  const bool on_enemies = actor.is_party() != party_side;
  std::vector<std::shared_ptr<unit_t>> candidates;
  grid_t fallback{};
  if (on_enemies) {
    const box_t enemies = grid ? grid->extent[side_enemy] : box_t{1, 0, 1, 0};
    const box_t reach{enemies.x0, enemies.y0, enemies.x0 + std::max(action.row.reach, 0), enemies.y1};
    units.walk([&](const std::shared_ptr<unit_t>& u) {
      if (u->group == side_enemy && u->alive() && touches(u->cell_box, reach)) candidates.push_back(u);
      return true;
    });
    if (!action.confused)
      std::stable_sort(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) {
        const box_t &p = a->cell_box, &q = b->cell_box;
        return p.x0 != q.x0 ? p.x0 < q.x0 : p.y0 < q.y0;
      });
    const int row = pick(reach.y0, reach.y1);
    fallback = {pick(reach.x0, reach.x1), row};
  } else {
    candidates = units.living_party();
    const box_t party = grid ? grid->extent[side_party] : box_t{-1, 0, -1, 5};
    fallback = {-1, pick(party.y0, party.y1)};
  }
  if (candidates.empty()) return fallback;
  const bool random = action.confused || !on_enemies;
  const std::size_t k = random ? static_cast<std::size_t>(pick(0, static_cast<int>(candidates.size()) - 1)) : 0;
  const box_t box = candidates[k]->cell_box;
  return {box.x0, pick(box.y0, box.y1)};
}
}  // namespace

void resolve_actions(phase_host_t& system, action_list_t& actions, int, bool) {
  unit_manager_t* units = system.units();
  if (!units) return;
  for (action_t& action : actions) {
    if (!action.automatic || !action.subject || !action.subject->alive()) continue;
    if ((action.row.flags_b & kCallFlag) != 0) continue;
    action.target.cell = automatic_target(action, *units, system.grid());
  }
}

void apply_actions(action_list_t& actions, phase_host_t& system, int, bool, int) {
  unit_manager_t* units = system.units();
  grid_manager_t* grid = system.grid();
  for (const action_t& action : actions) {
    const std::shared_ptr<unit_t>& subject = action.subject;
    if (!subject || !subject->alive()) continue;
    if (action.row.flags_b & kCallFlag) {
      system.summon(*subject, action.target.cell, 0.0);
      continue;
    }
    if (action.confused || !units || action.row.power <= 0 || action.target.cell.x == 0) continue;
    const cell_list_t cells =
        grid ? grid->area_cells(action.target.cell, action.target.area, true) : cell_list_t{action.target.cell};
    for (const std::shared_ptr<unit_t>& target : units->units_in_area(cells)) {
      if (!target->alive() || target->group == subject->group) continue;
      const int damage = std::max(action.row.power, 1);
      target->points[0] = std::max(target->points[0] - static_cast<float>(damage), 0.0f);
      system.pop_number(kDamagePopUp, damage, *target);
      system.play_damage(*target, kDamageHold, 0);
      // A fallen party unit lies down once its hit is shown (enemies keep their look).
      if (!target->alive()) target->push_job<job::burial_outfit_t>(std::uint8_t{1});
      if (!target->alive() && !target->is_party()) target->flush_result();
    }
  }
}

}  // namespace velmora::battle
