// The battle field's fixed grid geometry (world units): cell sizes and origins of the
// two sides, and the stagger of the party's six rows.
#pragma once

namespace velmora::battle::geometry {

constexpr float party_cell_x = 6.0f, party_cell_z = 6.0f;
constexpr float enemy_cell_x = 7.5f, enemy_cell_z = 8.0f;
constexpr float party_origin_x = 8.0f, party_origin_z = 18.0f;
constexpr float enemy_origin_x = -13.0f, enemy_origin_z = -2.0f;

// Multiples of the party cell width for rows 0..5 counted from the party's first row;
// other rows have none.
constexpr float party_stagger(int d) {
  constexpr float stagger[6] = {0.5f, 1.0f, 0.0f, 0.5f, 1.0f, 0.0f};
  return d >= 0 && d < 6 ? stagger[d] : 0.0f;
}

}  // namespace velmora::battle::geometry
