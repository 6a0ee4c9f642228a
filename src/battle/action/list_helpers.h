// The small list operations the resolution and the presentation of actions share: queries
// over the battle's unit list (each walk holds the list's iteration guard), filters and
// orderings of unit lists with their exact tests, condition id filters, the shuffle on the
// shared generator with the order of reinforcement cells, and point and text helpers.
// Living means HP of at least 1; a party unit is one of group 1, an enemy any other.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "battle/action/action.h"
#include "battle/battle_helpers.h"
#include "battle/grid/grid_types.h"
#include "core/random.h"
#include "platform/gpu/d3dx_math.h"

namespace velmora::battle {

class grid_manager_t;
class log_drawer_t;
class unit_manager_t;

using unit_refs_t = std::vector<std::shared_ptr<unit_t>>;
using weak_unit_refs_t = std::vector<std::weak_ptr<unit_t>>;

// ---- queries over the battle's unit list ----
unit_refs_t living_party_units(unit_manager_t& units);
unit_refs_t living_enemies_in_area(unit_manager_t& units, const area_t& area);
std::shared_ptr<unit_t> first_enemy_in_area(unit_manager_t& units, const unit_t* excluded, const area_t& area);
std::shared_ptr<unit_t> first_unit_in_area(unit_manager_t& units, const unit_t* excluded, const area_t& area);
// Lowers `value` to the first column of every living enemy's box; unchanged when none lives.
void first_enemy_column(unit_manager_t& units, std::int32_t& value);
// Every party unit's world position on the grid (its display box, centre offset removed).
void record_party_positions(unit_manager_t& units, const grid_manager_t& grid, action_t::party_positions_t& out);
void collect_living_party(unit_manager_t& units, weak_unit_refs_t& out);
void collect_party(unit_manager_t& units, weak_unit_refs_t& out);
// Each living party unit's position 0.5 s ahead into the record's points, its first cell
// into the record's cells.
void party_points_and_cells(unit_manager_t& units, target_info_t& record);
// The first unit, living or fallen, whose display box holds the cell.
std::shared_ptr<unit_t> unit_at_display_cell(unit_manager_t& units, grid_t cell);
// Every unit's condition mask from its conditions; the units of the side (1 the party, any
// other value every unit not of the party) lose their whole flag word, guard flag and all.
void snapshot_conditions(unit_manager_t& units, int side);
void for_each_party_unit(unit_manager_t& units, const std::function<void(unit_t&)>& callback);
void for_each_unit(unit_manager_t& units, const std::function<void(unit_t&)>& callback);

// ---- filters, keeping the order of what stays ----
void remove_units_if(unit_refs_t& list, const std::function<bool(const unit_t&)>& predicate);
void remove_living(unit_refs_t& list);
void remove_fallen(unit_refs_t& list);
void keep_only_unit(unit_refs_t& list, const unit_t* unit);
void remove_unit(unit_refs_t& list, const unit_t* unit);

// ---- orderings, searches and predicates ----
// The unit with the smallest cell (first column, then first row); the earlier one on a tie;
// the end of an empty list.
unit_refs_t::const_iterator first_by_cell(const unit_refs_t& list);
// Sorts farthest first from the reference cell; distances in single precision.
struct farther_from_cell {
  grid_t reference;
  static float distance(const unit_t& unit, grid_t reference);
  bool operator()(const std::shared_ptr<unit_t>& a, const std::shared_ptr<unit_t>& b) const;
};
// c − n ≤ the box's first column < c.
struct column_window {
  std::int32_t column, count;
  bool operator()(const box_t& box) const { return column - count <= box.x0 && box.x0 < column; }
};
// The box's first column < c.
struct column_before {
  std::int32_t column;
  bool operator()(const box_t& box) const { return box.x0 < column; }
};

// ---- condition id filters ----
void drop_bad_condition_ids(std::vector<std::int32_t>& ids);   // 1 to 15
void drop_good_condition_ids(std::vector<std::int32_t>& ids);  // 17 to 29

// ---- points and text ----
void lift_points(const std::vector<D3DXVECTOR3>& points, std::vector<D3DXVECTOR3>& out);

// What the presentation keeps of a cell it shows: whether the cell's offset applies and the
// unit standing there.
struct cell_record_t {
  bool offset = false;
  std::weak_ptr<unit_t> unit;
};
using cell_records_t = std::map<grid_t, cell_record_t>;
// One point per cell, in order, appended to the record's points: a named unit's recorded
// party position (shifted by the cell offset when its flag is set), else the cell's own
// world position.
void target_points(const cell_list_t& cells, const cell_records_t& records,
                   const action_t::party_positions_t* party_positions, const grid_manager_t& grid,
                   target_info_t& record);
// Battle text `number` of group 0 as the format of a log line with three values.
void log_text3(log_drawer_t& log, std::int32_t number, std::int32_t a, std::int32_t b, std::int32_t c);

// Shuffles a range of two-word entries in place with the shared generator: for i = 2 .. n a
// word r is drawn until floor(r / i) < floor(0xFFFFFFFF / i) or 0xFFFFFFFF mod i = i − 1,
// and the entry at i − 1 changes place with the one at r mod i.
template <class It>
void shuffle_entries(It first, It last, Xorshift128& generator = g_Random) {
  const auto n = static_cast<std::uint32_t>(std::distance(first, last));
  for (std::uint32_t i = 2; i <= n; ++i) {
    std::uint32_t r = generator.Next();
    while (!(r / i < 0xFFFFFFFFu / i || 0xFFFFFFFFu % i == i - 1)) r = generator.Next();
    using std::swap;
    swap(*(first + (i - 1)), *(first + (r % i)));
  }
}

// The order in which called-in units take the cells a knock-back vacated (columns from
// `column_before` up to, not including, `column_now`; rows of the enemy extent): one cell of
// every row first, each at random within its row and the rows in random order, then the
// others in random order.
cell_list_t reinforcement_cell_order(std::int32_t column_before, std::int32_t column_now, const box_t& extent,
                                     Xorshift128& generator = g_Random);

}  // namespace velmora::battle
