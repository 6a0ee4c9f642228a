// The sword finishers: what each number makes at once (pieces, cues, effects; "ef077" only for
// 13802 and 20432), sword skill 04 ending with its sixth cone even inside one long step (and
// then without that step's smoke), sword skill 05's two opposite arms winding out to R, and the
// smoke crown rising one puff after another.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "effects/effect_harness.h"
#include "effects/sword_finishers.h"

namespace {

using namespace efEffect;

std::string Repeated(const std::string& cues, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += (i ? " " : "") + cues;
  return out;
}

TEST(SwordFinishers, EachNumberMakesItsPiecesCuesAndEffects) {
  const std::string hit10 = "se910 se911 ef060 ef073 ef704";
  const std::string burst = "circle_11*2 circle_04*1 | ef060 ef073 ef704 ef810 ef810 ef810 ef933 ef063 ef064 ef072";
  struct Case {
    int number;
    std::string trace;
    int hits, smokes, pillars, spirals, attacks, models;
  } cases[] = {
      {13787, "circle_04*2 | " + hit10, 1, 2, 0, 0, 0, 0},
      {13788, "circle_04*2 | " + Repeated(hit10, 7) + " ef078c ef079", 7, 0, 0, 0, 0, 0},
      {13801, "circle_11*2 circle_04*1 beam_02*1 ball_02*3 | se909 ef077 ef933 ef931 ef803 ef063 ef064 ef072", 0, 0,
       1, 0, 0, 0},
      {13802, burst + " ef077", 0, 0, 0, 1, 1, 6},
      {20430, burst, 0, 0, 0, 1, 1, 6},
      {20431, burst, 0, 0, 0, 1, 1, 6},
      {20432, "smoke_00*100 spark_ball*24 circle_11*2 circle_04*1 | ef060 ef073 ef704 ef810 ef810 ef810 ef933 ef063 "
              "ef064 ef072 ef077",
       0, 0, 0, 1, 1, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    EffectHarness h;
    EXPECT_EQ(h.Create(EffectHarness::Request(c.number, {1, 0, 2}, 2.0f)), nullptr);
    EXPECT_EQ(h.Trace(), c.trace);
    EXPECT_EQ(h.CountEffects("CSkillHit10"), c.hits);
    EXPECT_EQ(h.CountEffects("CSmoke"), c.smokes);
    EXPECT_EQ(h.CountEffects("CSwordSkill04"), c.pillars);
    EXPECT_EQ(h.CountEffects("CSwordSkill05"), c.spirals);
    EXPECT_EQ(h.CountEffects("CRotateAttack"), c.attacks);
    EXPECT_EQ(h.CountEffects("CEffectModel"), c.models);  // the ring models (no meshes here)
    std::string late;
    for (const RecordedCue& cue : h.Cues())
      if (cue.delay > 0) late += cue.name + "@" + std::to_string(std::lround(cue.delay * 10)) + " ";
    EXPECT_EQ(late, c.spirals ? "ef810@3 ef810@6 " : "");
    EXPECT_TRUE(h.RunToEnd(30, 10));
  }
}

// Cones at 0.1 ... 0.6 s: the effect ends with the sixth, and in a step that reaches it the
// smoke of that step is not emitted.
TEST(SwordFinishers, SwordSkill04EndsWithItsSixthCone) {
  struct Case {
    const char* name;
    double step;
    double end;
    int smoke;
  } cases[] = {
      {"64ths", 1.0 / 64, 39.0 / 64, 59},  // the 0.01 s ticks up to 38/64 s
      {"one step of a second", 1.0, 1.0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EffectHarness h;
    auto* skill = new CSwordSkill04(2.0f, {0, 0, 0});
    skill->Unregister();
    h.ClearRecords();
    EXPECT_NEAR(RunOwnedToEnd(h, skill, 5, c.step), c.end, 1e-9);
    EXPECT_EQ(h.CountPieces("smoke_00"), c.smoke);
  }
}

// Two turns: 200 pairs a second, each pair opposite about the point, the arms widening from
// R / 2 to R.
TEST(SwordFinishers, SwordSkill05WindsTwoOppositeArmsOutToItsRadius) {
  EffectHarness h;
  const D3DXVECTOR3 P(1, 0, 2);
  const float R = 3.0f;
  auto* spiral = new CSwordSkill05(R, 0.6f, P, 2);
  spiral->Unregister();
  RunOwnedToEnd(h, spiral, 5, 1.0 / 64);
  std::vector<D3DXVECTOR3> puffs;
  for (const RecordedPiece& p : h.Pieces())
    if (p.texture == "smoke_00") puffs.push_back(p.start.position - P);
  ASSERT_EQ(puffs.size(), 2u * 200);
  for (std::size_t i = 0; i < puffs.size(); i += 2) {
    const D3DXVECTOR3 sum = puffs[i] + puffs[i + 1];
    EXPECT_NEAR(D3DXVec3Length(&sum), 0.0f, 1e-4f) << i;
  }
  EXPECT_NEAR(D3DXVec3Length(&puffs.front()), R / 2, 1e-4f);
  EXPECT_NEAR(D3DXVec3Length(&puffs.back()), R * (0.5f + 0.5f * 0.995f), 1e-4f);
}

TEST(SwordFinishers, TheSmokeCrownRisesOnePuffAfterAnother) {
  EffectHarness h;
  h.Create(EffectHarness::Request(20432, {0, 0, 0}, 2.0f));
  int i = 0;
  for (const RecordedPiece& p : h.Pieces())
    if (p.texture == "smoke_00") {
      EXPECT_NEAR(p.delay, 0.01 * i, 1e-9) << i;
      EXPECT_LE(std::hypot(p.start.position.x, p.start.position.z), 0.8f * 2 * 0.5f + 1e-4f);
      ++i;
    }
  EXPECT_EQ(i, 100);
}

}  // namespace
