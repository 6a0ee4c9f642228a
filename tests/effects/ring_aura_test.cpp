// The rising ring aura: the pieces and cues of its seven numbers, the column's rings showing
// bottom first and turning, the streaks rising from the disc, and scale 0.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "effects/effect_harness.h"
#include "effects/ring_aura.h"

namespace {

using namespace efEffect;

TEST(RingAura, EveryNumberMakesItsColumnsStreaksAndCues) {
  struct Case {
    int number;
    const char* trace;
  } cases[] = {
      {20050, "s_ring0*10 ball_02*10 | ef805 ef071 ef108"},
      {20051, "s_ring0*10 ball_02*20 | ef805 ef071 ef108"},
      {20140, "s_ring0*10 ball_02*20 | ef805 ef071 ef108"},
      {20300, "s_ring0*10 ball_02*20 | ef805 ef071 ef108"},
      {2505, "s_ring0*50 circle_04*10 ball_02*30 | ef805 ef071 ef108 ef107"},
      {20052, "s_ring0*50 circle_04*10 ball_02*30 | ef805 ef071 ef108 ef107"},
      {20141, "s_ring0*50 circle_04*10 ball_02*30 | ef805 ef071 ef108 ef107"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    EffectHarness h;
    EXPECT_EQ(h.Create(EffectHarness::Request(c.number, {1, 0, 2}, 2)), nullptr);
    EXPECT_EQ(h.Trace(), c.trace);  // everything is made in the creator call
    EXPECT_EQ(h.LiveEffects(), 0);
    EXPECT_TRUE(h.RunToEnd(60, 3));
  }
}

// Ring i of a column stands i tenths of nine units up, shows 0.06 i s late and turns from
// 0.06 i to 0.06 i + 0.4 radians, lying flat; the wide aura's five small columns stand 0.6 S
// round the position.
TEST(RingAura, TheColumnShowsBottomFirstAndTurns) {
  EffectHarness h;
  h.Create(EffectHarness::Request(2505, {1, 0, 2}, 2));
  int ring = 0;
  for (const RecordedPiece& p : h.Pieces()) {
    if (p.texture != "s_ring0" && p.texture != "circle_04") continue;
    const int i = ring % 10, column = ring / 10;
    SCOPED_TRACE(ring);
    EXPECT_EQ(p.kind, "CPrimitive");
    EXPECT_NEAR(p.start.position.y, i * 0.9f, 1e-5f);
    EXPECT_NEAR(p.delay, 0.06 * i, 1e-9);
    EXPECT_NEAR(p.life, 1.4, 1e-9);
    EXPECT_NEAR(p.start.angle, 0.06f * i, 1e-6f);
    EXPECT_NEAR(p.At(p.life).angle, 0.06f * i + 0.4f, 1e-5f);
    EXPECT_EQ(p.start.colour, 0x502828C8u);
    EXPECT_TRUE(p.depthTest);
    const float size = column < 5 ? 0.8f : 2.0f;
    EXPECT_NEAR(p.start.halfSize.x, size, 1e-6f);
    const float k = column < 5 ? column * 1.2566371f : 0, reach = column < 5 ? 1.2f : 0;
    EXPECT_NEAR(p.start.position.x, 1 + std::sin(k) * reach, 1e-5f);
    EXPECT_NEAR(p.start.position.z, 2 + std::cos(k) * reach, 1e-5f);
    ++ring;
  }
  EXPECT_EQ(ring, 60);
  EXPECT_NEAR(h.Pieces()[9].start.position.y, 8.1f, 1e-5f);  // the top ring of the first column
}

// The streaks of a wave share their delay but start at their own spots of the disc (radius up
// to 1.2 S, 1.8 up), and rise 0.8 to 1.6 times nine while they lengthen to (S / 6, 4 S / 6).
TEST(RingAura, StreaksRiseFromTheDiscInWaves) {
  EffectHarness h;
  const float S = 2;
  h.Create(EffectHarness::Request(20051, {1, 0, 2}, S));
  std::vector<const RecordedPiece*> streaks;
  for (const RecordedPiece& p : h.Pieces())
    if (p.texture == "ball_02") streaks.push_back(&p);
  ASSERT_EQ(streaks.size(), 20u);
  for (std::size_t n = 0; n < streaks.size(); ++n) {
    const RecordedPiece& p = *streaks[n];
    SCOPED_TRACE(n);
    EXPECT_EQ(p.kind, "CBillboard");
    EXPECT_NEAR(p.delay, 0.05 * static_cast<int>(n / 2), 1e-9);
    EXPECT_GE(p.life, 0.8);
    EXPECT_LT(p.life, 1.2);
    EXPECT_NEAR(p.start.position.y, 1.8f, 1e-5f);
    EXPECT_LE(std::hypot(p.start.position.x - 1, p.start.position.z - 2), 1.2f * S + 1e-4f);
    const CBillboard end = p.At(p.life);
    EXPECT_NEAR(end.position.x, p.start.position.x, 1e-5f);
    const float rise = end.position.y - p.start.position.y;
    EXPECT_GE(rise, 0.8f * 9 - 1e-4f);
    EXPECT_LE(rise, 1.6f * 9 + 1e-4f);
    EXPECT_NEAR(end.halfSize.x, S / 6, 1e-5f);
    EXPECT_NEAR(end.halfSize.y, 4 * S / 6, 1e-5f);
    EXPECT_EQ(p.start.colour, 0x646464C8u);
  }
  EXPECT_NE(streaks[0]->start.position.x, streaks[1]->start.position.x);
  // The last ring starts 0.54 s late and the aura is gone within 1.4 + 0.54 s of rings and
  // 0.45 + 1.2 s of streaks.
  EXPECT_TRUE(h.RunToEnd(60, 2.0));
}

// Scale 0: rings and streaks of size 0, and the cues still play.
TEST(RingAura, ScaleZeroMakesNothingVisibleButStillSounds) {
  EffectHarness h;
  h.Create(EffectHarness::Request(20050, {0, 0, 0}, 0));
  for (const RecordedPiece& p : h.Pieces()) {
    EXPECT_EQ(p.start.halfSize.x, 0);
    EXPECT_EQ(p.At(p.life).halfSize.y, 0);
  }
  EXPECT_EQ(h.Cues().size(), 3u);
}

}  // namespace
