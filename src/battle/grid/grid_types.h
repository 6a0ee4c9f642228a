// The cell model of the battle grid: cells {column, row} whose column's sign is the side
// (negative: party, positive: enemy, 0: no cell), inclusive boxes, cells tagged with an
// area, and the area ids. Cell lists are ordered by row, then column.
#pragma once

#include <cstdint>
#include <tuple>
#include <vector>

namespace velmora {

using AREA_ID = std::int32_t;

}  // namespace velmora

namespace velmora::battle {

template <class T>
struct t_grid_t {
  T x{};
  T y{};
  friend bool operator==(const t_grid_t& a, const t_grid_t& b) { return a.x == b.x && a.y == b.y; }
  // Row first, then column.
  friend bool operator<(const t_grid_t& a, const t_grid_t& b) { return std::tie(a.y, a.x) < std::tie(b.y, b.x); }
};

template <class T>
struct t_box_t {
  T x0{}, y0{}, x1{}, y1{};
  bool contains(const t_grid_t<T>& c) const { return x0 <= c.x && c.x <= x1 && y0 <= c.y && c.y <= y1; }
  friend bool operator==(const t_box_t& a, const t_box_t& b) {
    return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
  }
};

template <class Cell, class Area>
struct t_areal_grid_t {
  Cell cell{};
  Area area{};
};

using grid_t = t_grid_t<int>;
using box_t = t_box_t<int>;
using areal_grid_t = t_areal_grid_t<t_grid_t<int>, AREA_ID>;
using cell_list_t = std::vector<grid_t>;

// Side numbers, also the side mode of the area operations.
enum : int { side_none = 0, side_party = 1, side_enemy = 2 };

// Area ids up to this one mean the origin cell alone.
constexpr AREA_ID area_origin_only = 0x11000001;
constexpr AREA_ID area_choice = 0x11000002;  // handled by the callers
constexpr AREA_ID area_line = 0x11000003;    // the party's line rule

// One area of the area table: offsets written for the party side (positive x towards the
// enemy), sorted by row then column.
struct area_shape_t {
  std::int32_t reduction = 0;  // 0 none, 1 origin side's columns, 2 origin side's rows
  cell_list_t offsets;
};

}  // namespace velmora::battle
