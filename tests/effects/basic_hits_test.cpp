// The basic hits: the pieces and cues of every hit number, the colours each variant picks
// (with the defaults for 0, negative and large variants), the slash angle, the flurry of
// slashes and the cue thresholds at scale 3.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "effects/basic_hits.h"
#include "effects/effect_harness.h"

using namespace efEffect;

namespace {

using Counts = std::map<std::string, int>;

// Tallies the recorded pieces by texture name. A texture that was never used has no entry, so
// comparing the result with an expected map catches surplus textures as well as missing ones.
Counts PieceCounts(const EffectHarness& h) {
  Counts counts;
  for (const RecordedPiece& p : h.Pieces()) ++counts[p.texture];
  return counts;
}

// Keeps the cues in the order they were recorded, so a comparison fails on a changed order or a
// repeated cue, not only on a missing name.
std::vector<std::string> CueNames(const EffectHarness& h) {
  std::vector<std::string> names;
  for (const RecordedCue& c : h.Cues()) names.push_back(c.name);
  return names;
}

// One row of the table below. The scale belongs to the row because it can change the cues: 13600
// plays "ef060" and "ef061" at scale 4 but only "ef061" at 3.
struct HitCase {
  int number;
  float scale;
  // The whole tally, not a minimum: any texture left out here must not appear.
  Counts pieces;
  std::vector<std::string> cues;
};

TEST(BasicHits, EveryNumberMakesItsPiecesAndCues) {
  const HitCase cases[] = {
      {99, 1, {{"ball_03", 17}, {"shine_00", 2}}, {"sb002"}},
      {110, 4, {{"ball_03", 17}, {"shine_00", 2}}, {"sb000"}},
      {111, 1, {{"ball_03", 17}, {"shine_00", 2}, {"hit2", 12}}, {"sb002", "sb005"}},
      {112, 1, {{"ball_03", 17}, {"shine_00", 2}, {"hit2", 12}, {"circle_11", 2}}, {"sb002", "sb006"}},
      {100, 1, {{"ball_03", 1}, {"ball_02", 1}, {"hit1", 1}, {"hit2", 1}}, {"sb024"}},
      {101, 1, {{"ball_03", 9}, {"ball_02", 2}, {"hit1", 1}, {"hit2", 2}}, {"sb020"}},
      {102, 1, {{"ball_03", 9}, {"ball_02", 2}, {"hit1", 1}, {"hit2", 14}}, {"sb021"}},
      {120, 1, {{"ball_03", 8}, {"circle_11", 2}}, {"sb024"}},
      {121, 1, {{"ball_03", 8}, {"circle_11", 2}, {"ball_02", 2}, {"hit1", 1}}, {"sb024", "sb023"}},
      {122, 1, {{"ball_03", 8}, {"circle_11", 2}, {"ball_02", 2}, {"hit1", 1}, {"hit2", 12}}, {"sb021", "sb023"}},
      {130, 1, {{"ball_03", 8}, {"circle_11", 2}, {"ball_02", 2}, {"hit1", 1}}, {"sb024"}},
      {131, 1, {{"ball_03", 8}, {"circle_11", 2}, {"ball_02", 2}, {"hit1", 1}}, {"sb024", "sb023"}},
      {132, 1, {{"ball_03", 8}, {"circle_11", 2}, {"ball_02", 2}, {"hit1", 1}, {"hit2", 12}}, {"sb021", "sb023"}},
      {2501, 1, {{"hit2", 12}, {"circle_30", 2}}, {"sc015"}},
      {13210, 1, {{"hit2", 12}, {"circle_30", 2}}, {"sc015"}},
      {13203, 1, {{"hit2", 12}, {"circle_11", 2}, {"circle_30", 2}, {"ball_03", 17}, {"shine_00", 2}},
       {"sb002", "sb005", "sb001"}},
      {13204, 1, {{"hit2", 12}, {"circle_11", 2}, {"circle_30", 2}}, {"sb005", "sb006"}},
      {13220, 1, {{"ball_03", 8}, {"smoke", 6}}, {"ef073"}},
      {13300, 4, {{"ball_03", 8}, {"smoke", 6}}, {"ef073", "ef072"}},
      {13400, 4, {{"ball_03", 8}, {"smoke", 6}}, {"ef703", "ef704"}},
      {13500, 4, {{"ball_03", 8}, {"smoke", 6}}, {"ef931", "ef061"}},
      {13600, 4, {{"ball_03", 8}, {"smoke", 6}}, {"ef060", "ef061"}},
      {13600, 3, {{"ball_03", 8}, {"smoke", 6}}, {"ef061"}},
      {13778, 1, {{"ball_03", 1}, {"ball_02", 1}, {"hit1", 1}, {"hit2", 1}}, {"sb024"}},
  };
  for (const HitCase& c : cases) {
    // All rows run through the same expectations, so the trace is what tells which row failed. The
    // checks don't abort, and the later rows still run.
    SCOPED_TRACE(testing::Message() << "effect " << c.number << " scale " << c.scale);
    // A new harness for each row keeps the pieces and cues of one hit out of the next one's
    // counts.
    EffectHarness h;
    EXPECT_EQ(h.Create(EffectHarness::Request(c.number, {1, 2, 3}, c.scale)), nullptr);
    // Compared before any step is run, so the row lists what the hit makes at creation.
    EXPECT_EQ(PieceCounts(h), c.pieces);
    EXPECT_EQ(CueNames(h), c.cues);
    for (const RecordedCue& cue : h.Cues()) EXPECT_EQ(cue.volume, 100);
    for (const RecordedPiece& p : h.Pieces()) {
      EXPECT_EQ(p.layer, 5);
      // Works in both directions: smoke must be depth tested and every other texture must not be.
      EXPECT_EQ(p.depthTest, p.texture == "smoke") << p.texture;
    }
    // Nothing stays alive once the pieces have faded.
    EXPECT_TRUE(h.RunToEnd(60, 3));
  }
  // The ring hit's facing ring model.
  EffectHarness h;
  // The ring model doesn't show in the tally by texture, so it is counted by its effect kind
  // instead.
  h.Create(EffectHarness::Request(13204, {0, 0, 0}, 2));
  EXPECT_EQ(h.CountEffects("CEffectModel"), 1);
}

// The colour of the first recorded piece of a texture (or of the n-th one).
D3DCOLOR ColourOf(const EffectHarness& h, const std::string& texture, int n = 0) {
  // The && lets n fall only on pieces with the wanted texture. With n = 1 the first match sees 1
  // and leaves 0, and the second match is returned.
  for (const RecordedPiece& p : h.Pieces())
    if (p.texture == texture && n-- == 0) return p.start.colour;
  // ADD_FAILURE records the failure without leaving the function, so a value must still be
  // returned. No row expects 0, so the caller's comparison fails too.
  ADD_FAILURE() << "no piece " << texture;
  return 0;
}

// One colour lookup, written as 0xAARRGGBB. Numbers 100 to 102 choose their variant by param2, the
// other variant hits by param1; nth counts from 0 among the pieces with the same texture.
struct ColourCase {
  int number;
  float param1, param2;
  const char* texture;
  int nth;
  D3DCOLOR colour;
};

// Variants outside the known range must fall back to the default and not index past a colour set.
// For 99, the values 0, -1 and 6 all give the colour part C86432, while 5 still has its own,
// C86496.
TEST(BasicHits, VariantsPickTheirColoursAndOthersTheDefault) {
  const ColourCase cases[] = {
      // Spark hits by the first value: the sparks, and the glow at its own alpha.
      {99, 1, 0, "ball_03", 0, 0xC8C83232u},
      {110, 2.9f, 0, "ball_03", 0, 0xC85A5AE6u},  // truncated to 2
      {99, 5, 0, "shine_00", 0, 0xC8C86496u},
      {99, 5, 0, "shine_00", 1, 0x64C86496u},
      {99, 0, 0, "ball_03", 0, 0xC8C86432u},
      {99, -1, 0, "ball_03", 0, 0xC8C86432u},
      {99, 6, 0, "shine_00", 0, 0xC8C86432u},
      {112, 3, 0, "circle_11", 0, 0x6450DC50u},  // the spark colour with its alpha halved
      // Slash hit by the second value: core, then glows and streak.
      {100, 0, 4, "ball_03", 0, 0x64969632u},
      {100, 0, 4, "hit1", 0, 0xC8969632u},
      {100, 0, -3, "ball_03", 0, 0x786464C8u},
      {13778, 1, 0, "ball_02", 0, 0xC864F064u},  // always variant 3
      // Slash colours: core first, outer second, sparks third, burst fourth.
      {101, 0, 1, "ball_03", 0, 0xB4C83232u},
      {101, 0, 1, "ball_02", 0, 0xFFC83232u},
      {101, 0, 1, "hit2", 0, 0x7FC83232u},
      {101, 0, 1, "ball_03", 1, 0xA0C85032u},
      {102, 0, 0, "hit2", 2, 0xC86464C8u},
      {101, 0, 0, "ball_03", 0, 0x8C6464C8u},
      // Set C by the first value: sparks first, rings second (alpha halved), flash third.
      {120, 5, 0, "ball_03", 0, 0xA0643296u},
      {120, 5, 0, "circle_11", 0, 0x6E643296u},
      {121, 2, 0, "ball_02", 0, 0xC86464C8u},
      {122, 4, 0, "hit2", 0, 0xF0969632u},
      {120, 0, 0, "ball_03", 0, 0x8CC86432u},
      {120, 0, 0, "circle_11", 0, 0x64C86432u},
      // Set B: flash third, sparks first, rings second.
      {130, 3, 0, "ball_02", 0, 0xC832C832u},
      {130, 3, 0, "ball_03", 0, 0x7864F064u},
      {130, 3, 0, "circle_11", 0, 0x2D64F064u},
      {132, -7, 0, "hit2", 0, 0xF0C85032u},
      {130, -7, 0, "circle_11", 0, 0x286464C8u},
      // Fixed colours.
      {2501, 0, 0, "hit2", 0, 0xC8FFFFFFu},
      {2501, 0, 0, "circle_30", 0, 0x64FFFFFFu},
      {13203, 0, 0, "circle_30", 0, 0x78C83232u},
      {13204, 0, 0, "hit2", 0, 0xA087CDEBu},
      {13220, 0, 0, "smoke", 0, 0xC832C832u},
      {13600, 0, 0, "smoke", 0, 0xC8643296u},
  };
  for (const ColourCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "effect " << c.number << " (" << c.param1 << ", " << c.param2 << ") "
                                    << c.texture << " #" << c.nth);
    EffectHarness h;
    // The position and scale stay fixed, so only the number and the two parameters can move the
    // colour.
    h.Create(EffectHarness::Request(c.number, {0, 0, 0}, 1, c.param1, c.param2));
    EXPECT_EQ(ColourOf(h, c.texture, c.nth), c.colour);
  }
}

TEST(BasicHits, ElementSparksTakeARandomAlphaOfTheirColour) {
  EffectHarness h;
  h.Create(EffectHarness::Request(13400, {0, 0, 0}, 1));
  for (const RecordedPiece& p : h.Pieces()) {
    // The smoke has a fixed alpha and a colour of its own, so only the sparks are held to the
    // random range.
    if (p.texture != "ball_03") continue;
    EXPECT_EQ(p.start.colour & 0xFFFFFF, 0x3232C8u);
    // The shift leaves the alpha byte alone. It may be 160 up to 219, as the upper bound is
    // exclusive.
    EXPECT_GE(p.start.colour >> 24, 160u);
    EXPECT_LT(p.start.colour >> 24, 220u);
  }
}

TEST(BasicHits, TheGlowTurnsToItsEndColourOverItsLife) {
  EffectHarness h;
  h.Create(EffectHarness::Request(99, {0, 0, 0}, 2, 1));
  const RecordedPiece* glow = nullptr;
  // There is no break, so this ends on the last "shine_00" piece. That is the fainter glow, which
  // starts at alpha 0x64; the first one starts at 0xC8.
  for (const RecordedPiece& p : h.Pieces())
    if (p.texture == "shine_00") glow = &p;
  ASSERT_NE(glow, nullptr);
  EXPECT_DOUBLE_EQ(glow->life, 0.2);
  EXPECT_NEAR(glow->start.halfSize.x, 2.8f, 1e-5f);  // 1.4 x size
  EXPECT_NEAR(glow->start.angle, 0.1f, 1e-6f);
  // 0x64C85032 -> 0x00C83232: halfway 0x32C84132.
  const D3DCOLOR mid = glow->At(0.1).colour;
  // Alpha runs from 100 to 0, so 50 (0x32) at half life; green runs from 80 to 50, so 65 (0x41).
  // The tolerance of 1 allows for rounding.
  EXPECT_NEAR(static_cast<int>(mid >> 24), 0x32, 1);
  EXPECT_NEAR(static_cast<int>((mid >> 8) & 0xFF), 0x41, 1);
  // The end colour must be hit exactly, with alpha 0, so the glow has faded out fully when its
  // life ends.
  EXPECT_EQ(glow->At(0.2).colour, 0x00C83232u);
}

TEST(BasicHits, TheSlashTurnsByItsAngleMirroredForTheOtherSide) {
  struct AngleCase {
    float param1, direction, degrees;
  };
  // The expected degrees are wrapped into 0 to 360: -90 becomes 270, and direction -1 negates the
  // angle first, so 30 becomes 330. The angles are compared as plain numbers, so an equivalent -90
  // would fail.
  const AngleCase cases[] = {{30, 1, 30}, {-90, 1, 270}, {30, -1, 330}, {-90, -1, 90}};
  for (const AngleCase& c : cases) {
    SCOPED_TRACE(c.param1);
    EffectHarness h;
    EffectRequest r = EffectHarness::Request(100, {1, 1, 0}, 2, c.param1, 1);
    // The side must be set before Create, which reads the request.
    r.direction = c.direction;
    h.Create(r);
    const float a = c.degrees * D3DX_PI / 180;
    for (const RecordedPiece& p : h.Pieces()) EXPECT_NEAR(p.start.angle, a, 1e-5f) << p.texture;
    // The streak flies 4 x scale along (sin a, cos a) over its 0.2 s.
    for (const RecordedPiece& p : h.Pieces()) {
      if (p.texture != "hit2") continue;
      const D3DXVECTOR3 end = p.At(0.2).position;
      // The angle is measured from +y towards +x. At 30 degrees and scale 2 the streak covers 8
      // units from (1, 1) and ends near (5, 7.93).
      EXPECT_NEAR(end.x, 1 + 8 * std::sin(a), 1e-4f);
      EXPECT_NEAR(end.y, 1 + 8 * std::cos(a), 1e-4f);
      EXPECT_NEAR(p.At(0.2).halfSize.y, 3.0f, 1e-5f);  // L = 1.5 x scale
    }
  }
}

// For 13778 the first parameter is the number of slashes, not a colour variant. Four slashes start
// at 0, 0.05, 0.1 and 0.15 s, each with its cue delayed by the same amount.
TEST(BasicHits, TheFlurryDelaysEachSlashAndItsCue) {
  EffectHarness h;
  h.Create(EffectHarness::Request(13778, {0, 0, 0}, 2, 4));
  // Must abort on a wrong count, because the loop below indexes the first four cues.
  ASSERT_EQ(h.Cues().size(), 4u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(h.Cues()[i].name, "sb024");
    EXPECT_NEAR(h.Cues()[i].delay, 0.05 * i, 1e-9);
  }
  // Each slash has a single "hit1" piece, so these delays stand for the slashes themselves.
  std::vector<double> delays;
  for (const RecordedPiece& p : h.Pieces())
    if (p.texture == "hit1") {
      delays.push_back(p.delay);
      EXPECT_NEAR(p.start.angle, D3DX_PI / 2, 1e-5f);
      EXPECT_LE(std::fabs(p.start.position.x), 1.0f);  // (u - 0.5) x scale
      EXPECT_LE(std::fabs(p.start.position.y), 2.0f);  // (2u' - 1) x scale
    }
  ASSERT_EQ(delays.size(), 4u);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(delays[i], 0.05 * i, 1e-9);
  // At least one slash is made, even for a count of zero or below.
  for (float n : {1.0f, 0.0f, -3.0f}) {
    EffectHarness one;
    one.Create(EffectHarness::Request(13778, {0, 0, 0}, 2, n));
    EXPECT_EQ(one.CountPieces("hit1"), 1) << n;
    EXPECT_EQ(one.Cues().size(), 1u) << n;
  }
}

TEST(BasicHits, ScaleThreeKeepsTheSmallCues) {
  EffectHarness h;
  h.Create(EffectHarness::Request(13203, {0, 0, 0}, 3));
  EXPECT_EQ(CueNames(h), (std::vector<std::string>{"sb002", "sb005", "sb001"}));
  EffectHarness h2;
  h2.Create(EffectHarness::Request(13220, {0, 0, 0}, 3));
  EXPECT_EQ(CueNames(h2), (std::vector<std::string>{"ef073"}));
  EffectHarness h3;
  h3.Create(EffectHarness::Request(110, {0, 0, 0}, 3.01f));
  EXPECT_EQ(CueNames(h3), (std::vector<std::string>{"sb000"}));
}

TEST(BasicHits, SparksFlyAlongTheRootOfTheirAgeAndFall) {
  EffectHarness h;
  // Spawned directly and not through Create; the harness still records it, so it has to exist
  // first. The last argument, false, leaves out the cue.
  SpawnSparkHit({0, 0, 0}, 1, false);
  EXPECT_TRUE(h.Cues().empty());
  int sparks = 0;
  for (const RecordedPiece& p : h.Pieces()) {
    // The life limit leaves out any short-lived "ball_03" piece that is not a flying spark; 16
    // sparks must remain.
    if (p.texture != "ball_03" || p.life < 0.3) continue;
    ++sparks;
    EXPECT_EQ(p.start.colour, 0xC8C86432u);
    EXPECT_GE(p.start.halfSize.x, 0.2f);
    EXPECT_LT(p.start.halfSize.x, 0.5f);
    // Upward 1.8 x size plus at most 1.2 x 2.5 along the direction; gravity 20 at sqrt(t).
    const D3DXVECTOR3 at = p.At(0.25).position;
    // At 0.25 s the root is 0.5, so the rise is at most 0.5 x 4.8 = 2.4 and the fall is 0.5 x 20 x
    // 0.25 = 2.5. Every spark is therefore already at least 0.1 below its start.
    EXPECT_LE(at.y, 0.5f * (1.8f + 3.0f) - 0.5f * 20 * 0.25f + 1e-4f);
  }
  EXPECT_EQ(sparks, 16);
}

TEST(BasicHits, StreaksAndRingsWaitForTheirDelays) {
  EffectHarness h;
  SpawnHitRings({0, 0, 0}, 0xFF102030u, 1, 0.2);
  ASSERT_EQ(h.Pieces().size(), 2u);
  // The delay passed in shifts both rings, and the second follows the first by a further 0.05 s.
  EXPECT_NEAR(h.Pieces()[0].delay, 0.2, 1e-9);
  EXPECT_NEAR(h.Pieces()[1].delay, 0.25, 1e-9);
  // The alpha is halved with the remainder dropped, 255 to 127 (0x7F), and the colour part is
  // untouched.
  EXPECT_EQ(h.Pieces()[0].start.colour, 0x7F102030u);
  // Without this the two rings would still be in the list and upset the count of five streaks.
  h.ClearRecords();
  SpawnStreakBurst(5, {0, 0, 0}, 0xFF102030u, 2, 0.5f, 1.0, 0.1);
  ASSERT_EQ(h.Pieces().size(), 5u);
  for (const RecordedPiece& p : h.Pieces()) {
    EXPECT_EQ(p.kind, "CPrimitive");
    EXPECT_NEAR(p.life, 0.35, 1e-9);
    EXPECT_GE(p.delay, 0.1);
    // Each streak adds a random wait below 0.05 s to the given 0.1 s; the small margin absorbs
    // rounding in that sum.
    EXPECT_LT(p.delay, 0.15 + 1e-9);
    // Length L in [1.6, 2.4); thickness 0.21 x L x 0.5 at the start.
    const float length = p.At(p.life).halfSize.y;
    EXPECT_GE(length, 1.6f);
    EXPECT_LT(length, 2.4f);
    // 0.21 x 0.5 is 0.105, so a streak of length 2 starts 0.21 thick. The length is read at the
    // end of life, when the streak is fully extended.
    EXPECT_NEAR(p.start.halfSize.x, 0.105f * length, 1e-4f);
  }
  h.ClearRecords();
  CBillboard* circle = SpawnFlatCircle({0, 0, 0}, 1, 3, 0xFFFFFFFFu, 6, 0.5);
  ASSERT_NE(circle, nullptr);
  ASSERT_EQ(h.Pieces().size(), 1u);
  EXPECT_EQ(h.Pieces()[0].texture, "circle_18");
  EXPECT_EQ(h.Pieces()[0].layer, 6);
  EXPECT_FALSE(h.Pieces()[0].depthTest);
  // The circle grows evenly from 1 to 3 over 0.5 s, which makes 2 at half time.
  EXPECT_NEAR(h.Pieces()[0].At(0.25).halfSize.x, 2.0f, 1e-5f);
}

}  // namespace
