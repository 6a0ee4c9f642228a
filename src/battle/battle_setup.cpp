// The battle's set-up: a normal battle from its group file, a map test from a field-map
// name. Every failure is logged; the port then terminates the half-built battle.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <sstream>
#include <utility>

#include <lua.hpp>

#include "battle/battle_helpers.h"
#include "battle/battle_log.h"
#include "battle/battle_system.h"
#include "battle/debug_command.h"
#include "battle/group_file.h"
#include "battle/initialize.h"
#include "battle/phase/root_phase.h"
#include "battle/placement.h"
#include "battle/result/battle_hook.h"
#include "core/files/file_access.h"
#include "core/files/resource_path.h"
#include "core/value/binary_value_parse.h"
#include "gamedata/bt_tables.h"
#include "graphics/bounding_sphere.h"
#include "gamedata/unit_data.h"
#include "gamedata/user_data_store.h"
#include "script/lua_call.h"
#include "script/script_stack.h"
#include "script/script_system.h"

namespace velmora::battle {

namespace {

using roster_t = std::map<std::int32_t, std::pair<unit_descriptor_t, unit_row_t>>;

// Held at file scope so that the pushed cursor outlives setup_maptest; the next map test replaces
// it.
std::shared_ptr<CSRTYPE> g_maptestCursor;

std::string unit_text(const unit_descriptor_t& d) {
  return " Unit(" + std::to_string(d.number) + ", " + std::to_string(d.record.kind) + ", " +
         std::to_string(d.record.level) + ", " + std::to_string(d.record.wait) + ")";
}

// The roster is keyed by the unit's number. An unknown kind is left out with a warning, and of two
// entries with one number the first stays, since emplace does not overwrite. The map also gives
// place_random a list in number order before it shuffles.
roster_t build_roster(const group_file_t& file, std::int32_t group) {
  roster_t roster;
  for (const unit_descriptor_t& d : file.units) {
    const unit_row_t* row = find_btUnit(d.record.kind);
    if (!row) {
      log_warning(kMainSource, __LINE__, "There is no unit info.! Race:" + std::to_string(d.record.kind));
      continue;
    }
    if (!roster.emplace(d.number, std::make_pair(d, *row)).second)
      log_warning(kMainSource, __LINE__, "Unit No overlap! Grp:" + std::to_string(group) + unit_text(d));
  }
  return roster;
}

// The script's say on an off-guard start; false without a script state, a hook or an answer.
bool off_guard_hook(std::int32_t group, std::int32_t party_level, std::int32_t enemy_level, std::int32_t party_count,
                    std::int32_t enemy_count) {
  lua_State* L = hook_state(nullptr);
  if (!L) return false;
  const lua::call_result_t result = call_btl_off_guard(L, group, party_level, enemy_level, party_count, enemy_count);
  return read_hook_answer("btl_off_guard", result, false).is_true;
}

}  // namespace

// The static casts rely on mode, which the constructor derived from the dynamic type of the same
// kind of object: init must be the one the battle was constructed with. Mode 0 fails here.
bool system_t::setup(const velmora::initialize_t& init) {
  first_frame = 1;
  if (mode == 1) return setup_normal(static_cast<const initialize_t&>(init));
  if (mode == 2) return setup_maptest(static_cast<const maptest_initialize_t&>(init));
  return false;
}

// A map test gets the scene, the debug command and a cursor, but no enemies, party units or
// phases. Nothing but the scene has been touched when the map fails to load.
bool system_t::setup_maptest(const maptest_initialize_t& init) {
  const std::string name = init.map.c_str();
  if (!scene.load(name)) {
    log_error(kMainSource, __LINE__, "Field map could not be loaded! " + name);
    return false;
  }
  make_debug_command(true);
  g_maptestCursor = push_cursor(1);
  return true;
}

// The command is shared by two lists, the one that advances it and the battle's owned objects,
// which the destructor clears.
void system_t::make_debug_command(bool escape_flag) {
  auto command = std::make_shared<debug_command_t>(*this, escape_flag);
  advancables.add(command);
  owned.add(command);
}

// The order matters: the file is read and the scene loaded first, then the grid is laid out, the
// enemies placed, the start mode chosen, the party placed, the camera set, and the phases started
// last. Each step reads what the earlier ones left, and each return of false comes before the grid
// is laid out.
bool system_t::setup_normal(const initialize_t& init) {
  group = init.group;
  const std::string grp = std::to_string(group);
  const std::string name = group_file_name(group);
  // An empty file name leaves the path empty, which skips the read and ends in the same error as a
  // file that cannot be loaded.
  const std::string path = name.empty() ? std::string() : std::string(GetResourcePath(10, name.c_str()));
  DWORD size = 0;
  LocalMemoryHolder buffer(path.empty() ? nullptr : LoadWholeFile(path.c_str(), &size));
  if (!buffer) {
    log_error(kMainSource, __LINE__, "Group file cannot be loaded! Grp:" + grp + (path.empty() ? "" : " " + path));
    return false;
  }
  binary_value::document_t document;
  // A cut or damaged file is refused whole: read as far as it goes it would be a shorter,
  // different battle.
  const char* damage =
      binary_value::parse_whole(document, static_cast<const std::uint8_t*>(buffer.get()), size, false);
  const binary_value::array_t* root = document.as_array();
  if (damage || !root) {
    log_error(kMainSource, __LINE__,
              "Cannot deserialize the Group! Grp:" + grp + " " + path + ": " + (damage ? damage : "the root is no array"));
    return false;
  }
  // These values hold while the entries are read; wait and absolute_levels are then replaced by
  // the file's. level_base comes from the caller, and make_enemy needs all three.
  wait = 1;
  absolute_levels = false;
  level_base = init.level_base;

  group_file_t file;
  // The callback loads the map in the middle of reading, so the scene may already be loaded when a
  // later entry makes the whole read fail.
  const bool read = read_group_entries(*root, group, file, [&](const std::string& map) {
    if (scene.load(map)) return true;
    log_error(kMainSource, __LINE__, "Field map could not be loaded! Grp:" + grp + " " + map);
    return false;
  });
  if (!read) return false;
  wait = file.wait;
  escape_allowed = file.escape_allowed;
  extra_drops = file.extra_drops;
  intro_camera_on = file.intro_camera;
  absolute_levels = file.absolute_levels;
  reinforcement_lists = file.reinforcement_lists;
  reinforcement_entries = file.reinforcement_entries;

  // The grid must be laid out before any unit is placed, because the placement and the column sums
  // below read its extents and depths.
  auto arrows = raw_grid->setup({file.columns, file.rows}, file.near_depth, file.far_depth);
  scene.drawables().add(arrows.first);
  scene.drawables().add(arrows.second);

  if (file.map_type == 6)
    place_random(file);
  else
    place_fixed(file, build_roster(file, group));

  // The party record keeps the largest number of enemy rows met so far, so a smaller battle leaves
  // it alone.
  if (party) party->records().max_enemy_rows = std::max(party->records().max_enemy_rows, file.rows);

  // The enemy side spans at least near_depth columns and grows to the rightmost unit. With a first
  // column of 10001 and a depth of 3 the last is 10003; a unit whose box ends at 10005 moves it to
  // 10005.
  const int first_column = raw_grid->extent[side_enemy].x0;
  int last_column = first_column + raw_grid->near_depth - 1;
  raw_units->walk([&](const std::shared_ptr<unit_t>& unit) {
    last_column = std::max(last_column, unit->cell_box.x1);
    return true;
  });
  raw_grid->extend_columns(last_column);

  // Start mode: the group's entry, else the script's hook.
  start_mode = file.start_mode;
  // A group entry of 0 leaves the choice open: the mode becomes 1, or 3 when the hook answers
  // true. The party's levels are read from its record because its units are not made until later.
  // The hook is not asked when either side is empty, as there is no mean level then.
  if (start_mode == 0) {
    start_mode = 1;
    std::int32_t party_count = 0, party_sum = 0;
    if (party)
      party->for_each_existing_unit([&](unit_data_t& unit) {
        ++party_count;
        party_sum += unit.level();
      });
    std::int32_t enemy_count = 0, enemy_sum = 0;
    raw_units->walk([&](const std::shared_ptr<unit_t>& unit) {
      ++enemy_count;
      enemy_sum += unit->level;
      return true;
    });
    if (party_count != 0 && enemy_count != 0 &&
        off_guard_hook(group, round_ratio(party_count, party_sum), round_ratio(enemy_count, enemy_sum), party_count,
                       enemy_count))
      start_mode = 3;
  }

  // The front enemies give up activity while they are engaged and have more than one.
  const box_t enemy_extent = raw_grid->extent[side_enemy];
  // The search goes column by column from the party's side and stops at the first column that
  // holds a unit whose group is not 1. Units further back keep their activity.
  for (int column = enemy_extent.x0; column <= enemy_extent.x1; ++column) {
    std::vector<std::shared_ptr<unit_t>> front;
    raw_units->walk([&](const std::shared_ptr<unit_t>& unit) {
      if (unit->group != 1 && unit->cell_box.x0 <= column) front.push_back(unit);
      return true;
    });
    if (front.empty()) continue;
    // Each pass asks every engaged front unit with more than one activity to give one up, and the
    // loop ends after a pass in which none did.
    for (bool changed = true; changed;) {
      changed = false;
      for (const auto& unit : front)
        if (unit->is_engaged() && unit->activity > 1 && unit->consume_activity()) changed = true;
    }
    break;
  }

  // The party's units.
  party_reach = 1;
  // The two limits start reversed, so the first party unit made sets both of them.
  int first_row = INT32_MAX, last_row = INT32_MIN;
  std::vector<D3DXVECTOR3> positions;
  if (party) {
    // The walk hands out plain references, while make_pc_unit needs shared ownership, so each
    // member is looked up again by its id. One that is not found is skipped.
    std::vector<std::shared_ptr<unit_data_t>> members;
    party->for_each_existing_unit([&](unit_data_t& unit) {
      if (auto record = party->find_player(unit.id())) members.push_back(record);
    });
    for (const auto& record : members) {
      auto unit = make_pc_unit(record);
      if (!unit) continue;
      first_row = std::min(first_row, unit->cell_box.y0);
      last_row = std::max(last_row, unit->cell_box.y1);
      positions.push_back(unit->position);
    }
  }
  float radius = 0;
  // The sphere around the party's positions gives fit_view the room the party takes up beside its
  // rows. The units are repositioned only when fit_view returns true.
  if (ComputeBoundingSphere(positions.data(), positions.size(), nullptr, &radius) &&
      raw_grid->fit_view(first_row, last_row, radius))
    raw_units->reposition_pc_units(raw_grid);
  raw_grid->extend_columns(raw_grid->extent[side_enemy].x0 + raw_grid->near_depth - 1);

  make_debug_command(false);

  const camera_setting_t first_camera =
      intro_camera_on ? enemy_side_camera() : raw_grid->adjust_camera(default_camera(), true);
  move_camera_a(nullptr, first_camera, std::numeric_limits<float>::max());

  // Set before the phases start, so that the first settle_rewards of this battle passes the
  // pending flag on as true.
  results_pending = true;
  start_phases(*this, start_mode);

  // The overlay line shows the phase and its side, then the cell under the mouse, such as
  // "name(pc) pt(10001,2)". An x of 0 stands for no cell: party columns run down from -1 and enemy
  // columns up from 10001, so no unit is placed at 0.
  add_watch([this](basic_string_t<char>& line) {
    std::string text;
    if (std::shared_ptr<root_phase_t> phase = current_phase())
      text = std::string(phase->name ? phase->name : "") + "(" + (phase->side == 1 ? "pc" : "en") + ")";
    const mouse_snapshot_t mouse = read_mouse();
    if (mouse.inside) {
      const grid_t cell = raw_grid->cell_at_screen(D3DXVECTOR2(mouse.x, mouse.y), raw_units);
      if (cell.x != 0) text += " pt(" + std::to_string(cell.x) + "," + std::to_string(cell.y) + ")";
    }
    line = basic_string_t<char>(text.c_str());
  });

  // The battle is counted only once the set-up has succeeded. setup_done then lets pre_update ask
  // for the pictures.
  if (party) ++party->records().battle;
  setup_done = true;
  return true;
}

// Columns in the file count from 0 and become 10001 and up. A number missing from the roster, also
// one build_roster left out, is skipped with a warning, while a number placed twice makes two
// separate units.
void system_t::place_fixed(const group_file_t& file, const roster_t& roster) {
  for (const placement_t& p : file.placements) {
    auto it = roster.find(p.number);
    if (it == roster.end()) {
      std::ostringstream text;
      text << "There is undefined unit no! Grp:" << group << " (" << p.number << " "
           << std::make_pair(static_cast<int>(p.column), static_cast<int>(p.row)) << ")";
      log_warning(kMainSource, __LINE__, text.str());
      continue;
    }
    make_enemy({p.column + 10001, p.row}, it->second.first.record, it->second.second);
  }
}

// The list points into the roster, so the roster must live until the last enemy is made. The sizes
// are gathered after the shuffle because one index, p.unit, is used for both lists. A size below 1
// counts as 1.
void system_t::place_random(const group_file_t& file) {
  const roster_t roster = build_roster(file, group);
  std::vector<const std::pair<unit_descriptor_t, unit_row_t>*> list;
  for (const auto& [number, entry] : roster) list.push_back(&entry);
  shuffle_with(list, setup_random());
  std::vector<int> sizes;
  for (const auto* entry : list) sizes.push_back(std::max(entry->second.size, 1));
  const auto placed = place_at_random(sizes, file.columns, file.rows, setup_random());
  // All columns are opened before the first enemy is made. A unit of size 3 at offset 2 ends in
  // column 10001 + 2 + 3 - 1 = 10005.
  for (const auto& p : placed) raw_grid->extend_columns(10001 + p.offset.x + sizes[p.unit] - 1);
  for (const auto& p : placed)
    make_enemy({10001 + p.offset.x, p.offset.y}, list[p.unit]->first.record, list[p.unit]->second);
}

// Returns null, with the level sums untouched, when the kind has no race row; callers must expect
// that.
std::shared_ptr<unit_t> system_t::make_enemy(grid_t cell, const unit_record_t& record, const unit_row_t& row) {
  const race_row_t* race = find_race_row(record.kind);
  if (!race) {
    log_warning(kMainSource, __LINE__, "There is no race info.! Race:" + std::to_string(record.kind));
    return nullptr;
  }
  // INT32_MIN marks a value the record does not give. The wait then falls back to the group's. A
  // relative level is added to level_base: with a base of 10, -2 gives 8 and a missing level gives
  // 10. An absolute level is used as it stands, and a missing one is 1.
  const std::int32_t enemy_wait = record.wait == INT32_MIN ? wait : record.wait;
  const std::int32_t level = absolute_levels ? (record.level == INT32_MIN ? 1 : record.level)
                                             : (record.level == INT32_MIN ? 0 : record.level) + level_base;
  auto unit = make_en_unit(this, this, cell, *race, row, level, enemy_wait, (record.flags & 1) ? 1 : 0);
  apply_fade(unit);
  if (unit->extra_flag) marked_only = true;
  enemy_level_sum += level;
  ++enemy_level_count;
  return unit;
}

// Each failure returns null before the party count is raised, so the next member takes the place
// and no gap is left in the formation.
std::shared_ptr<unit_t> system_t::make_pc_unit(const std::shared_ptr<unit_data_t>& record) {
  if (!record) {
    log_error(kMainSource, __LINE__, "There is no unit data.!");
    return nullptr;
  }
  const std::int32_t id = static_cast<std::int32_t>(record->id());
  const unit_row_t* row = find_btUnit(id);
  if (!row) {
    log_warning(kMainSource, __LINE__, "There is no unit info.! Race:" + std::to_string(id));
    return nullptr;
  }
  const race_row_t* race = find_race_row(id);
  if (!race) {
    log_warning(kMainSource, __LINE__, "There is no race info.! Race:" + std::to_string(id));
    return nullptr;
  }
  // The party stands in its column, six rows to a column, in the order of the record.
  const int index = party_level_count;
  // Columns run away from the enemy from -1 and rows from 0 to 5: index 0 stands at (-1, 0), index
  // 7 at (-2, 1).
  auto unit = battle::make_pc_unit(this, this, {-1 - index / 6, index % 6}, record, *row);
  apply_fade(unit);
  // party_reach keeps the largest action range or skill reach, plus one, over all members made so
  // far. The camera framing reads it, and skills excluded by either flag test do not count.
  party_reach = std::max(party_reach, unit->action_range() + 1);
  std::vector<const skill_row_t*> skills;
  record->collect_skills(skills, 3, false, false);
  for (const skill_row_t* skill : skills)
    if (skill && !(skill->flags_a & 1u) && !(skill->flags_b & 4u)) party_reach = std::max(party_reach, skill->reach + 1);
  // The count is also the next member's place index, so it may rise only after this unit has been
  // placed.
  party_level_sum += unit->level;
  ++party_level_count;
  return unit;
}

}  // namespace velmora::battle
