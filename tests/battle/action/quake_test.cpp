// The screen quake: its length fades linearly while the battle clock runs, holds while the
// clock stands, and ends on reaching its duration; each frame it displaces the camera by
// exactly its length in a direction from the shared generator.
#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "battle/action/quake.h"
#include "core/random.h"
#include "framework/suicidable.h"

namespace {

using namespace velmora;
using namespace velmora::battle;

void Advance(quake_t& quake, double seconds, bool clock = true) {
  advancer::advance_context_t context;
  context.flags = clock ? advancer::advance_context_t::kClockRuns : 0;
  context.elapsed = seconds;
  quake.advance(context);
}

float Displacement(quake_t& quake) {
  D3DXVECTOR3 p(1, 2, 3);
  quake.displace(p);
  const D3DXVECTOR3 d = p - D3DXVECTOR3(1, 2, 3);
  return D3DXVec3Length(&d);
}

TEST(ScreenQuake, TheLengthFadesLinearlyAndHoldsWhileTheClockStands) {
  suicidables_t owner;
  std::shared_ptr<quake_t> quake = make_quake(2.0, 4.0f);
  EXPECT_EQ(quake->curve.kind, 0);
  EXPECT_EQ(quake->curve.exponent, 1.0);
  EXPECT_EQ(quake->curve.exponent2, 1.0);
  EXPECT_FALSE(quake->curve.reversed);
  EXPECT_EQ(quake->rate, 0.5);
  std::weak_ptr<quake_t> watch = quake;
  owner.add(quake);
  EXPECT_EQ(Displacement(*quake), 0.0f);  // nothing before its first advanced frame
  struct Step {
    double seconds;
    bool clock;
    float length;
  };
  const Step steps[] = {{0.5, true, 3.0f}, {0.5, false, 3.0f}, {1.0, true, 1.0f}, {5.0, false, 1.0f}};
  for (const Step& s : steps) {
    Advance(*quake, s.seconds, s.clock);
    EXPECT_FLOAT_EQ(quake->current, s.length);
    EXPECT_NEAR(Displacement(*quake), s.length, 1e-5f);  // still displacing while paused
  }
  quake.reset();
  Advance(*watch.lock(), 0.5);
  EXPECT_TRUE(watch.expired());  // ended and left its owner at progress 1
}

TEST(ScreenQuake, ADurationOf0EndsOnItsFirstAdvancedFrame) {
  suicidables_t owner;
  std::shared_ptr<quake_t> quake = make_quake(0.0, 2.0f);
  EXPECT_EQ(quake->rate, std::numeric_limits<double>::max());
  owner.add(quake);
  Advance(*quake, 0.5, false);  // the clock stands: not yet
  EXPECT_FALSE(owner.empty());
  Advance(*quake, 1.0 / 60.0);
  EXPECT_EQ(quake->current, 0.0f);
  EXPECT_TRUE(owner.empty());
}

TEST(ScreenQuake, StrengthZeroNeverMovesTheCamera) {
  std::shared_ptr<quake_t> quake = make_quake(1.0, 0.0f);
  for (int i = 0; i < 5; ++i) {
    Advance(*quake, 0.1);
    EXPECT_EQ(Displacement(*quake), 0.0f);
  }
}

// The direction: yaw = u1 x 2 pi, pitch = u2 x 2 pi - pi from the shared generator's next two
// words; the depth axis turned by the pitch, then by the yaw.
TEST(ScreenQuake, TheDirectionComesFromTheSharedGenerator) {
  std::shared_ptr<quake_t> quake = make_quake(1.0, 2.0f);
  Advance(*quake, 0.5);
  const Xorshift128 saved = g_Random;
  Xorshift128 copy = g_Random;
  const float yaw = copy.NextFloat() * 6.2831855f;
  const float pitch = copy.NextFloat() * 6.2831855f - 3.1415927f;
  D3DXVECTOR3 p(0, 0, 0);
  quake->displace(p);
  D3DXMATRIX rx, ry;
  D3DXMatrixRotationX(&rx, pitch);
  D3DXMatrixRotationY(&ry, yaw);
  const D3DXMATRIX m = rx * ry;
  D3DXVECTOR3 expected;
  const D3DXVECTOR3 depth(0, 0, 1.0f);
  D3DXVec3TransformCoord(&expected, &depth, &m);
  EXPECT_NEAR(p.x, expected.x, 1e-5f);
  EXPECT_NEAR(p.y, expected.y, 1e-5f);
  EXPECT_NEAR(p.z, expected.z, 1e-5f);
  EXPECT_EQ(g_Random.x, copy.x);  // two words drawn
  g_Random = saved;
}

}  // namespace
