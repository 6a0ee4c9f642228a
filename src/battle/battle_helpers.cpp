#include "battle/battle_helpers.h"

#include <climits>
#include <cmath>

#include "gamedata/bt_rows.h"

namespace velmora {

D3DXVECTOR3 polar_to_vector(float yaw, float pitch, float distance) {
  D3DXVECTOR3 v(0.0f, 0.0f, distance);
  if (distance == 0.0f) return v;
  if (pitch != 0.0f) {  // about X, as a row vector times the rotation matrix
    const float c = std::cos(pitch), s = std::sin(pitch);
    v = D3DXVECTOR3(v.x, v.y * c - v.z * s, v.y * s + v.z * c);
  }
  if (yaw != 0.0f) {  // about Y
    const float c = std::cos(yaw), s = std::sin(yaw);
    v = D3DXVECTOR3(v.x * c + v.z * s, v.y, -v.x * s + v.z * c);
  }
  return v;
}

float length_2d(float x, float y) { return std::sqrt(x * x + y * y); }
float angle_2d(float x, float y) { return std::atan2(y, x); }

std::ostream& operator<<(std::ostream& out, const std::pair<int, int>& pair) {
  return out << "(" << pair.first << "," << pair.second << ")";
}

}  // namespace velmora

namespace velmora::battle {

namespace {

// NaN and values outside the 32-bit range give INT_MIN, as the processor's conversion does;
// the grid treats that column as no cell.
template <class F>
std::int32_t to_int32(F rounded) {
  if (!(rounded >= static_cast<F>(INT_MIN) && rounded <= static_cast<F>(INT_MAX))) return INT_MIN;
  return static_cast<std::int32_t>(rounded);
}

}  // namespace

std::int32_t round_half_even(double v) { return to_int32(std::nearbyint(v)); }
std::int32_t round_half_even(float v) { return to_int32(static_cast<double>(std::nearbyintf(v))); }

t_grid_t<int> round_point_half_even(float x, float y) { return {round_half_even(x), round_half_even(y)}; }

double inverse_lerp(double v, double a, double b) { return (v - a) / (b - a); }

double lerp(double a, double b, double t) {
  if (a == b) return a;
  return a + (b - a) * t;
}

int unit_info_last_cell(const velmora::unit_row_t& row) { return row.size - 1; }

area_t::area_t(const box_t& box) {
  for (int y = box.y0; y <= box.y1; ++y)
    for (int x = box.x0; x <= box.x1; ++x) cells.push_back({x, y});
}

bool area_t::intersects(const box_t& box) const {
  for (const grid_t& cell : cells)
    if (box.contains(cell)) return true;
  return false;
}

}  // namespace velmora::battle
