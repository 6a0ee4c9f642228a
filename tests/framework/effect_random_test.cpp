// The effect random helpers over a seeded shared generator: fixed sequences and step counts.
#include <gtest/gtest.h>

#include <cmath>

#include "core/random.h"
#include "framework/effect/effect_random.h"

namespace {

class EffectRandom : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = g_Random;
    g_Random = Xorshift128(123456789u, 362436069u, 521288629u, 88675123u);
  }
  void TearDown() override { g_Random = saved_; }
  // The state after n steps from the seed.
  static Xorshift128 After(int n) {
    Xorshift128 r(123456789u, 362436069u, 521288629u, 88675123u);
    for (int i = 0; i < n; ++i) r.Next();
    return r;
  }
  static bool Same(const Xorshift128& a, const Xorshift128& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
  }
  Xorshift128 saved_;
};

TEST_F(EffectRandom, ASeededSequenceGivesTheSameValuesEveryRun) {
  Xorshift128 reference(123456789u, 362436069u, 521288629u, 88675123u);
  const std::uint32_t r1 = reference.Next(), r2 = reference.Next(), r3 = reference.Next(), r4 = reference.Next();
  EXPECT_EQ(r1, 3701687786u);  // the generator's published first value for this seed
  EXPECT_FLOAT_EQ(RandomUnitF(), static_cast<float>(r1 >> 8) / 16777215.0f);
  EXPECT_EQ(RandomBit(), static_cast<int>((r2 >> 1) & 1));
  EXPECT_EQ(RandomMod(1000), r3 % 1000);
  EXPECT_EQ(RandomRangeU(9, 4), 4 + r4 % 5);
  EXPECT_TRUE(Same(g_Random, After(4)));
}

TEST_F(EffectRandom, StepCountsFollowTheHelpers) {
  EXPECT_EQ(RandomRangeU(7, 7), 7u);
  EXPECT_TRUE(Same(g_Random, After(0)));
  RandomDirection();
  EXPECT_TRUE(Same(g_Random, After(2)));
  RandomInDisc(1);
  EXPECT_TRUE(Same(g_Random, After(4)));
  RandomInRingXY(2, 1);
  EXPECT_TRUE(Same(g_Random, After(6)));
  EXPECT_EQ(RandomMod(0), 0u);  // no division by zero; the step is still taken
  EXPECT_TRUE(Same(g_Random, After(7)));
}

TEST_F(EffectRandom, ShellAndBallConsumeTheSameThreeSteps) {
  const Xorshift128 start = g_Random;
  D3DXVECTOR3 shell = RandomInShell(2, 1);
  const Xorshift128 afterShell = g_Random;
  g_Random = start;
  D3DXVECTOR3 ball = RandomInBall(1);
  EXPECT_TRUE(Same(g_Random, afterShell));
  EXPECT_TRUE(Same(g_Random, After(3)));
  // Same direction, radii 1 + u and u.
  const float ls = std::sqrt(shell.x * shell.x + shell.y * shell.y + shell.z * shell.z);
  const float lb = std::sqrt(ball.x * ball.x + ball.y * ball.y + ball.z * ball.z);
  EXPECT_NEAR(ls - lb, 1.0f, 1e-5f);
}

TEST_F(EffectRandom, UnitValuesReachBothEndsAndPlanarPointsStayInTheirPlane) {
  g_Random = Xorshift128(0, 0, 0, 0);  // every step gives 0
  EXPECT_EQ(RandomUnitF(), 0.0f);
  EXPECT_EQ(RandomInDisc(5).y, 0.0f);
  // x = y = z = 0 and w ^ (w >> 19) = 0xFFFFFFFF: the next result is all ones.
  g_Random = Xorshift128(0, 0, 0, 0xFFFFE000u);
  EXPECT_EQ(RandomUnitF(), 1.0f);
  g_Random = Xorshift128(1, 2, 3, 4);
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(RandomInRingXY(3, 2).z, 0.0f);
    EXPECT_EQ(RandomInDisc(2).y, 0.0f);
    const float u = RandomUnitF();
    EXPECT_GE(u, 0.0f);
    EXPECT_LE(u, 1.0f);
  }
}

}  // namespace
