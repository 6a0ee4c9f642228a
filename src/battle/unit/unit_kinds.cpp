/*
 * Builds party and enemy units and carries a party member's state into and out of the fight. The
 * makers construct a unit and then call enter, which loads the skin, attaches the status drawer
 * and raises a one-shot flag. For a party unit that flag lets write_back copy HP, MP and poison to
 * the member; for an enemy it lets flush_result report the defeat. When the skin fails to load,
 * enter returns before raising the flag, so neither step has an effect.
 */
#include "battle/unit/unit_kinds.h"

#include <algorithm>
#include <cstring>

#include "battle/grid/grid_manager.h"
#include "battle/phase/phase_host.h"
#include "battle/phase/phase_support.h"
#include "battle/presentation/status_drawer.h"
#include "core/log.h"
#include "gamedata/bt_tables.h"
#include "graphics/articulated/articulated.h"
#include "gamedata/game_names.h"
#include "gamedata/unit_data.h"
#include "gamedata/unit_status.h"

namespace velmora::battle {

namespace {

constexpr int kConditionPoison = 10;

void take_names(unit_t& unit) {
  unit.name = id_to_name(unit.race_id);
  // strnlen bounds the read by the field's size, so a voice that fills the field without a
  // terminating zero is still copied correctly.
  unit.voice_prefix = std::string(unit.info.voice, strnlen(unit.info.voice, sizeof unit.info.voice));
}

void generic_attack(const unit_t& unit, skill_row_t& out) {
  // Bit 2 of the btUnit row's flags chooses the second generic attack.
  const std::int32_t generic = (unit.info.flags & 0x4u) ? 0x6100001 : 0x6100000;
  if (const skill_row_t* row = find_skill_row(generic)) {
    out = *row;
  } else {
    // When the table lacks the row, everything but the id is reset, so nothing the caller had in
    // out survives.
    out = skill_row_t{};
    out.id = generic;
  }
}

// Bit 0 wins over the row's own count: flags 1 with activity 3 gives 1, flags 2 with activity 3
// gives 3.
std::int32_t race_refill(const race_row_t& race) { return (race.flags & 1u) ? 1 : race.activity; }

}  // namespace

// The base is initialised before the data member, so data_in->level() is read before data_in is
// moved from. The body must use data, because data_in is empty by then. The member must not be
// null.
pc_unit_t::pc_unit_t(phase_host_t* system, core_t* battle, grid_t cell, std::shared_ptr<unit_data_t> data_in,
                     const race_row_t& race, const unit_row_t& row)
    : unit_t(battle, system, cell, race, row, data_in->level(), 1, std::uint8_t{0}), data(std::move(data_in)) {
  take_names(*this);
  status_panel = std::make_shared<status_panel_t>();
  const lapis_list_t& lapis = data->lapis();
  const max_hp_mp_t max = compute_max_hp_mp(level, data->weapon(), lapis, race);
  max_points[0] = max.hp;
  max_points[1] = max.mp;
  const std::array<float, 4> base = compute_combat_base(race, level);
  std::copy(base.begin(), base.end(), stats);
  bonuses = compute_combat_bonus(lapis, data->weapon());
  const unit_status_t status = data->get_status();
  for (int i = 0; i < 6; ++i) {
    offense[i] = static_cast<float>(status.element_offense[i]);
    defense[i] = static_cast<float>(status.element_defense[i]);
  }
  equip_effects = data->collect_bonus_map();
  // The lower bound is applied last. A member stored with 0 HP enters with 1, and 250 HP against a
  // maximum of 200 is cut to 200.
  points[0] = std::max(1.0f, std::min(data->hp(), max_points[0]));
  points[1] = std::max(0.0f, std::min(data->mp(), max_points[1]));
}

// Saves the member's state if nobody did so earlier. After an earlier write_back the flag is down
// and this call does nothing.
pc_unit_t::~pc_unit_t() { write_back(); }

void pc_unit_t::write_back() {
  if (!write_back_pending || !data) return;
  write_back_pending = false;
  // The maxima are computed anew from the member, not taken from max_points, so the stored values
  // fit its level and equipment as they are now.
  const max_hp_mp_t max = compute_max_hp_mp(data->level(), data->weapon(), data->lapis(), data->race());
  // With a maximum of 300, HP 0 is stored as 1 and HP 350 as 300. On the next line MP 0.7 becomes
  // 0.
  const float hp = points[0] >= 1.0f ? std::max(1.0f, std::min(points[0], max.hp)) : 1.0f;
  const float mp = points[1] >= 1.0f ? std::max(1.0f, std::min(points[1], max.mp)) : 0.0f;
  data->set_hp_mp(hp, mp);
  float rate = 0.0f;
  std::int32_t turns = 0;
  if (conditions.has(kConditionPoison)) {
    const std::pair<float, float> values = conditions.fold(kConditionPoison, {0.0f, 0.0f});
    turns = conditions.max_turns(kConditionPoison);
    rate = values.second;
    // Turns and rate count only together: 3 turns at rate 0 are stored as no poison at all.
    if (!(turns != 0 && rate > 0.0f)) rate = 0.0f, turns = 0;
  }
  // Runs without poison too, so that a poison cured in battle is overwritten with zeros in the
  // member.
  data->set_poison(rate, turns);
}

float pc_unit_t::equip_effect(int id) const {
  const auto it = equip_effects.find(id);
  return it == equip_effects.end() ? 0.0f : it->second;
}

void pc_unit_t::attack_skill(skill_row_t& out) const {
  if (const weapon_row_t* weapon = find_weapon_row(static_cast<std::int32_t>(data->weapon()))) {
    make_weapon_skill(out, *weapon);
    // An id still 0 means the weapon gave no skill, and the generic attack is used as if there
    // were no weapon row.
    if (out.id != 0) return;
  }
  generic_attack(*this, out);
}

std::string pc_unit_t::attack_description() const {
  if (const weapon_row_t* weapon = find_weapon_row(static_cast<std::int32_t>(data->weapon()))) {
    // A weapon is described as an item found by its id alone. The skill's text is used only when
    // there is no weapon row.
    item_row_t item{};
    item.id = weapon->head.id;
    return item_description(item).c_str();
  }
  skill_row_t row;
  attack_skill(row);
  return skill_description(row).c_str();
}

bool pc_unit_t::enter(const std::shared_ptr<unit_t>& self) {
  if (!load_skin(self)) return false;
  if (system) system->attach_status_drawer(self);
  if (data->poison_turns() != 0 && data->poison_rate() > 0.0f) {
    // The rate goes into the second value, where write_back looks for it.
    conditions.add({kConditionPoison, true, data->poison_turns(), {0.0f, data->poison_rate()}});
    conditions.recompute_mask();
    if (status_drawer) status_drawer->refresh_conditions();
  }
  // The party faces the enemies as the figure is drawn: a mirrored body is turned back.
  if (skin && skin->model && skin->model->transform.mirrorX) {
    skin->model->transform.mirrorX = false;
    skin->model->transform.matrixDirty = true;
  }
  // Until this point, destroying the unit leaves the member's HP, MP and poison untouched.
  write_back_pending = true;
  // Program runs read what the party brings into the battle.
  LogPrint("battle unit: unit %d enters with HP %.2f of %.2f, MP %.2f of %.2f%s", info.kind, points[0], max_points[0],
           points[1], max_points[1], conditions.has(kConditionPoison) ? ", poisoned" : "");
  return true;
}

std::vector<const skill_row_t*> pc_unit_t::known_skills() const {
  std::vector<const skill_row_t*> out;
  data->collect_skills(out, 3, false, true);
  return out;
}

std::vector<std::int32_t> pc_unit_t::mastered_skills() const {
  std::vector<std::int32_t> ids;
  data->collect_skill_ids(ids, 0x10000001);
  // Gives callers ascending ids whatever order the member collects them in.
  std::sort(ids.begin(), ids.end());
  return ids;
}

en_unit_t::en_unit_t(phase_host_t* system, core_t* battle, grid_t cell, const race_row_t& race,
                     const unit_row_t& row, std::int32_t level, std::int32_t activity_in, std::uint8_t extra)
    : unit_t(battle, system, cell, race, row, level, 2, extra) {
  take_names(*this);
  max_points[0] = points[0] = race_stat_at_level(race, 0, level);
  max_points[1] = points[1] = race_stat_at_level(race, 1, level);
  const std::array<float, 4> base = compute_combat_base(race, level);
  std::copy(base.begin(), base.end(), stats);
  // Stored as given: unlike in set_activity, a 0 is not replaced by the race's refill, and
  // is_engaged stays false while it lasts.
  activity = activity_in;
}

void en_unit_t::flush_result() {
  if (!record_pending) return;
  // Lowered before the report, so a call that comes back here from record_defeat finds nothing to
  // do. Without a system the defeat is dropped.
  record_pending = false;
  if (system) system->record_defeat(*this);
}

const float* en_unit_t::equip_bonuses() const {
  // Eight zeros, as many as a party unit's bonuses. Being static, the array outlives the call that
  // returns its address.
  static const float kNone[8] = {};
  return kNone;
}

void en_unit_t::attack_skill(skill_row_t& out) const {
  // A generic attack without an element of its own strikes with the race's element.
  generic_attack(*this, out);
  if (out.power == 0) out.power = race.element;  // the word the actions read as the element
}

std::string en_unit_t::attack_description() const {
  skill_row_t row;
  attack_skill(row);
  return skill_description(row).c_str();
}

bool en_unit_t::enter(const std::shared_ptr<unit_t>& self) {
  if (!load_skin(self)) return false;
  if (system) system->attach_status_drawer(self);
  record_pending = true;
  return true;
}

bool en_unit_t::is_engaged() const {
  if (activity < 1) return false;
  // Condition 26 replaces the position test but not the activity test above it.
  if (conditions.has(26)) return true;
  const grid_manager_t* grid = system ? system->grid() : nullptr;
  // With the enemy side starting at x 8 and a far_depth of 3, a box starting at x 10 is engaged
  // and one at 11 is not.
  return grid && cell_box.x0 < grid->extent[side_enemy].x0 + grid->far_depth;
}

void en_unit_t::split_from(en_unit_t& other) {
  // Half is taken from the maximum, not from the HP left: a unit at 30 of 100 is set to 50. MP is
  // passed on unchanged.
  set_points({std::max(1.0f, max_points[0] * 0.5f), points[1]});
  other.set_points({std::max(1.0f, other.max_points[0] * 0.5f), other.points[1]});
  shared_defeat = other.shared_defeat = true;
  // A unit that already has activity keeps it. Otherwise the other's count is taken, or the race's
  // refill when that is 0 too.
  if (activity < 1) activity = other.activity != 0 ? other.activity : race_refill(race);
  conditions = other.conditions;
  // The copied conditions still name the other unit as owner, so they are pointed back at this one
  // before the mask is rebuilt.
  conditions.owner = this;
  conditions.recompute_mask();
}

void en_unit_t::set_activity(std::int32_t n) { activity = n == 0 ? race_refill(race) : n; }

std::shared_ptr<pc_unit_t> make_pc_unit(phase_host_t* system, core_t* battle, grid_t cell,
                                        std::shared_ptr<unit_data_t> data, const unit_row_t& row) {
  if (!data) return nullptr;
  // Fetched before the next statement moves data into the unit and leaves the pointer empty.
  const race_row_t race = data->race();
  auto unit = std::make_shared<pc_unit_t>(system, battle, cell, std::move(data), race, row);
  // Entering needs a shared pointer to the unit, which does not exist yet inside the constructor,
  // so it is a separate step here.
  unit->enter(unit);
  return unit;
}

std::shared_ptr<en_unit_t> make_en_unit(phase_host_t* system, core_t* battle, grid_t cell, const race_row_t& race,
                                        const unit_row_t& row, std::int32_t level, std::int32_t activity,
                                        std::uint8_t extra_flag) {
  auto unit = std::make_shared<en_unit_t>(system, battle, cell, race, row, level, activity, extra_flag);
  unit->enter(unit);
  return unit;
}

}  // namespace velmora::battle
