// The sprite object's direction drawings: the table of modes, the hysteresis near the borders
// and the direction name patterns.
#include <gtest/gtest.h>

#include <cmath>

#include "field/sprite_direction.h"

namespace brosselt {
namespace {

// Checks three free functions that lead from a view angle to an animation name, using tables of
// cases and no fixture. SpriteDirectionFor turns a mode and an angle in degrees into a drawing
// number and a mirror flag. SnapViewAngle steadies the angle using the previous one, and
// FormatDirectionName puts the number into a name pattern. The snapping works in radians, so its
// table, written in degrees, is converted with this factor on the way in and back.
constexpr float kDegree = 0.017453292f;

TEST(SpriteDirection, TheDirectionTable) {
  struct Case {
    // Positive modes reuse drawings by mirroring angles below 180: in mode 8, 90 and 270 both give
    // 2, mirrored only at 90. Negative modes never mirror, so -8 gives 6 and 2 there. Sectors
    // include their lower border: in mode 8, 22.4 is still 4 but 22.5 is 3. Unsupported modes such
    // as 3 give 0, unmirrored.
    std::int32_t mode;
    float degrees;
    std::int32_t number;
    bool mirror;
  } cases[] = {
      {1, 10, 1, false},    {1, 200, 1, false},
      {2, 10, 1, true},     {2, 179.9f, 1, true},  {2, 180, 1, false},
      {4, 45, 3, true},     {4, 90, 1, true},      {4, 269, 1, false},  {4, 270, 3, false},
      {8, 0, 4, false},     {8, 22.4f, 4, false},  {8, 22.5f, 3, true}, {8, 90, 2, true},
      {8, 135, 1, true},    {8, 180, 0, false},    {8, 225, 1, false},  {8, 270, 2, false},
      {8, 315, 3, false},   {8, 340, 4, false},    {8, 359.9f, 4, false},
      {-1, 90, 0, false},
      {-2, 90, 1, false},   {-2, 180, 7, false},   {-2, 359, 7, false},
      {-4, 10, 5, false},   {-4, 100, 7, false},   {-4, 190, 1, false}, {-4, 280, 3, false},
      {-8, 0, 4, false},    {-8, 45, 5, false},    {-8, 90, 6, false},  {-8, 135, 7, false},
      {-8, 180, 0, false},  {-8, 225, 1, false},   {-8, 270, 2, false}, {-8, 315, 3, false},
      {-8, 350, 4, false},
      {0, 90, 0, false},    {3, 90, 0, false},     {16, 90, 0, false},
  };
  for (const Case& c : cases) {
    const SSpriteDirection d = SpriteDirectionFor(c.mode, c.degrees);
    EXPECT_EQ(d.number, c.number) << "mode " << c.mode << " at " << c.degrees;
    EXPECT_EQ(d.mirror, c.mirror) << "mode " << c.mode << " at " << c.degrees;
  }
}

TEST(SpriteDirection, TheHysteresisSnapsInsideTheSectorsAndLeavesTheGaps) {
  struct Case {
    // The previous angle decides on which side of a border the result lands, one degree away from
    // it. At 60 degrees, a previous 224 gives 46 but 226 gives 44, so small movements around a
    // border do not make the drawing flicker. Around 90 and 270 the result is 91 and 269 whatever
    // came before.
    float previous, angle;  // degrees
    float expected;         // degrees
  } cases[] = {
      {0, 10, 1},     {200, 10, 359},   {100, 350, 1},   {179, 5, 1},   {181, 5, 359},
      {0, 90, 91},    {300, 75, 91},    {0, 110, 91},
      {190, 170, 181}, {10, 190, 179},
      {0, 270, 269},
      {46, 30, 46},   {224, 60, 46},    {226, 60, 44},   {10, 60, 44},
      {136, 120, 136}, {314, 150, 136},  {100, 150, 134},
      {46, 210, 224}, {300, 240, 226},
      {136, 300, 314}, {320, 330, 316},
      // The gaps between the sectors keep the angle.
      {0, 22, 22},    {0, 67.5f, 67.5f}, {0, 157, 157},  {0, 292, 292},
  };
  for (const Case& c : cases) {
    const float got = SnapViewAngle(c.previous * kDegree, c.angle * kDegree);
    EXPECT_NEAR(got / kDegree, c.expected, 1e-3f) << c.previous << " -> " << c.angle;
  }
}

TEST(SpriteDirection, PatternsTakeExactlyOneNumber) {
  struct Case {
    // A doubled percent sign is a literal one and does not count as the number. The long case is
    // cut to 31 characters, which loses the number, and still succeeds.
    const char* pattern;
    bool ok;
    const char* name;
  } cases[] = {
      {"STAND_%d", true, "STAND_3"},
      {"A%%B_%d", true, "A%B_3"},
      {"%d", true, "3"},
      {"STAND_%s", false, ""},
      {"STAND_%d_%d", false, ""},
      {"STAND_%", false, ""},
      {"STAND_%%", false, ""},
      {"STAND", false, ""},
      {"A_VERY_LONG_ANIMATION_NAME_THAT_%d", true, "A_VERY_LONG_ANIMATION_NAME_THAT"},
  };
  for (const Case& c : cases) {
    std::string out = "";
    EXPECT_EQ(FormatDirectionName(c.pattern, 3, &out), c.ok) << c.pattern;
    // After a refusal the output string is not checked, so callers should go by the return value.
    if (c.ok) {
      EXPECT_EQ(out, c.name) << c.pattern;
    }
  }
  EXPECT_TRUE(IsDirectionPattern("STAND_%d"));
  EXPECT_TRUE(IsDirectionPattern("%d"));
  EXPECT_FALSE(IsDirectionPattern("STAND_1"));
  EXPECT_FALSE(IsDirectionPattern("d"));
}

}  // namespace
}  // namespace brosselt
