// Rounding with halves to the even neighbour, interpolation, the polar point against the
// device maths' rotations, and areas from boxes.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "battle/battle_helpers.h"
#include "gamedata/bt_rows.h"

namespace {

using namespace velmora::battle;

// One table drives both overloads: each input goes through the double version, and those that
// survive narrowing also go through the float version. A half goes to the even neighbour on either
// side of zero, so 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2.
TEST(BattleRounding, HalvesGoToTheEvenNeighbour) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    double in;
    std::int32_t out;
  } cases[] = {{2.5, 2},  {3.5, 4},   {-2.5, -2}, {0.5, 0},   {1.5, 2},       {-0.5, 0},      {-1.5, -2},
               {2.4999, 2}, {2.5001, 3}, {-3.5, -4}, {7.0, 7}, {2147483647.0, INT_MAX}, {-2147483648.0, INT_MIN},
               // Beyond the 32-bit range and NaN give INT_MIN, which no cell uses.
               {2147483648.0, INT_MIN}, {1e20, INT_MIN}, {nan, INT_MIN}};
  for (const auto& c : cases) {
    EXPECT_EQ(round_half_even(c.in), c.out) << c.in;
    // Large inputs skip the float overload because narrowing can change the answer: 2147483647.0
    // becomes 2147483648.0f, which is out of range and would give INT_MIN instead of INT_MAX. NaN
    // needs its own test since it fails every less-than comparison.
    if (std::fabs(c.in) < 1e6 || std::isnan(c.in)) {
      EXPECT_EQ(round_half_even(static_cast<float>(c.in)), c.out) << c.in << " (float)";
    }
  }
  EXPECT_EQ(round_half_even(3e9f), INT_MIN);
  EXPECT_EQ(round_point_half_even(0.5f, 1.5f), (grid_t{0, 2}));
  EXPECT_EQ(round_point_half_even(-0.5f, -1.5f), (grid_t{0, -2}));
  EXPECT_EQ(round_point_half_even(10.49f, -10.51f), (grid_t{10, -11}));
}

TEST(BattleRounding, LerpAndItsInverse) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Equal ends must return that end exactly for every t here; a plain 4 + 0 * t would turn NaN
  // into the result.
  for (double t : {0.0, 0.5, -3.0, 1e300, nan}) EXPECT_EQ(lerp(4.0, 4.0, t), 4.0) << t;
  EXPECT_DOUBLE_EQ(lerp(2.0, 6.0, 0.25), 3.0);
  // Neither direction clamps: 2 + 4 * 1.5 is 8, and (8 - 2) / 4 gives 1.5 back.
  EXPECT_DOUBLE_EQ(lerp(2.0, 6.0, 1.5), 8.0);
  EXPECT_DOUBLE_EQ(inverse_lerp(3.0, 2.0, 6.0), 0.25);
  EXPECT_DOUBLE_EQ(inverse_lerp(8.0, 2.0, 6.0), 1.5);
}

TEST(BattleVectors, PolarPointMatchesPitchThenYawRotations) {
  EXPECT_EQ(velmora::polar_to_vector(1.0f, 0.5f, 0.0f), D3DXVECTOR3(0, 0, 0));
  EXPECT_EQ(velmora::polar_to_vector(0.0f, 0.0f, 7.0f), D3DXVECTOR3(0, 0, 7));
  for (float yaw : {0.0f, 0.7f, -2.0f, 3.1f})
    for (float pitch : {0.0f, 0.3f, -1.2f}) {
      D3DXMATRIX rx, ry, m;
      D3DXMatrixRotationX(&rx, pitch);
      D3DXMatrixRotationY(&ry, yaw);
      // D3DX multiplies row vectors from the left, so rx before ry pitches the point first and
      // then yaws it; swapping them would change the expected point whenever both angles are
      // non-zero.
      D3DXMatrixMultiply(&m, &rx, &ry);
      const D3DXVECTOR3 start(0, 0, 5.0f);
      D3DXVECTOR3 expected;
      D3DXVec3TransformCoord(&expected, &start, &m);
      const D3DXVECTOR3 got = velmora::polar_to_vector(yaw, pitch, 5.0f);
      EXPECT_NEAR(got.x, expected.x, 1e-5f) << yaw << ", " << pitch;
      EXPECT_NEAR(got.y, expected.y, 1e-5f) << yaw << ", " << pitch;
      EXPECT_NEAR(got.z, expected.z, 1e-5f) << yaw << ", " << pitch;
    }
  EXPECT_FLOAT_EQ(velmora::length_2d(3.0f, -4.0f), 5.0f);
  EXPECT_FLOAT_EQ(velmora::angle_2d(0.0f, 2.0f), static_cast<float>(M_PI / 2));
}

TEST(BattleCells, BoxAreasAndTheFarCellOfAUnit) {
  // Both corners are inclusive and the cells come row by row, x running fastest; the comparison
  // depends on that order.
  EXPECT_EQ(area_t(box_t{2, 1, 3, 2}).cells, (cell_list_t{{2, 1}, {3, 1}, {2, 2}, {3, 2}}));
  EXPECT_EQ(area_t(box_t{-1, 4, -1, 4}).cells, (cell_list_t{{-1, 4}}));
  // The left edge 3 lies past the right edge 2, so the box holds no cells.
  EXPECT_TRUE(area_t(box_t{3, 0, 2, 0}).cells.empty());
  velmora::unit_row_t row{};
  row.size = 2;
  EXPECT_EQ(unit_info_last_cell(row), 1);
}

}  // namespace
