// The status changes: the rising column plays only for a param1 of exactly 0 (the rainbow one
// always hands back its aura), stops at its sixtieth streak whatever the step, carries its
// rainbow on from one column to the next and moves only its later pieces; the falling
// streaks, the cure's crosses and lights and the revival with its one burst.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "effects/effect_harness.h"
#include "effects/enchant_combo.h"
#include "effects/status_changes.h"
#include "framework/effect/effect_environment.h"
#include "framework/effect/effect_model.h"
#include "graphics/gpu_test_fixture.h"

namespace {

using namespace efEffect;

std::string CueList(const EffectHarness& h) {
  std::string out;
  for (const RecordedCue& c : h.Cues()) out += (out.empty() ? "" : " ") + c.name;
  return out;
}

std::vector<const RecordedPiece*> PiecesOf(const EffectHarness& h, const std::string& texture) {
  std::vector<const RecordedPiece*> out;
  for (const RecordedPiece& p : h.Pieces())
    if (p.texture == texture) out.push_back(&p);
  return out;
}

// The rainbow entry `k` places after `from`.
D3DCOLOR RainbowAfter(int from, int k) {
  return SparkPalette::kColours[static_cast<std::size_t>((from + k) % 7)];
}

// (number, param1) -> whether a column plays, whether an aura comes back, the streaks'
// colour and the cues.
TEST(StatusUp, Param1OfZeroAloneMakesTheColumn) {
  const float kNaN = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    int number;
    float param1;
    bool column;
    bool aura;
    D3DCOLOR colour;  // of the streaks; 0 for the rainbow
  } cases[] = {
      {2100, 0, true, false, 0xC8C83232u},  {2101, 0, true, false, 0xC8C86432u},
      {2102, 0, true, false, 0xC8643296u},  {2103, 0, true, false, 0xC864F064u},
      {2104, 0, true, false, 0xC83232C8u},  {2105, 0, true, false, 0xC8969632u},
      {13772, 0, true, false, 0xC8FFFFFFu}, {2500, 0, true, true, 0},
      {2100, kNaN, false, false, 0},        {2103, 1, false, false, 0},
      {13772, -0.5f, false, false, 0},      {2500, kNaN, false, true, 0},
      {2500, 2, false, true, 0},            {2105, -0.0f, true, false, 0xC8969632u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.number) + " param1 " + std::to_string(c.param1));
    EffectHarness h;
    CEffect* returned = h.Create(EffectHarness::Request(c.number, {1, 0, 2}, 1, c.param1, 0.5f));
    EXPECT_EQ(h.CountEffects("CUpper"), c.column ? 1 : 0);
    EXPECT_EQ(CueList(h), c.column ? "ef064 ef109 ef802" : "");
    if (c.aura) {
      const auto* aura = dynamic_cast<const CEffectEnchant*>(returned);
      ASSERT_NE(aura, nullptr);
      EXPECT_FALSE(InTable(aura));  // the requester's
      EXPECT_FLOAT_EQ(aura->size, 0.5f);
      EXPECT_EQ(aura->position, D3DXVECTOR3(1, 0, 2));
    } else {
      EXPECT_EQ(returned, nullptr);
    }
    h.Step(0);
    h.Run(0.5, 60);
    int streaks = 0;
    for (const RecordedPiece& p : h.Pieces()) {
      if (p.texture != "ball_02" || p.life != 0.3) continue;  // the aura's sparks live longer
      ++streaks;
      if (c.colour != 0) {
        EXPECT_EQ(p.start.colour, c.colour);
      }
      EXPECT_EQ(p.kind, "CPrimitive");
      EXPECT_EQ(p.layer, 5);
    }
    EXPECT_EQ(streaks, c.column ? CUpper::kStreakCount : 0);
  }
}

// The rainbow column takes its height from param2 (0 counting as 1); its aura gets
// param2 x scale, so 0.
TEST(StatusUp, TheRainbowColumnsHeightComesFromParam2) {
  for (float height : {0.0f, 2.0f}) {
    EffectHarness h;
    CEffect* aura = h.Create(EffectHarness::Request(2500, {0, 0, 0}, 3, 0, height));
    ASSERT_NE(aura, nullptr);
    EXPECT_FLOAT_EQ(static_cast<CEffectEnchant*>(aura)->size, 3 * height);
    ASSERT_EQ(h.CountEffects("CUpper"), 1);
    for (const RecordedEffect& e : h.Effects())
      if (e.kind == "CUpper") {
        EXPECT_FLOAT_EQ(static_cast<const CUpper*>(e.effect)->height, height == 0 ? 1 : height);
      }
  }
}

// Whatever the frame step, the column makes exactly sixty streaks and ends in the frame of
// the sixtieth; the falling streaks likewise.
TEST(StatusUp, ExactlySixtyStreaksWhateverTheStep) {
  struct Case {
    int number;
    double step;
    const char* trace;
  } cases[] = {
      {2100, 1.0 / 60, "ball_02*60 | ef064 ef109 ef802"}, {2100, 0.1, "ball_02*60 | ef064 ef109 ef802"},
      {2100, 1.0, "ball_02*60 | ef064 ef109 ef802"},      {2200, 1.0 / 60, "ball_02*60 | ef064 ef098"},
      {2205, 0.25, "ball_02*60 | ef064 ef098"},           {2203, 5.0, "ball_02*60 | ef064 ef098"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.number) + " step " + std::to_string(c.step));
    EffectHarness h;
    h.Create(EffectHarness::Request(c.number));
    h.Step(0);
    int frames = 0;
    while (h.LiveEffects() > 0 && frames < 1000) {
      h.Step(c.step);
      ++frames;
    }
    EXPECT_EQ(h.Trace(), c.trace);
    // The frame whose ticks reach the sixtieth streak is the last.
    EXPECT_EQ(h.Pieces().back().frame, h.Frame());
    if (c.step >= 1) {
      EXPECT_EQ(frames, 1);
    }
  }
}

// Two rainbow columns in a row: the second goes on with the streak colours where the first
// stopped; every streak of a column takes the next colour.
TEST(StatusUp, TheRainbowContinuesFromColumnToColumn) {
  EffectHarness h;
  const int streakStart = CUpper::streakCursor;
  std::vector<D3DCOLOR> colours;
  for (int column = 0; column < 2; ++column) {
    auto* up = new CUpper({0, 0, 0}, 0xC8000000u, 1, false, 1);
    ASSERT_NE(up, nullptr);
    h.Step(0);
    while (InTable(up)) h.Step(1.0 / 60);
  }
  for (const RecordedPiece* p : PiecesOf(h, "ball_02")) colours.push_back(p->start.colour);
  ASSERT_EQ(colours.size(), 120u);
  for (std::size_t i = 0; i < colours.size(); ++i)
    ASSERT_EQ(colours[i], 0xC8000000u | RainbowAfter(streakStart, static_cast<int>(i))) << i;
  EXPECT_EQ(CUpper::streakCursor, (streakStart + 120) % 7);
}

// Moving a column while it runs: later rings and streaks start round the new centre; the
// streaks already made keep their paths.
TEST(StatusUp, SetPositionMovesOnlyLaterPieces) {
  EffectHarness h;
  const D3DXVECTOR3 a(0, 0, 0), b(10, 2, -4);
  auto* up = new CUpper(a, 0xC8C83232u, 1, true, 1);
  h.Step(0);
  h.Step(0.1);  // about 20 streaks round a
  const std::size_t before = h.Pieces().size();
  ASSERT_GE(before, 19u);
  std::vector<D3DXVECTOR3> ends;
  for (const RecordedPiece& p : h.Pieces()) ends.push_back(p.At(p.life).position);
  up->SetPosition(b);
  h.Step(0.1);
  ASSERT_GE(h.Pieces().size(), before + 19);
  for (std::size_t i = 0; i < h.Pieces().size(); ++i) {
    const RecordedPiece& p = h.Pieces()[i];
    const D3DXVECTOR3 centre = i < before ? a : b;
    const D3DXVECTOR3 off = p.start.position - centre;
    EXPECT_NEAR(off.y, 0, 1e-5f) << i;
    EXPECT_LE(std::hypot(off.x, off.z), 1.0f + 1e-5f) << i;  // within k x scale
    if (i < before) {
      EXPECT_EQ(p.At(p.life).position, ends[i]) << i;
    }
  }
  // The falling streaks follow their point the same way.
  while (InTable(up)) h.Step(0.1);
  auto* down = new CDowner(3, 1, a, 0xC8C83232u);
  h.ClearRecords();
  h.Step(0);
  h.Step(0.15);
  const std::size_t early = h.Pieces().size();
  ASSERT_GE(early, 9u);
  down->SetPosition(b);
  h.Step(0.15);
  ASSERT_GE(h.Pieces().size(), early + 9);
  for (std::size_t i = 0; i < h.Pieces().size(); ++i) {
    const D3DXVECTOR3 off = h.Pieces()[i].start.position - (i < early ? a : b);
    EXPECT_GE(off.y, 9 - 1e-4f) << i;
    EXPECT_LE(off.y, 10.5f + 1e-4f) << i;
    EXPECT_LE(std::hypot(off.x, off.z), 1.0f + 1e-5f) << i;
  }
}

// A streak falls from 9 to 10.5 units above the unit to 3 to 4.5 below it, drawing inwards to
// three quarters of its distance from the axis; with scale 0 the radius is still 1.
TEST(StatusDown, StreaksFallThroughTheUnit) {
  EffectHarness h;
  const D3DXVECTOR3 P(2, 1, 3);
  h.Create(EffectHarness::Request(2202, P, 0));
  h.Step(0);
  h.Step(1.0);
  const auto streaks = PiecesOf(h, "ball_02");
  ASSERT_EQ(streaks.size(), 60u);
  for (const RecordedPiece* p : streaks) {
    EXPECT_EQ(p->layer, 2);
    EXPECT_EQ(p->start.colour, 0xC8643296u);
    EXPECT_DOUBLE_EQ(p->life, 0.8);
    const D3DXVECTOR3 from = p->start.position - P, to = p->At(p->life).position - P;
    EXPECT_GE(from.y, 9 - 1e-4f);
    EXPECT_LE(from.y, 10.5f + 1e-4f);
    EXPECT_LE(to.y, -3 + 1e-4f);
    EXPECT_GE(to.y, -4.5f - 1e-4f);
    const float r0 = std::hypot(from.x, from.z), r1 = std::hypot(to.x, to.z);
    EXPECT_GE(r0, 0.3f - 1e-5f);
    EXPECT_LE(r0, 1.0f + 1e-5f);
    EXPECT_NEAR(r1, 0.75f * r0, 1e-4f);
    EXPECT_GT(p->start.halfSize.x, 0);
  }
}

// Each number's colour; every tick one cross and one small light, for seventeen ticks; the
// controller ends at 7/17 s.
TEST(CureBadStatus, EachTickMakesOneCrossAndOneLight) {
  const struct {
    int number;
    D3DCOLOR colour;
  } cases[] = {{2400, 0xA032C832u}, {2401, 0xA0C86496u}, {2402, 0xA0969632u},
               {2403, 0xA05050FFu}, {2404, 0xA0C86432u}, {2405, 0xA0FFFFFFu}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    EffectHarness h;
    h.Create(EffectHarness::Request(c.number, {0, 0, 0}, 4));
    h.Step(0);
    double ended = -1;
    for (int i = 0; i < 100 && ended < 0; ++i) {
      h.Step(1.0 / 60);
      if (h.CountEffects("CCureBadStatus") == 1 && h.LiveEffects() == 0) ended = h.Clock();
    }
    EXPECT_GE(ended, 7.0 / 17);
    EXPECT_LT(ended, 7.0 / 17 + 1.0 / 60);
    EXPECT_EQ(h.Trace(), "cross_00*17 ball_03*17 | ef109");
    for (const RecordedPiece& p : h.Pieces()) {
      EXPECT_EQ(p.kind, "CBBAfter");
      EXPECT_EQ(p.layer, 5);
      EXPECT_EQ(p.start.colour, c.colour);
      EXPECT_FALSE(p.depthTest);
      // Within R (the size) of a spot 0.7 R up, rising 1 to 1.5 R and turning three times.
      const D3DXVECTOR3 from = p.start.position - D3DXVECTOR3(0, 2.8f, 0);
      EXPECT_LE(D3DXVec3Length(&from), 4 + 1e-4f);
      const float rise = p.At(p.life).position.y - p.start.position.y;
      EXPECT_GE(rise, 4 - 1e-4f);
      EXPECT_LE(rise, 6 + 1e-4f);
      EXPECT_NEAR(p.At(p.life).angle, 6 * D3DX_PI, 1e-4f);
    }
    // The crosses are four times the lights' size in each tick.
    const auto crosses = PiecesOf(h, "cross_00"), lights = PiecesOf(h, "ball_03");
    for (std::size_t i = 0; i < crosses.size(); ++i)
      EXPECT_FLOAT_EQ(crosses[i]->start.halfSize.x, 4 * lights[i]->start.halfSize.x);
  }
}

TEST(CureBadStatus, ABlackColourDrawsOnLayerTwo) {
  EffectHarness h;
  NoteEffect(new CCureBadStatus(1, {0, 0, 0}, 0xA0000000u));
  h.Step(0);
  h.Step(0.1);
  ASSERT_FALSE(h.Pieces().empty());
  for (const RecordedPiece& p : h.Pieces()) EXPECT_EQ(p.layer, 2);
}

// The revival: two columns hanging from 9.6 S, crosses up to 1.0 s, swirl pairs from 1.2 s
// to the tenth; the strong form bursts once, with param1 sparkle pairs held to 0 to 100.
TEST(Revival, TheBurstAndItsSparklePairs) {
  const float kNaN = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    int number;
    float param1;
    int pairs;  // sparkle pairs of the burst; -1 for no burst
  } cases[] = {
      {506, 0, -1}, {506, 5, -1},   {2002, 0, 0},   {2002, 3.9f, 3}, {2002, -4, 0},
      {2002, kNaN, 0}, {2002, 100, 100}, {2002, 1e6f, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.number) + " param1 " + std::to_string(c.param1));
    EffectHarness h;
    h.Create(EffectHarness::Request(c.number, {0, 0, 0}, 1, c.param1));
    ASSERT_TRUE(h.RunToEnd(60));
    // The flash and each sparkle: a cross and a halo.
    const int sparkles = c.pairs < 0 ? 0 : 1 + 2 * c.pairs;
    EXPECT_EQ(h.CountPieces("cross_01"), sparkles);
    EXPECT_EQ(h.CountPieces("circle_01"), sparkles);
    EXPECT_EQ(CueList(h), c.pairs < 0 ? "ef107" : "ef107 ef108 ef112");
    EXPECT_EQ(h.CountPieces("wind_00"), 2 * CRevival::kSwirlPairs);
    EXPECT_EQ(h.CountPieces("effect01"), 2);
    for (const RecordedPiece* p : PiecesOf(h, "cross_01"))
      if (p->delay > 0) {
        EXPECT_LE(p->delay, 0.05 * (c.pairs - 1) + 1e-9);
      }
  }
}

// A step from below 1.2 s to past it bursts once and makes the swirls of the ticks it spans; a
// clock past 1.0 s makes no more crosses; the tenth swirl pair ends the controller.
TEST(Revival, LongStepsBurstOnceAndSkipTheCrosses) {
  EffectHarness h;
  h.Create(EffectHarness::Request(2002, {0, 0, 0}, 1, 2));
  h.Step(0);
  h.Step(0.5);
  const int crosses = h.CountPieces("cross_00");
  EXPECT_EQ(crosses, 25);
  h.Step(0.6);  // 1.1 s: past the crosses' end, before the burst
  EXPECT_EQ(h.CountPieces("cross_00"), crosses);
  EXPECT_EQ(h.CountPieces("wind_00"), 0);
  h.Step(0.25);  // 1.35 s: the burst, and the swirl ticks at 1.2 and 1.3 s
  EXPECT_EQ(h.CountPieces("cross_01"), 5);
  EXPECT_EQ(h.CountPieces("wind_00"), 4);
  EXPECT_EQ(h.LiveEffects(), 1);
  h.Step(0.1);
  EXPECT_EQ(h.CountPieces("cross_01"), 5);  // once only
  h.Step(5);  // the rest of the swirls at once, up to the tenth pair
  EXPECT_EQ(h.CountPieces("wind_00"), 20);
  EXPECT_EQ(h.LiveEffects(), 0);
  EXPECT_EQ(CueList(h), "ef107 ef108 ef112");
}

// The columns: anchored 9.6 S above the unit, hanging from their top edge and growing down to
// 6 S while their textures slide apart; white for the strong form, blue otherwise.
TEST(Revival, TheColumnsHangFromHighAbove) {
  for (int number : {506, 2002}) {
    EffectHarness h;
    h.Create(EffectHarness::Request(number, {1, 2, 3}, 2));
    const auto columns = PiecesOf(h, "effect01");
    ASSERT_EQ(columns.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
      const RecordedPiece& p = *columns[i];
      EXPECT_EQ(p.kind, "CPrimitive");
      EXPECT_EQ(p.start.position, D3DXVECTOR3(1, 2 + 19.2f, 3));
      EXPECT_EQ(p.start.pivot, D3DXVECTOR2(0, 1));
      EXPECT_EQ(p.start.colour, number == 2002 ? 0x50FFFFFFu : 0x505A5AE6u);
      EXPECT_FALSE(p.depthTest);
      EXPECT_FLOAT_EQ(p.At(p.life).halfSize.y, -12);
      EXPECT_FLOAT_EQ(p.At(p.life).halfSize.x, 2.4f);
      EXPECT_FLOAT_EQ(p.At(1.0).rect.x, i == 0 ? 0.5f : -0.5f);
    }
  }
}

// The strong ground flame raises a silent column of its colour at each flame's foot.
TEST(StatusUp, TheStrongGroundFlameRaisesAColumnPerFlame) {
  for (int number : {13717, 13766}) {
    EffectHarness h;
    h.Create(EffectHarness::Request(number, {0, 0, 0}, 1, 3));
    h.Run(1.0, 60);
    const int columns = number == 13766 ? 3 : 0;
    EXPECT_EQ(h.CountEffects("CUpper"), columns);
    int streaks = 0;
    for (const RecordedPiece& p : h.Pieces())
      if (p.texture == "ball_02" && p.life == 0.3) {
        ++streaks;
        EXPECT_EQ(p.start.colour, 0xC8C85032u);
      }
    EXPECT_EQ(streaks, columns * CUpper::kStreakCount);
    for (const RecordedCue& c : h.Cues()) EXPECT_NE(c.name, "ef802");
  }
}

// The battle keeps what 2500 hands back (the aura it grants a unit), while the column stays
// with the effect table.
TEST(StatusUp, TheBattleKeepsTheAuraOf2500) {
  EffectHarness h;
  const std::shared_ptr<CEffect> aura =
      velmora::effect::launch_shared_effect(EffectHarness::Request(2500, {0, 0, 0}, 1, 0, 1));
  ASSERT_NE(dynamic_cast<CEffectEnchant*>(aura.get()), nullptr);
  EXPECT_FALSE(InTable(aura.get()));
  EXPECT_EQ(h.CountEffects("CUpper"), 1);
  for (const RecordedEffect& e : h.Effects())
    if (e.kind == "CUpper") {
      EXPECT_TRUE(InTable(e.effect));
    }
}

class StatusUpGpu : public GpuTest {};

// With a device the column's rings stand: a cut cone every 0.05 s, clear at its rim and 0.8
// of the colour's alpha at its foot, flattening to the scale while it widens; rainbow rings
// go on with their colours from one column to the next.
TEST_F(StatusUpGpu, TheRingsAreFlatteningConesInTheRainbow) {
  EffectHarness h;
  const int ringStart = CUpper::ringCursor;
  std::vector<D3DCOLOR> feet;
  for (D3DCOLOR colour : {0xC83232C8u, 0xC8000000u, 0xC8000000u}) {
    auto* up = new CUpper({0, 1, 0}, colour, 1, false, 2);
    h.Step(0);
    while (InTable(up)) {
      h.Step(1.0 / 60);
      for (const RecordedEffect& e : h.Effects()) {
        if (e.kind != "CEffectModel" || e.frame != h.Frame()) continue;
        const auto* m = static_cast<const CEffectModel*>(e.effect);
        EXPECT_EQ(m->start.top >> 24, 0u);
        EXPECT_EQ(m->start.bottom >> 24, 160u);
        EXPECT_EQ(m->start.scale, D3DXVECTOR3(1.4f, 8, 1.4f));
        EXPECT_EQ(m->scaleChannel.p1, D3DXVECTOR3(2, 0, 2));
        EXPECT_EQ(m->position, D3DXVECTOR3(0, 1, 0));
        EXPECT_EQ(m->alphaChannel.ease, EaseLinear);
        EXPECT_DOUBLE_EQ(m->life, 0.3);
        if (colour == 0xC83232C8u) {
          EXPECT_EQ(m->start.bottom, 0xA03232C8u);
        } else {
          feet.push_back(m->start.bottom & 0x00FFFFFFu);
        }
      }
    }
  }
  ASSERT_GE(feet.size(), 10u);
  for (std::size_t i = 0; i < feet.size(); ++i) EXPECT_EQ(feet[i], RainbowAfter(ringStart, static_cast<int>(i))) << i;
  EXPECT_EQ(CUpper::ringCursor, (ringStart + static_cast<int>(feet.size())) % 7);
}

}  // namespace
