/*
 * Selects, filters and orders units for the steps of an action, and prepares the points and cells
 * they use. Searches over the unit manager go through walk_units, where a visitor returns true to
 * go on and false to stop, so a first match depends on the manager's order. Functions with an
 * output list append to it without clearing it, while the remove and keep helpers edit the given
 * list in place. The last helpers build target points and the order in which cells are offered to
 * reinforcements.
 */
#include "battle/action/list_helpers.h"

#include "battle/grid/grid_manager.h"
#include "battle/log_drawer.h"
#include "battle/unit/unit.h"
#include "battle/unit/unit_manager.h"
#include "core/checked_format.h"
#include "gamedata/bt_text.h"

namespace velmora::battle {

namespace {
// The threshold is 1, not 0: a unit left with 0.5 points counts as fallen.
bool living(const unit_t& unit) { return unit.points[0] >= 1.0f; }
bool party(const unit_t& unit) { return unit.group == side_party; }

// Walks the list under its iteration guard; `visit` returns false to stop.
template <class F>
void walk_units(unit_manager_t& units, F&& visit) {
  units.walk([&](const std::shared_ptr<unit_t>& unit) { return visit(unit); });
}

// Returns null when nothing matches. Skipped units return true to keep the walk going; the first
// match returns false and ends it.
std::shared_ptr<unit_t> first_in_area(unit_manager_t& units, const unit_t* excluded, const area_t& area,
                                      bool enemies_only) {
  std::shared_ptr<unit_t> found;
  walk_units(units, [&](const std::shared_ptr<unit_t>& unit) {
    if (unit.get() == excluded || !living(*unit) || (enemies_only && party(*unit))) return true;
    if (!area.intersects(unit->cell_box)) return true;
    found = unit;
    return false;
  });
  return found;
}
}  // namespace

// The list holds shared references, so its units stay alive as long as it does, unlike the weak
// lists filled by collect_living_party.
unit_refs_t living_party_units(unit_manager_t& units) {
  unit_refs_t out;
  walk_units(units, [&](const std::shared_ptr<unit_t>& unit) {
    if (party(*unit) && living(*unit)) out.push_back(unit);
    return true;
  });
  return out;
}

// The unit's whole cell box is tested against the area, not just its first cell.
unit_refs_t living_enemies_in_area(unit_manager_t& units, const area_t& area) {
  unit_refs_t out;
  walk_units(units, [&](const std::shared_ptr<unit_t>& unit) {
    if (!party(*unit) && living(*unit) && area.intersects(unit->cell_box)) out.push_back(unit);
    return true;
  });
  return out;
}

std::shared_ptr<unit_t> first_enemy_in_area(unit_manager_t& units, const unit_t* excluded, const area_t& area) {
  return first_in_area(units, excluded, area, true);
}

std::shared_ptr<unit_t> first_unit_in_area(unit_manager_t& units, const unit_t* excluded, const area_t& area) {
  return first_in_area(units, excluded, area, false);
}

// The value is only ever lowered, so the caller must set a starting bound. From 8, living enemies
// at columns 5 and 6 give 5; without living enemies it stays 8.
void first_enemy_column(unit_manager_t& units, std::int32_t& value) {
  walk_units(units, [&](const std::shared_ptr<unit_t>& unit) {
    if (!party(*unit) && living(*unit)) value = std::min(value, unit->cell_box.x0);
    return true;
  });
}

// Fallen members are recorded too. The position comes from the display box, not the cell box, and
// an existing entry for the unit is overwritten.
void record_party_positions(unit_manager_t& units, const grid_manager_t& grid, action_t::party_positions_t& out) {
  walk_units(units, [&](const std::shared_ptr<unit_t>& unit) {
    if (!party(*unit)) return true;
    out[unit] = grid.box_to_world({unit->display_box.x0, unit->display_box.y0}, unit->center_offset, false);
    return true;
  });
}

// Weak references don't keep a unit alive, so users of the list must lock each entry and check it.
void collect_living_party(unit_manager_t& units, weak_unit_refs_t& out) {
  walk_units(units, [&](const std::shared_ptr<unit_t>& unit) {
    if (party(*unit) && living(*unit)) out.push_back(unit);
    return true;
  });
}

// Unlike collect_living_party, this keeps fallen members.
void collect_party(unit_manager_t& units, weak_unit_refs_t& out) {
  walk_units(units, [&](const std::shared_ptr<unit_t>& unit) {
    if (party(*unit)) out.push_back(unit);
    return true;
  });
}

// Point and cell are pushed together, so entries added here line up by index.
// action_t::restrict_area relies on that pairing when it drops cells.
void party_points_and_cells(unit_manager_t& units, target_info_t& record) {
  walk_units(units, [&](const std::shared_ptr<unit_t>& unit) {
    if (!party(*unit) || !living(*unit)) return true;
    record.points.push_back(unit->predict_position(0.5));
    record.cells.push_back({unit->cell_box.x0, unit->cell_box.y0});
    return true;
  });
}

// Matches the display box, which is held apart from the cell box used by the area searches. Null
// means no unit covers the cell.
std::shared_ptr<unit_t> unit_at_display_cell(unit_manager_t& units, grid_t cell) {
  std::shared_ptr<unit_t> found;
  walk_units(units, [&](const std::shared_ptr<unit_t>& unit) {
    if (!unit->display_box.contains(cell)) return true;
    found = unit;
    return false;
  });
  return found;
}

// The condition mask is refreshed on every unit, but flags are cleared on the chosen side only;
// any value other than side_party means the non-party units. Clearing also drops bit 0, which
// halves damage in compute_damage.
void snapshot_conditions(unit_manager_t& units, int side) {
  walk_units(units, [&](const std::shared_ptr<unit_t>& unit) {
    unit->conditions.recompute_mask();
    if (side == side_party ? party(*unit) : !party(*unit)) unit->flags = 0;
    return true;
  });
}

// The callback can't end the walk, and it receives fallen members as well.
void for_each_party_unit(unit_manager_t& units, const std::function<void(unit_t&)>& callback) {
  walk_units(units, [&](const std::shared_ptr<unit_t>& unit) {
    if (party(*unit)) callback(*unit);
    return true;
  });
}

void for_each_unit(unit_manager_t& units, const std::function<void(unit_t&)>& callback) {
  walk_units(units, [&](const std::shared_ptr<unit_t>& unit) {
    callback(*unit);
    return true;
  });
}

// Null entries are dropped without calling the predicate, so it may rely on a valid unit. The
// remaining entries keep their order.
void remove_units_if(unit_refs_t& list, const std::function<bool(const unit_t&)>& predicate) {
  list.erase(std::remove_if(list.begin(), list.end(),
                            [&](const std::shared_ptr<unit_t>& unit) { return !unit || predicate(*unit); }),
             list.end());
}

void remove_living(unit_refs_t& list) { remove_units_if(list, living); }

void remove_fallen(unit_refs_t& list) {
  remove_units_if(list, [](const unit_t& unit) { return !living(unit); });
}

// Compares pointers without reading the units, so null entries are harmless. Passing null would
// keep only the null entries.
void keep_only_unit(unit_refs_t& list, const unit_t* unit) {
  list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& entry) { return entry.get() != unit; }),
             list.end());
}

void remove_unit(unit_refs_t& list, const unit_t* unit) {
  list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& entry) { return entry.get() == unit; }),
             list.end());
}

// Picks the lowest column, then the lowest row: of (3, 2), (2, 5) and (2, 1) it returns (2, 1). On
// a full tie the earlier entry wins. An empty or all-null list gives end(), which must be checked
// before use.
unit_refs_t::const_iterator first_by_cell(const unit_refs_t& list) {
  auto best = list.end();
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (!*it) continue;
    if (best == list.end()) {
      best = it;
      continue;
    }
    const box_t &a = (*it)->cell_box, &b = (*best)->cell_box;
    if (a.x0 < b.x0 || (a.x0 == b.x0 && a.y0 < b.y0)) best = it;
  }
  return best;
}

// Straight-line distance from the first cell of the unit's box: 3 columns and 4 rows away is 5.
float farther_from_cell::distance(const unit_t& unit, grid_t reference) {
  const float dx = static_cast<float>(unit.cell_box.x0 - reference.x);
  const float dy = static_cast<float>(unit.cell_box.y0 - reference.y);
  return std::sqrt(dx * dx + dy * dy);
}

// Sorting with this puts the farthest unit first. The strict comparison is what std::sort requires
// for equal distances, and neither entry may be null.
bool farther_from_cell::operator()(const std::shared_ptr<unit_t>& a, const std::shared_ptr<unit_t>& b) const {
  return distance(*a, reference) > distance(*b, reference);
}

// Id 16 lies in neither this range nor that of drop_good_condition_ids, so it survives both, as do
// ids from 30 up.
void drop_bad_condition_ids(std::vector<std::int32_t>& ids) {
  ids.erase(std::remove_if(ids.begin(), ids.end(), [](std::int32_t id) { return id >= 1 && id <= 15; }), ids.end());
}

void drop_good_condition_ids(std::vector<std::int32_t>& ids) {
  ids.erase(std::remove_if(ids.begin(), ids.end(), [](std::int32_t id) { return id >= 17 && id <= 29; }), ids.end());
}

// The output must be a different vector from the input, since appending to the one being looped
// over would invalidate the loop.
void lift_points(const std::vector<D3DXVECTOR3>& points, std::vector<D3DXVECTOR3>& out) {
  for (const D3DXVECTOR3& p : points) out.push_back(D3DXVECTOR3(p.x, p.y + 10.0f, p.z));
}

// Adds exactly one point per cell, in cell order, so points stay aligned with the cells.
void target_points(const cell_list_t& cells, const cell_records_t& records,
                   const action_t::party_positions_t* party_positions, const grid_manager_t& grid,
                   target_info_t& record) {
  for (const grid_t& cell : cells) {
    const auto found = records.find(cell);
    // A cell without a record gets a default one, which holds no unit, so its point comes from the
    // grid alone.
    const cell_record_t entry = found != records.end() ? found->second : cell_record_t{};
    const std::shared_ptr<unit_t> unit = entry.unit.lock();
    D3DXVECTOR3 point = grid.cell_to_world(cell, entry.offset);
    if (unit && party_positions) {
      if (const auto at = party_positions->find(unit); at != party_positions->end()) {
        point = at->second;
        // The recorded position replaces the grid point along with its offset, so the offset alone
        // is added back as the difference between the two grid conversions.
        if (entry.offset) point += grid.cell_to_world(cell, true) - grid.cell_to_world(cell, false);
      }
    }
    record.points.push_back(point);
  }
}

void log_text3(log_drawer_t& log, std::int32_t number, std::int32_t a, std::int32_t b, std::int32_t c) {
  log.push(format_checked(get_bt_text(number).c_str(), {a, b, c}, 4095));
}

// Orders the cells of columns column_before up to but not including column_now so that the first
// ones cover each row once. With columns 5 and 6 and rows 0 to 2, the first three of the six cells
// lie in three different rows. An empty column range gives an empty list.
cell_list_t reinforcement_cell_order(std::int32_t column_before, std::int32_t column_now, const box_t& extent,
                                     Xorshift128& generator) {
  cell_list_t cells;
  for (std::int32_t c = column_before; c < column_now; ++c)
    for (std::int32_t r = extent.y0; r <= extent.y1; ++r) cells.push_back({c, r});
  shuffle_entries(cells.begin(), cells.end(), generator);
  for (std::int32_t r = extent.y0; r <= extent.y1; ++r) {
    // The list is already shuffled, so the first cell found in a row is a random pick; moving it
    // to the back sets it aside.
    const auto it = std::find_if(cells.begin(), cells.end(), [&](const grid_t& cell) { return cell.y == r; });
    if (it == cells.end()) continue;
    const grid_t cell = *it;
    cells.erase(it);
    cells.push_back(cell);
  }
  // Brings the picked cells to the front, last row first.
  std::reverse(cells.begin(), cells.end());
  const std::int64_t rows = static_cast<std::int64_t>(extent.y1) - extent.y0 + 1;
  // Shuffling only the picked cells removes that row order without mixing in the others. The count
  // is capped by the list size, so an empty list is never overrun.
  if (rows > 1) {
    const auto count = static_cast<std::ptrdiff_t>(std::min<std::int64_t>(rows, static_cast<std::int64_t>(cells.size())));
    shuffle_entries(cells.begin(), cells.begin() + count, generator);
  }
  return cells;
}

}  // namespace velmora::battle
