// Easing curves at several points, the numbered tables and the tick counter.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "framework/effect/easing.h"

namespace {

using namespace velmora::easing;

// Pins the easing curves by name, by table position and by value, then the counter that turns
// elapsed time into whole periods. Names resolve to the same function pointers that the numbered
// field and title tables hold, so the first test compares pointers and the next two evaluate the
// curves.
TEST(Easing, TheNameTableHoldsTheTwentySevenCurvesInOrder) {
  const named_curve_t* table = curve_table();
  EXPECT_STREQ(table[0].name, "t_none");
  EXPECT_STREQ(table[8].name, "t_pow");
  EXPECT_STREQ(table[19].name, "t_rpow");
  EXPECT_STREQ(table[26].name, "t_pi4");
  EXPECT_EQ(find_curve("t_rcos"), table[14].curve);
  EXPECT_EQ(find_curve("t_nothing"), nullptr);
  EXPECT_EQ(find_curve(nullptr), nullptr);
  // Number 0 is the one entry where the two tables differ: the field has no curve there, the title
  // has one that already gives 1 at time 0. The loop therefore starts at 1.
  EXPECT_EQ(kFieldCurves[0], nullptr);
  EXPECT_EQ(kTitleCurves[0](0.0), 1.0f);
  for (int i = 1; i < kNumberedCount; ++i) {
    EXPECT_EQ(kFieldCurves[i], table[i].curve) << i;
    EXPECT_EQ(kTitleCurves[i], table[i].curve) << i;
  }
}

TEST(Easing, EveryCurveStartsAtZeroAndPlainOnesEndAtOneWhileOutAndBackOnesPeakHalfway) {
  for (int i = 0; i < kCurveCount; ++i) {
    const named_curve_t& row = curve_table()[i];
    const std::string name = row.name;
    SCOPED_TRACE(name);
    EXPECT_NEAR(row.curve(0.0), 0.0f, 1e-6f);
    // The t_pi curves are checked at their start only: t_pi2, for one, peaks at 0.25 and is back
    // at 0 by 0.5, which fits neither shape below.
    if (name.starts_with("t_pi")) continue;
    if (name.starts_with("t_r")) {
      EXPECT_NEAR(row.curve(1.0), 0.0f, 1e-6f);
      EXPECT_NEAR(row.curve(0.5), 1.0f, 1e-6f);
    } else {
      EXPECT_NEAR(row.curve(1.0), 1.0f, 1e-6f);
    }
  }
}

TEST(Easing, GoldenValues) {
  struct Case {
    const char* name;
    double t;
    float value;
  };
  const Case cases[] = {
      {"t_lerp", 0.25, 0.25f},          {"t_sin", 0.5, 0.70710677f},     {"t_cos", 0.5, 0.5f},
      {"t_cos", 0.25, 0.14644662f},     {"t_sqrt", 0.25, 0.5f},          {"t_sqrt2", 0.0625, 0.5f},
      {"t_sqrt3", 0.00390625, 0.5f},    {"t_sqrt4", 1.52587890625e-05, 0.5f}, {"t_pow", 0.25, 0.125f},
      {"t_pow2", 0.5, 0.25f},           {"t_pow3", 0.5, 0.125f},         {"t_pow4", 0.5, 0.0625f},
      {"t_pow2", 2.0, 4.0f},            {"t_rlerp", 0.25, 0.5f},         {"t_rlerp", 0.75, 0.5f},
      {"t_rsin", 0.25, 0.70710677f},    {"t_rcos", 0.25, 0.5f},          {"t_rsqrt", 0.125, 0.5f},
      {"t_rpow", 0.125, 0.125f},        {"t_rpow2", 0.25, 0.25f},        {"t_rpow3", 0.75, 0.125f},
      {"t_rpow4", 0.25, 0.0625f},       {"t_pi", 0.5, 1.0f},             {"t_pi2", 0.25, 1.0f},
      {"t_pi2", 0.75, 1.0f},            {"t_pi3", 1.0 / 6.0, 1.0f},      {"t_pi4", 0.125, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << " at " << c.t);
    EXPECT_NEAR(find_curve(c.name)(c.t), c.value, 2e-7f);
  }
  EXPECT_NEAR(t_pi2(0.5), 0.0f, 1e-6f);
}

// A tick is a multiple of the period passed between time minus step and time, the end included:
// 2.5 to 3.0 reaches 3 and gives 1, 2.4 to 2.9 gives 0, and a period of 0.25 over 0 to 1 gives 4.
// A period of 0 gives 0.
TEST(Easing, CountTicksCountsThePeriodsReachedInTheStep) {
  EXPECT_EQ(CountTicks(0.0, 5.0, 1.0), 0);
  EXPECT_EQ(CountTicks(0.1, 0.35, 0.1), 1);
  EXPECT_EQ(CountTicks(1.0, 3.0, 0.5), 1);
  EXPECT_EQ(CountTicks(1.0, 2.9, 0.5), 0);
  EXPECT_EQ(CountTicks(0.25, 1.0, 1.0), 4);
  EXPECT_EQ(CountTicks(1e-300, 1e10, 1.0), 0);  // quotients beyond range saturate
}

}  // namespace
