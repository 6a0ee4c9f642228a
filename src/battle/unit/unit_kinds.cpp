#include "battle/unit/unit_kinds.h"

#include <algorithm>

#include "battle/battle_system.h"
#include "gamedata/bt_tables.h"
#include "gamedata/game_names.h"
#include "gamedata/unit_data.h"

namespace velmora::battle {

namespace {

constexpr int kConditionPoison = 10;

void take_rows(unit_t& unit, int side, const race_row_t& race, const unit_row_t& row, std::int32_t level) {
  unit.side = side;
  unit.race_id = race.id;
  unit.unit_id = row.kind;
  unit.level = level;
  unit.race_row = race;
  unit.unit_row = row;
  unit.row_flags = row.flags;
  unit.name = id_to_name(race.id);
  unit.voice_prefix = std::string(row.voice, strnlen(row.voice, sizeof row.voice));
}

}  // namespace

pc_unit_t::pc_unit_t(system_t& system, std::shared_ptr<unit_data_t> record_in, const race_row_t& race,
                     const unit_row_t& row)
    : unit_t(&system), system(system), record(std::move(record_in)) {
  take_rows(*this, 1, race, row, record->level());
  status_panel = std::make_shared<status_panel_t>();
  const max_hp_mp_t max = record->max_hp_mp();
  max_hp = max.hp;
  max_mp = max.mp;
  hp = record->hp();
  mp = record->mp();
  // Poison the member carries from outside the battle stays with it: its turns and damage.
  if (record->poison_turns() != 0 && record->poison_rate() > 0.0f) {
    condition_instance_t poison;
    poison.rate = record->poison_rate();
    poison.turns = record->poison_turns();
    conditions.add(kConditionPoison, poison);
    conditions.recompute_mask();
  }
}

void pc_unit_t::write_back() { record->set_hp_mp(hp, mp); }

std::vector<const skill_row_t*> pc_unit_t::known_skills() const {
  std::vector<const skill_row_t*> out;
  record->collect_skills(out, 3, false, true);
  return out;
}

std::vector<std::int32_t> pc_unit_t::mastered_skills() const {
  std::vector<std::int32_t> ids;
  record->collect_skill_ids(ids, 0x10000001);
  std::sort(ids.begin(), ids.end());
  return ids;
}

skill_row_t pc_unit_t::default_action_row() const {
  if (const weapon_row_t* weapon = find_weapon_row(static_cast<std::int32_t>(record->weapon()))) {
    skill_row_t row;
    make_weapon_skill(row, *weapon);
    if (row.id != 0) return row;
  }
  return unit_t::default_action_row();
}

en_unit_t::en_unit_t(system_t& system, grid_t cell, const race_row_t& race, const unit_row_t& row,
                     std::int32_t level, std::int32_t wait, bool marked)
    : unit_t(&system), system(system), wait(wait) {
  take_rows(*this, 2, race, row, level);
  this->marked = marked;
  max_hp = hp = race_stat_at_level(race, 0, level);
  max_mp = mp = race_stat_at_level(race, 1, level);
  for (int i = 0; i < 4; ++i) stats[i] = race_stat_at_level(race, 2 + i, level);
  activity = race.activity;
  set_cell(cell, system.raw_grid);
}

bool en_unit_t::is_engaged() const {
  if (activity < 1) return false;
  if (conditions.has(26)) return true;
  const grid_manager_t* grid = system.raw_grid;
  return grid && box.x0 < grid->extent[side_enemy].x0 + grid->far_depth;
}

}  // namespace velmora::battle
