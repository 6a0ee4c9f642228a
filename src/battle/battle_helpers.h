// Small routines of the battle core: rounding with halves to the even neighbour, linear
// interpolation, 2D vector helpers, the point at a yaw, pitch and distance, the far cell
// of a unit row, an area made of a box, and the pair writer of the battle's warnings.
#pragma once

#include <cstdint>
#include <ostream>
#include <utility>

#include "battle/grid/grid_types.h"
#include "platform/gpu/d3dx_math.h"

namespace velmora {

// (0, 0, d) rotated by the pitch (about X), then by the yaw (about Y); radians.
D3DXVECTOR3 polar_to_vector(float yaw, float pitch, float distance);
float length_2d(float x, float y);
float angle_2d(float x, float y);

// "(first,second)", as the battle's warnings print cells.
std::ostream& operator<<(std::ostream& out, const std::pair<int, int>& pair);

}  // namespace velmora

namespace velmora {
struct unit_row_t;
}

namespace velmora::battle {

// Nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
std::int32_t round_half_even(double v);
std::int32_t round_half_even(float v);
t_grid_t<int> round_point_half_even(float x, float y);

double inverse_lerp(double v, double a, double b);
// a when a equals b, whatever t is.
double lerp(double a, double b, double t);

// The offset of a unit's far cell: its row's cell extent minus 1.
int unit_info_last_cell(const velmora::unit_row_t& row);

// An area holding every cell of an inclusive box.
struct area_t {
  area_t() = default;
  explicit area_t(const box_t& box);
  // Whether a cell of the area lies in the box.
  bool intersects(const box_t& box) const;
  cell_list_t cells;
};

}  // namespace velmora::battle
