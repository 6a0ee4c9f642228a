// The knife skills: the pieces and cues of every number, the colour shares of a slash, the
// streak clock of the knife skill, the strike's angle, the side strike's swirl and delayed
// burst, and the flurries' counts, intervals, angles and clamp.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "effects/effect_harness.h"
#include "effects/knife_skills.h"

namespace {

using namespace efEffect;

std::vector<const RecordedPiece*> PiecesOf(const EffectHarness& h, const std::string& texture) {
  std::vector<const RecordedPiece*> out;
  for (const RecordedPiece& p : h.Pieces())
    if (p.texture == texture) out.push_back(&p);
  return out;
}

std::vector<const CKnifeSkill*> KnivesOf(const EffectHarness& h) {
  std::vector<const CKnifeSkill*> out;
  for (const RecordedEffect& e : h.Effects())
    if (e.kind == "CKnifeSkill") out.push_back(static_cast<const CKnifeSkill*>(e.effect));
  return out;
}

std::vector<double> CueDelays(const EffectHarness& h, const std::string& name) {
  std::vector<double> out;
  for (const RecordedCue& c : h.Cues())
    if (c.name == name) out.push_back(c.delay);
  return out;
}

// A strike: the spark hit (17 streaks and two glows), its three soft rings, 24 streaks, 32
// sparks and the knife's three streaks; a stab: two flashes, twelve hit streaks, three knife
// streaks and "se908".
const std::string kSlash = "circle_11*2 hit1*2 hit2*12 ball_03*3 | se908 sb020";
const std::string kBurst =
    "circle_11*6 circle_02*6 circle_04*4 ball_03*40 shine_00*4 circle_30*6 hit2*48 ball_02*64 | sb006 se908 se909 ef933 "
    "ef044 ef703";
const std::string kCross =
    "circle_11*3 circle_04*2 ball_03*20 shine_00*2 circle_30*3 hit2*24 ball_02*32 | se909 ef933 ef044 ef703";
std::string Stabs(int n) {
  std::string cues;
  for (int i = 0; i < n; ++i) cues += " se908";
  return "hit1*" + std::to_string(2 * n) + " hit2*" + std::to_string(12 * n) + " ball_03*" + std::to_string(3 * n) +
         " |" + cues;
}

// number -> its pieces and cues over its whole life, and the knife skills it makes.
TEST(KnifeSkills, EveryNumberMakesItsPiecesAndCues) {
  struct Case {
    int number;
    float param1, param2;
    std::string trace;
    int knives;
  } cases[] = {
      {13781, 0, 0, kSlash, 1},
      {200, 0, 0, kSlash, 1},
      {13807, 0, 0, kSlash, 1},
      {20400, 0, 0, kSlash, 1},
      {201, 30, 0, kCross, 1},
      {13808, 30, 0, kCross, 1},
      {20401, 30, 0, kCross, 1},
      {2504, 0, 0, kBurst, 2},
      {13783, 0, 0, kBurst, 2},
      {20100, 0, 0, kBurst, 2},
      {13810, 0, 0,
       "wind_00*1 circle_11*3 circle_04*2 ball_03*17 shine_00*2 circle_30*3 hit2*24 ball_02*32 | se907 se909 ef933 ef044 "
       "ef703 sb002",
       0},
      {20030, 0, 0, Stabs(2), 2},
      {20030, 3, 0.1, Stabs(3), 3},
      {20031, 0, 0, Stabs(6), 6},
      {20220, 0, 0, Stabs(6), 6},
      {2506, 0, 0, Stabs(16), 16},
      {20032, 0, 0, Stabs(16), 16},
      {13811, 5, 0.5, Stabs(16), 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    EffectHarness h;
    EXPECT_EQ(h.Create(EffectHarness::Request(c.number, {0, 1, 0}, 1.5f, c.param1, c.param2)), nullptr);
    EXPECT_TRUE(h.RunToEnd(60));
    EXPECT_EQ(h.Trace(), c.trace);
    EXPECT_EQ(h.CountEffects("CKnifeSkill"), c.knives);
  }
}

// A slash of colour alpha 200: rings at half (100), flashes at 4/5 (160), knife streaks at 3/5
// (120); the rings and flashes 0.05 s apart; the knife's streaks flatten from 6 s × 1/20 high
// into lines 6 s wide at rotation −0.1.
TEST(KnifeSkills, ASlashSharesItsColourOut) {
  EXPECT_EQ(AtHalf(0xC9643296u), 0x64643296u);  // the lowest bit is cleared first
  EXPECT_EQ(AtFifths(0xC8643296u, 4), 0xA0643296u);
  EXPECT_EQ(AtFifths(0xC8643296u, 3), 0x78643296u);
  for (int number : {13781, 200}) {
    SCOPED_TRACE(number);
    const D3DCOLOR rgb = number == 13781 ? 0x643296u : 0x6464C8u;
    EffectHarness h;
    h.Create(EffectHarness::Request(number, {0, 1, 0}, 2));
    h.RunToEnd(60);
    int rings = 0, flashes = 0, streaks = 0;
    for (const RecordedPiece& p : h.Pieces()) {
      if (p.texture == "circle_11") {
        EXPECT_EQ(p.start.colour, 0x64000000u | rgb);
        EXPECT_NEAR(p.delay, 0.05 * rings++, 1e-9);
      } else if (p.texture == "hit1") {
        EXPECT_EQ(p.start.colour, 0xA0000000u | rgb);
        EXPECT_NEAR(p.delay, 0.05 * flashes++, 1e-9);
        EXPECT_NEAR(p.At(p.life).halfSize.x, 3.2f, 1e-5f);
        EXPECT_FALSE(p.depthTest);
      } else if (p.texture == "ball_03") {
        ++streaks;
        EXPECT_EQ(p.start.colour, 0x78000000u | rgb);
        EXPECT_NEAR(p.start.angle, -0.1f, 1e-6f);
        EXPECT_NEAR(p.start.halfSize.y, 12 / 20.0f, 1e-6f);
        const CBillboard end = p.At(p.life);
        EXPECT_NEAR(end.halfSize.x, 12, 1e-4f);
        EXPECT_NEAR(end.halfSize.y, 0, 1e-6f);
        EXPECT_NEAR(p.life, 0.2, 1e-9);
      }
    }
    EXPECT_EQ(rings, 2);
    EXPECT_EQ(flashes, 2);
    EXPECT_EQ(streaks, 3);
  }
}

// One streak per 0.04 s of age: a step that spans two periods makes two, and a long frame
// never more than the three a knife makes.
TEST(KnifeSkills, TheKnifeMakesAStreakEachPeriodAndNoMoreThanThree) {
  {
    EffectHarness h;
    auto* knife = new CKnifeSkill({0, 0, 0}, 3, 0xFFFFFFFFu, 0.5f, 1);
    h.Step(1.0 / 60);  // the first update has step 0
    EXPECT_EQ(h.CountPieces("ball_03"), 0);
    h.Step(0.085);
    EXPECT_EQ(h.CountPieces("ball_03"), 2);
    EXPECT_TRUE(InTable(knife));
    h.Step(0.04);
    EXPECT_EQ(h.CountPieces("ball_03"), 3);
    EXPECT_FALSE(InTable(knife));
  }
  EffectHarness h;
  auto* knife = new CKnifeSkill({0, 0, 0}, 3, 0xFFFFFFFFu, 0.5f, 1);
  h.Step(0);
  h.Step(5.0);
  EXPECT_EQ(h.CountPieces("ball_03"), 3);
  EXPECT_FALSE(InTable(knife));
}

// The cross strike's angle: param1 in degrees, plus 360 when negative, then 360 minus it when
// the direction is negative. The burst strikes twice at −pi/2 − 0.1 with their own sparks.
TEST(KnifeSkills, StrikesTakeTheirAngle) {
  struct Case {
    float param1, direction, degrees;
  } cases[] = {{30, 1, 30}, {-30, 1, 330}, {-30, -1, 30}, {30, -1, 330}};
  for (const Case& c : cases) {
    EffectHarness h;
    EffectRequest r = EffectHarness::Request(201, {0, 0, 0}, 1, c.param1);
    r.direction = c.direction;
    h.Create(r);
    const auto knives = KnivesOf(h);
    ASSERT_EQ(knives.size(), 1u);
    EXPECT_NEAR(knives[0]->rotation, c.degrees * D3DX_PI / 180, 1e-5f) << c.param1 << " " << c.direction;
    EXPECT_NEAR(knives[0]->size, 7.5f, 1e-6f);
    EXPECT_EQ(knives[0]->colour, 0x786464C8u);
  }
  EffectHarness h;
  h.Create(EffectHarness::Request(2504, {0, 0, 0}, 1));
  const auto knives = KnivesOf(h);
  ASSERT_EQ(knives.size(), 2u);
  for (const CKnifeSkill* knife : knives) {
    EXPECT_NEAR(knife->rotation, -D3DX_PI / 2 - 0.1f, 1e-6f);
    EXPECT_EQ(knife->colour, 0x78643296u);
  }
  const auto sparks = PiecesOf(h, "ball_02");
  ASSERT_EQ(sparks.size(), 64u);
  EXPECT_NE(sparks[0]->start.position, sparks[32]->start.position);
  for (const RecordedPiece* p : sparks) {
    EXPECT_LT(p->delay, 0.2);
    const CBillboard end = p->At(p->life);
    EXPECT_LE(D3DXVec3Length(&end.position), 0.9f * 0.8f + 1e-4f);  // 0.9 r with r up to 0.8 s
  }
}

// 13810: "se907" at once; the swirl turns once backwards on the ground while its centre
// circles; 0.15 s later the burst at 0.8 s to the side of the direction (d = 0: along +x).
TEST(KnifeSkills, TheSideStrikeSwirlsThenBurstsBeside) {
  struct Case {
    float d;
    D3DXVECTOR3 burst;
  } cases[] = {{0, {2.6f, 0, 1}}, {D3DX_PI / 2, {1, 0, -0.6f}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.d);
    EffectHarness h;
    EffectRequest r = EffectHarness::Request(13810, {1, 0, 1}, 2);
    r.direction = c.d;
    h.Create(r);
    EXPECT_EQ(h.Trace(), "wind_00*1 | se907");
    const RecordedPiece& swirl = h.Pieces()[0];
    EXPECT_EQ(swirl.kind, "CPrimitive");
    EXPECT_NEAR(swirl.life, 0.3, 1e-9);
    const float turn = c.d + D3DX_PI / 2;
    EXPECT_NEAR(swirl.At(0).pivot.x, 0.5f, 1e-5f);
    EXPECT_NEAR(swirl.At(0).pivot.y, 0, 1e-5f);
    EXPECT_NEAR(swirl.At(0.075).pivot.x, 0, 1e-5f);
    EXPECT_NEAR(swirl.At(0.075).pivot.y, 0.5f, 1e-5f);
    EXPECT_NEAR(swirl.At(0.15).pivot.x, -0.5f, 1e-5f);
    EXPECT_NEAR(swirl.At(0.3).angle, turn - 2 * D3DX_PI, 1e-5f);
    EXPECT_NEAR(swirl.At(0.3).halfSize.x, 2, 1e-5f);
    h.Run(0.1, 60);
    EXPECT_EQ(h.CountPieces("circle_11"), 0);
    h.Run(0.1, 60);
    ASSERT_EQ(h.CountPieces("circle_11"), 3);
    for (const RecordedPiece& p : h.Pieces()) {
      if (p.texture != "circle_11") continue;
      EXPECT_NEAR(p.start.position.x, c.burst.x, 1e-5f);
      EXPECT_NEAR(p.start.position.z, c.burst.z, 1e-5f);
    }
    for (const RecordedPiece* p : PiecesOf(h, "ball_02")) EXPECT_LT(p->delay, 0.1);
    EXPECT_TRUE(h.RunToEnd(60));
  }
}

// The flurry stabs its spot at 45, 135, 225 and 315 degrees in turn, one every interval
// (0.2 s by default, also for a negative param2); param1 is truncated (2.9 gives two stabs).
// The scatter stabs spots 1.4 s round the point, 0.7 s up.
TEST(KnifeSkills, FlurriesStabOneEveryInterval) {
  struct Case {
    int number;
    float param1, param2;
    int stabs;
    double interval;
  } cases[] = {
      {20030, 0, 0, 2, 0.2},    {20030, 2.9f, -1, 2, 0.2}, {20030, 6, 0.1f, 6, 0.1},
      {20031, 0, 0, 6, 0.06},   {20220, -4, 0, 6, 0.06},   {2506, 0, 0, 16, 0.03},
      {20032, 3, 0.25f, 3, 0.25}, {13811, 3, 0.25f, 16, 0.03},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    EffectHarness h;
    h.Create(EffectHarness::Request(c.number, {1, 0, 1}, 2, c.param1, c.param2));
    const auto knives = KnivesOf(h);
    ASSERT_EQ(static_cast<int>(knives.size()), c.stabs);
    const auto cues = CueDelays(h, "se908");
    ASSERT_EQ(static_cast<int>(cues.size()), c.stabs);
    for (int i = 0; i < c.stabs; ++i) {
      EXPECT_NEAR(knives[i]->time, -i * c.interval, 1e-6);
      EXPECT_NEAR(cues[i], i * c.interval, 1e-6);
      EXPECT_NEAR(knives[i]->size, 15, 1e-5f);
      EXPECT_EQ(knives[i]->colour, 0x786464C8u);
      EXPECT_NEAR(knives[i]->thickness, 0.7f, 1e-6f);
      const D3DXVECTOR3 at = knives[i]->position;
      if (c.number == 20030) {
        EXPECT_NEAR(knives[i]->rotation, i * D3DX_PI / 2 + D3DX_PI / 4, 1e-5f);
        EXPECT_EQ(at, D3DXVECTOR3(1, 0, 1));
      } else {
        EXPECT_NEAR(at.y, 1.4f, 1e-5f);
        EXPECT_NEAR(std::hypot(at.x - 1, at.z - 1), 2.8f, 1e-4f);
      }
    }
    EXPECT_TRUE(h.RunToEnd(60));
  }
}

// A count from data is held: param1 = 1e6 makes kMaxKnifeStabs stabs, not a million; a NaN
// or a count below 1 takes the number's own count.
TEST(KnifeSkills, TheStabCountIsClamped) {
  for (int number : {20030, 20031, 20220, 2506, 20032}) {
    SCOPED_TRACE(number);
    EffectHarness h;
    h.Create(EffectHarness::Request(number, {0, 0, 0}, 1, 1e6f, 0.01f));
    EXPECT_EQ(h.CountEffects("CKnifeSkill"), kMaxKnifeStabs);
    EXPECT_EQ(h.CountPieces("hit1"), 2 * kMaxKnifeStabs);
    EXPECT_TRUE(h.RunToEnd(60));
  }
  EXPECT_EQ(KnifeStabCount(1e6f, 2), kMaxKnifeStabs);
  EXPECT_EQ(KnifeStabCount(kMaxKnifeStabs + 0.5f, 2), kMaxKnifeStabs);
  EXPECT_EQ(KnifeStabCount(NAN, 6), 6);
  EXPECT_EQ(KnifeStabCount(0.5f, 16), 16);
  EXPECT_EQ(KnifeStabCount(-1e9f, 2), 2);
  EXPECT_EQ(KnifeStabCount(5, 2), 5);
}

}  // namespace
