/*
 * Fills in the party's commands without the command screens, either as default actions for the
 * free units or as one escape with follow-ups. Both paths take a list from free_party_units, then
 * run begin_command, fill under_edit and call commit_command for one unit at a time. under_edit is
 * shared by the whole phase, so a unit's command has to be committed before the next one begins.
 */
#include "battle/command/auto_escape.h"

#include "battle/input/pc_command_phase.h"
#include "battle/phase/phase_support.h"
#include "battle/phase/phase_host.h"
#include "battle/unit/shuffle.h"
#include "battle/unit/unit.h"
#include "battle/unit/unit_manager.h"
#include "core/random.h"
#include "gamedata/bt_tables.h"
#include "gamedata/bt_text.h"

namespace velmora::battle {

action_record_t action_from_row(const skill_row_t& row) {
  action_record_t action;
  action.skill = row;
  action.hp_cost = static_cast<std::int32_t>(row.hp_cost);
  action.mp_cost = static_cast<std::int32_t>(row.mp_cost);
  const bt_string_t name = display_name(row);
  action.display_name.assign(name.c_str(), name.size());
  const bt_string_t description = skill_description(row);
  action.description.assign(description.c_str(), description.size());
  return action;
}

std::vector<std::shared_ptr<unit_t>> free_party_units(pc_command_phase_t& phase) {
  std::vector<std::shared_ptr<unit_t>> out;
  // Without a unit manager the list stays empty, which both callers treat as nobody being free.
  if (unit_manager_t* units = phase.system.units()) {
    units->walk([&](const std::shared_ptr<unit_t>& u) {
      if (u->group == side_party && u->can_act() && !phase.has_command(*u)) out.push_back(u);
      return true;
    });
  }
  return out;
}

bool give_automatic_commands(pc_command_phase_t& phase, std::shared_ptr<void>& request) {
  std::vector<std::shared_ptr<unit_t>> units = free_party_units(phase);
  if (units.empty()) return false;
  // The request is a bare token: its existence counts and the int in it is not read here. It is
  // made after the empty check, so a call that finds nobody free leaves it alone.
  if (!request) request = std::make_shared<int>(0);
  phase.under_edit.reset();
  random_shuffle(units);
  for (const std::shared_ptr<unit_t>& unit : units) {
    if (!phase.begin_command(unit, true)) continue;
    phase.under_edit->automatic = 1;
    phase.under_edit->verb = -1;
    phase.under_edit->action = pc_command_phase_t::default_action(*unit);
    phase.commit_command(true);
  }
  return true;
}

bool give_escape_commands(pc_command_phase_t& phase) {
  const skill_row_t* escape = get_skill_row(0x6200002);
  if (!escape || escape->id == 0) return false;
  phase.under_edit.reset();
  phase.undo_given_commands();
  const std::vector<std::shared_ptr<unit_t>> units = free_party_units(phase);
  if (units.empty()) return false;
  // The empty check above also protects the modulo. With three free units a draw of 7 picks index
  // 1.
  const std::shared_ptr<unit_t>& runner = units[g_Random.Next() % units.size()];
  if (!phase.begin_command(runner, false)) return false;
  phase.under_edit->verb = 7;
  phase.under_edit->action = action_from_row(*escape);
  phase.under_edit->target = grid_t{runner->cell_box.x0, runner->cell_box.y0};
  phase.under_edit->area = escape->area;
  phase.commit_command(false);
  if (const skill_row_t* follow = get_skill_row(0x6200003)) {
    // The list is taken again after the runner's commit, so that has_command can rule the runner
    // out.
    for (const std::shared_ptr<unit_t>& unit : free_party_units(phase)) {
      phase.under_edit.reset();
      phase.subject_cell.reset();
      if (!phase.begin_command(unit, false)) continue;
      phase.under_edit->action = action_from_row(*follow);
      if (follow->id == 0) continue;
      phase.under_edit->target = {unit->cell_box.x0, unit->cell_box.y0};
      phase.under_edit->area = follow->area;
      phase.commit_command(false);
    }
  }
  return true;
}

}  // namespace velmora::battle
