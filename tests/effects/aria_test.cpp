// The aria: rings between 0.3 s and 0.1 s before its end while active, three shrinking lines
// every 0.03 s for its whole life, and the setters its keeper uses.
#include <gtest/gtest.h>

#include "effects/aria.h"
#include "effects/effect_harness.h"

namespace {

using namespace efEffect;

constexpr double kStep = 1.0 / 64;

TEST(Aria, RingsAndLinesOverItsLife) {
  EffectHarness h;
  CEffect* aria = h.Create(EffectHarness::Request(1001, {1, 0, 3}, 2, 2));
  ASSERT_NE(aria, nullptr);
  EXPECT_EQ(aria->position, D3DXVECTOR3(1, 0, 2));  // one unit nearer the camera
  ASSERT_EQ(h.Cues().size(), 1u);
  EXPECT_EQ(h.Cues()[0].name, "ef805");
  EXPECT_TRUE(h.RunToEnd(64, 3));
  // Rings when the local time after the step passes 0.4, 0.6, 0.8 and 1.0 s (frame k runs
  // at (k - 1) / 64 s).
  std::vector<int> ringFrames;
  for (const RecordedPiece& p : h.Pieces())
    if (p.texture == "circle_17") {
      ringFrames.push_back(p.frame);
      EXPECT_EQ(p.layer, 5);
      EXPECT_FALSE(p.depthTest);
      EXPECT_EQ(p.start.colour, 0xFF6464C8u);  // colour 1 of variant 2
      EXPECT_NEAR(p.At(0.6).halfSize.x, 2.4f * 1.5f, 1e-4f);
    }
  EXPECT_EQ(ringFrames, (std::vector<int>{27, 40, 53, 65}));
  // Three lines every 0.03 s for 1.2 s: the tall one in colour 1, the short ones in 2 and 3.
  EXPECT_EQ(h.CountPieces("spark_ball"), 120);
  int tall = 0;
  for (const RecordedPiece& p : h.Pieces())
    if (p.texture == "spark_ball" && (p.start.colour & 0xFFFFFF) == 0x6464C8u) {
      ++tall;
      EXPECT_GE(p.start.halfSize.y, 3 * 1.5f);
      EXPECT_LT(p.start.halfSize.y, 4 * 1.5f);
    }
  EXPECT_EQ(tall, 40);
}

TEST(Aria, TheKeeperDimsScalesAndStopsTheRings) {
  EffectHarness h;
  CEffect* aria = h.Create(EffectHarness::Request(13746, {0, 0, 0}, 1, 0, 2.0f));
  ASSERT_NE(aria, nullptr);
  h.Run(0.5, 64);
  aria->SetAlpha(0);
  EXPECT_EQ(aria->SetFlag(0, 1), 0);  // rings off
  aria->SetScale(2);
  aria->SetPosition({5, 0, 5});
  h.ClearRecords();
  h.Run(1.0, 64);
  EXPECT_EQ(h.CountPieces("circle_17"), 0);
  ASSERT_GT(h.CountPieces("spark_ball"), 0);
  for (const RecordedPiece& p : h.Pieces()) {
    EXPECT_EQ(p.start.colour >> 24, 0u);  // still spawned, fully transparent
    EXPECT_EQ(p.start.position, D3DXVECTOR3(5, 0, 5));
    EXPECT_EQ(p.start.colour & 0xFFFFFF, 0xFFFFFFu);  // variant 0: white
  }
  EXPECT_EQ(aria->SetFlag(1, 0), 1);
  h.ClearRecords();
  h.Run(0.3, 64);
  EXPECT_GT(h.CountPieces("circle_17"), 0);
  EXPECT_TRUE(h.RunToEnd(64, 3));  // a life of 2 s given in the second value
  EXPECT_GE(h.Clock(), 2.0);
}

}  // namespace
