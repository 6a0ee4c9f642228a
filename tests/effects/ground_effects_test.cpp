// The ground effects without a device: what each number makes and plays, the set trap's
// standing and fading, the ground fire's pre-run and its two stop operations, the kill hit's
// three ticks, the shear blast's two numbers and the grids' layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "effects/effect_harness.h"
#include "effects/ground_effects.h"
#include "framework/effect/effect.h"
#include "platform/image/png_file.h"

namespace {

using namespace efEffect;

// number -> what it makes when created, and in all by its end at 60 frames a second (the
// models of the ring pulse and the crush funnels need a device: see the GPU test). Without a
// model file the crush blocks end at their first update.
TEST(GroundEffects, EachNumberMakesItsPiecesAndCues) {
  const std::string crushCues = [] {
    std::string s;
    for (int i = 0; i < 25; ++i) s += " ef073 ef060";
    return s;
  }();
  struct Case {
    int number;
    std::string created;
    std::string ended;
  } cases[] = {
      {509, " | ef70z2 ef933", " | ef70z2 ef933"},
      {802, "ball_03*2 circle_11*2 hit1*2 hit2*12 | sb021 sb023",
       "ball_03*8 circle_11*2 hit1*2 hit2*12 | sb021 sb023"},
      {13790, "spark_ball*24 hit2*12 | ef073 ef060 ef061 ef704 ef803",
       "spark_ball*24 hit2*12 recite_0*3 ball_03*24 explo_00*64 | ef073 ef060 ef061 ef704 ef803"},
      {13791,
       "hit2*28 shine_00*2 ball_03*1 explo_16*40 circle_11*2 circle_04*1 | ef073 ef060 ef061 ef704 ef803 ef703 "
       "ef078c",
       "hit2*28 shine_00*2 ball_03*23 explo_16*40 circle_11*2 circle_04*1 ball_05*8 explo_00*168 | ef073 ef060 "
       "ef061 ef704 ef803 ef703 ef078c"},
      {2510, "ball_05*13 circle_02*13 ball_02*104 circle_04*13 | ef060 ef061 ef073 ef810",
       "ball_05*13 circle_02*13 ball_02*104 circle_04*13 wind_00*12 | ef060 ef061 ef073 ef810"},
      {2509, "circle_18*25 |" + crushCues + " ef077 ef073 ef810 ef803 ef806",
       "circle_18*25 |" + crushCues + " ef077 ef073 ef810 ef803 ef806"},
      {30001, "s_spiderweb*7 circle_17*1 | ef107 ef075b ef098 ef103",
       "s_spiderweb*7 circle_17*1 | ef107 ef075b ef098 ef103"},
      {30002, "wind_00*10 ball_03*20 | ef600", "wind_00*10 ball_03*20 | ef600"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    EffectHarness h;
    EXPECT_EQ(h.Create(EffectHarness::Request(c.number, {0, 0, 0}, 1, 1)), nullptr);
    EXPECT_EQ(h.Trace(), c.created);
    EXPECT_TRUE(h.RunToEnd(60, 5));
    EXPECT_EQ(h.Trace(), c.ended);
  }
}

// 13791 and 29000 are one effect; at size 0 both shear effects still make every piece and
// play every cue.
TEST(GroundEffects, TheShearBlastHasTwoNumbersAndSizeZeroStillMakesEverything) {
  auto trace = [](int number, float scale) {
    EffectHarness h(7);
    h.Create(EffectHarness::Request(number, {1, 2, 3}, scale));
    h.RunToEnd(60, 5);
    return h.Trace();
  };
  EXPECT_EQ(trace(13791, 2), trace(29000, 2));
  EXPECT_EQ(trace(13791, 0), trace(13791, 1));
  EXPECT_EQ(trace(13790, 0), trace(13790, 1));
}

// The shear hit's five cues come with its controller in the creator's frame; its flash is
// built in the controller's first update.
TEST(GroundEffects, TheShearHitCuesComeAtOnceAndItsFlashOneUpdateLater) {
  EffectHarness h;
  h.Create(EffectHarness::Request(13790, {0, 0, 0}, 1));
  EXPECT_EQ(h.Cues().size(), 5u);
  EXPECT_EQ(h.CountPieces("recite_0"), 0);
  EXPECT_EQ(h.CountEffects("CShearHit"), 1);
  h.Step(1.0 / 60);
  EXPECT_EQ(h.CountPieces("recite_0"), 3);
  EXPECT_EQ(h.CountPieces("ball_03"), 24);
}

// The grids are diamonds: 13 bursts 0.5 S apart for 2510, the rows 0.02 s apart in start age;
// 25 blocks 5/12 S apart for 2509, the centre one sunk by its own size.
// The shear hit draws "recite_0" in the darkening layer too, where a picture's colour darkens
// the scene whatever its alpha: the demo's picture is black wherever it is clear, so only its
// flares darken and not the square around them.
TEST(GroundEffects, TheShearHitsFlareSheetIsBlackWhereItIsClear) {
  int w = 0, h = 0;
  std::vector<std::uint32_t> pixels;
  ASSERT_TRUE(platform::ReadPngFile(std::string(VOSTREL_SOURCE_DIR) + "/content/bmp/effect/recite_0.png", &w, &h,
                                    &pixels));
  int clear = 0;
  for (const std::uint32_t p : pixels) {
    const std::uint32_t a = p >> 24, r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    if (a == 0) ++clear;
    EXPECT_LE(std::max({r, g, b}), a) << std::hex << p;
    if (std::max({r, g, b}) > a) break;
  }
  EXPECT_GT(clear, w * h / 4);
}

TEST(GroundEffects, TheGridsAreDiamondsWithTheirSpacingAndWave) {
  {
    EffectHarness h;
    h.Create(EffectHarness::Request(2510, {0, 0, 0}, 10));
    std::vector<const RecordedPiece*> flames;
    for (const RecordedPiece& p : h.Pieces())
      if (p.texture == "ball_05") flames.push_back(&p);
    ASSERT_EQ(flames.size(), 13u);
    for (const RecordedPiece* p : flames) {
      const float z = p->start.position.z;
      EXPECT_NEAR(std::fmod(std::abs(p->start.position.x), 5.0f), 0, 1e-4);
      EXPECT_LE(std::abs(p->start.position.x) + std::abs(z), 10.0f + 1e-4f);
      // The row at z = -10 starts 0.04 s into its life, the row at z = 10 0.04 s late.
      EXPECT_NEAR(p->snapshot->time, -0.02 * (z / 5), 1e-9);
      EXPECT_EQ(p->start.pivot, D3DXVECTOR2(0, 1));
      EXPECT_FALSE(p->depthTest);
    }
  }
  {
    EffectHarness h;
    h.Create(EffectHarness::Request(2509, {0, 0, 0}, 12));
    std::vector<const CCrush*> blocks;
    for (const RecordedEffect& e : h.Effects())
      if (e.kind == "CCrush") blocks.push_back(static_cast<const CCrush*>(e.effect));
    ASSERT_EQ(blocks.size(), 25u);
    int centre = 0;
    for (const CCrush* b : blocks) {
      const int d = static_cast<int>(std::lround((std::abs(b->position.x) + std::abs(b->position.z)) / 5));
      const float k = 2 - 0.5f * static_cast<float>(d);
      EXPECT_LE(d, 3);
      EXPECT_FLOAT_EQ(b->position.y, -k);
      EXPECT_EQ(b->extent, D3DXVECTOR3(2 * k, 4 * k, 2 * k));
      EXPECT_FLOAT_EQ(b->fallHeight, -8 * k);
      EXPECT_TRUE(b->cues);
      centre += d == 0;
    }
    EXPECT_EQ(centre, 1);
  }
}

// The crush block's fade: whole until 1.95 s, then linear to nothing at 2.45 s.
TEST(GroundEffects, TheCrushFadesBetweenItsFadeStartAndItsEnd) {
  struct Case {
    double t;
    float alpha;
  } cases[] = {{0, 1}, {1.9, 1}, {1.95, 1}, {2.2, 0.5f}, {2.45, 0}, {3, 0}};
  for (const Case& c : cases) EXPECT_NEAR(CCrush::FadeAlpha(c.t), c.alpha, 1e-6) << c.t;
  EXPECT_DOUBLE_EQ(CCrush::kEndTime, 2.45);
}

const CSetTrap* Trap(CEffect* e) { return dynamic_cast<const CSetTrap*>(e); }

// The trap stands until SetAlpha(0): its kept pieces pop up in 0.3 s and then hold. Another
// value does nothing; 0 fades it in half a second and a second 0 does not restart the fade.
TEST(GroundEffects, TheSetTrapStandsUntilToldAndFadesInHalfASecond) {
  EffectHarness h;
  CEffect* e = h.Create(EffectHarness::Request(30000, {0, 0, 0}, 2));
  const CSetTrap* trap = Trap(e);
  ASSERT_NE(trap, nullptr);
  ASSERT_EQ(trap->kept.size(), 3u);
  EXPECT_EQ(trap->kept[0]->layer, 6);
  h.Run(0.2, 60);
  EXPECT_LT(trap->kept[2]->halfSize.x, 2.4f);
  h.Run(0.15, 60);  // past 0.3 s of age (the first frame is the start frame, step 0)
  EXPECT_NEAR(trap->kept[2]->halfSize.x, 2.4f, 1e-4);  // 1.2 S
  h.Run(10, 60);
  EXPECT_EQ(h.LiveEffects(), 1);
  EXPECT_NEAR(trap->kept[1]->halfSize.x, 1.6f, 1e-4);  // 0.8 S, held past its life
  e->SetAlpha(5);
  h.Run(1, 60);
  EXPECT_EQ(trap->fadeDuration, 0);
  EXPECT_EQ(trap->kept[1]->colour, 0xC86464C8u);
  e->SetAlpha(0);
  h.Run(0.25, 64);
  EXPECT_NEAR(trap->fadeElapsed, 0.25, 1e-9);
  EXPECT_EQ(trap->kept[0]->colour >> 24, 0x32u);  // 0x64 × 0.5
  EXPECT_EQ(trap->kept[1]->colour >> 24, 0x64u);  // 0xC8 × 0.5
  e->SetAlpha(0);
  EXPECT_NEAR(trap->fadeElapsed, 0.25, 1e-9);
  h.Run(0.25 - 1.0 / 64, 64);
  EXPECT_EQ(h.LiveEffects(), 1);
  h.Step(1.0 / 64);
  EXPECT_EQ(h.LiveEffects(), 0);
}

// While the trap's clock group is frozen neither its pieces nor its fade advance.
TEST(GroundEffects, AFrozenTrapNeitherGrowsNorFades) {
  EffectHarness h;
  CEffect* e = h.Create(EffectHarness::Request(30000, {0, 0, 0}, 1));
  const CSetTrap* trap = Trap(e);
  ASSERT_NE(trap, nullptr);
  e->SetAlpha(0);
  const unsigned saved = g_effectUpdateMask;
  g_effectUpdateMask = 0;
  h.Run(1, 60);
  g_effectUpdateMask = saved;
  EXPECT_EQ(trap->fadeElapsed, 0);
  EXPECT_EQ(trap->kept[0]->time, 0);
  EXPECT_TRUE(InTable(e) || h.LiveEffects() > 0);
}

CGroundFire* Fire(CEffect* e) { return dynamic_cast<CGroundFire*>(e); }

// Right after creation the fire holds one puff per 0.06 s of its 0.6 s pre-run (the smoke of
// its 3 s), the first made the oldest, each as old as if emitted in real time.
TEST(GroundEffects, GroundFireAndSmokeArePreAged) {
  struct Case {
    int number;
    int puffs;
    int layer;
    double life;
  } cases[] = {{30020, 10, 5, 0.6}, {30021, 50, 2, 3.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    EffectHarness h;
    CGroundFire* fire = Fire(h.Create(EffectHarness::Request(c.number, {0, 0, 0}, 1)));
    ASSERT_NE(fire, nullptr);
    EXPECT_FALSE(InTable(fire));
    EXPECT_EQ(fire->preAge, 0);
    ASSERT_EQ(h.CountPieces("smoke_00"), c.puffs);
    EXPECT_TRUE(h.Cues().empty());
    double previous = c.life + 1;
    for (const RecordedPiece& p : h.Pieces()) {
      EXPECT_EQ(p.layer, c.layer);
      EXPECT_DOUBLE_EQ(p.life, c.life);
      const double age = p.snapshot->time;
      EXPECT_LT(age, previous);
      EXPECT_GT(age, 0);
      EXPECT_LE(age, c.life);
      previous = age;
    }
  }
}

// SetColor with alpha 0 stops the emitter, another colour does not; SetAlpha(0) stops it too.
// The update that sees the flag still makes the puffs of its ticks. A frozen clock (step 0)
// makes nothing and keeps it.
TEST(GroundEffects, GroundFireStopsAtColourAlphaZero) {
  EffectHarness h;
  CGroundFire* fire = Fire(CreateEffect(EffectHarness::Request(30020, {0, 0, 0}, 1)));
  ASSERT_NE(fire, nullptr);
  h.ClearRecords();
  EXPECT_TRUE(fire->Update(0));
  EXPECT_EQ(h.CountPieces("smoke_00"), 0);
  fire->SetColor(0x01000000u);
  EXPECT_EQ(fire->stopped, 0);
  fire->SetAlpha(7);
  EXPECT_EQ(fire->stopped, 0);
  fire->SetColor(0x00FFFFFFu);
  EXPECT_EQ(fire->stopped, 1);
  fire->time += 0.12;
  EXPECT_FALSE(fire->Update(0.12));
  EXPECT_EQ(h.CountPieces("smoke_00"), 2);
  delete fire;

  CGroundFire* smoke = Fire(CreateEffect(EffectHarness::Request(30021, {0, 0, 0}, 1)));
  ASSERT_NE(smoke, nullptr);
  smoke->SetAlpha(0);
  EXPECT_FALSE(smoke->Update(0));
  delete smoke;
}

// The kill hit's controller draws its X three times 0.04 s apart; a long step makes at most
// six slashes. At scale 1 a slash grows to 6 units and starts 0.3 units thick.
TEST(GroundEffects, TheKillHitDrawsItsCrossThreeTimes) {
  for (double step : {1.0 / 60, 1.0}) {
    SCOPED_TRACE(step);
    EffectHarness h;
    h.Create(EffectHarness::Request(802, {0, 0, 0}, 1));
    h.ClearRecords();
    h.Step(0);
    for (int i = 0; i < 20; ++i) h.Step(step);
    EXPECT_EQ(h.CountPieces("ball_03"), 6);
    EXPECT_EQ(h.CountEffects("CKillHit"), 0);
    for (const RecordedPiece& p : h.Pieces()) {
      EXPECT_FLOAT_EQ(p.start.halfSize.y, 0.3f);
      EXPECT_FLOAT_EQ(p.At(0.2).halfSize.x, 6.0f);
      EXPECT_FALSE(p.depthTest);
    }
  }
}

// The spark fountain's swirl count comes from its duration: none below 0.1 s, ten for 1 s.
TEST(GroundEffects, TheSparkFountainSwirlsFollowItsDuration) {
  struct Case {
    float duration;
    int swirls;
  } cases[] = {{0.05f, 0}, {1.0f, 10}, {0.35f, 3}};
  for (const Case& c : cases) {
    EffectHarness h;
    h.Create(EffectHarness::Request(30002, {0, 0, 0}, 1, c.duration));
    EXPECT_EQ(h.CountPieces("wind_00"), c.swirls) << c.duration;
    EXPECT_EQ(h.CountPieces("ball_03"), 20);
    ASSERT_EQ(h.Cues().size(), 1u);
  }
}

}  // namespace
