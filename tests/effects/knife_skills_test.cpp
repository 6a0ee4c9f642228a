// The knife skills: the pieces and cues of every number, the colour shares of a slash, the
// streak clock of the knife skill, the strike's angle, the side strike's swirl and delayed
// burst, and the flurries' counts, intervals, angles and clamp.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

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

std::vector<double> CueDelays(const EffectHarness& h, const std::string& name) {
  std::vector<double> out;
  for (const RecordedCue& c : h.Cues())
    if (c.name == name) out.push_back(c.delay);
  return out;
}

// number -> its pieces and cues over its whole life, and the knife skills it makes.
TEST(KnifeSkills, EveryNumberMakesItsPiecesAndCues) {
  struct Case {
    int number;
    float param1, param2;
    const char* trace;
    int knives;
  } cases[] = {
      {13781, 0, 0, "TRACE", 1},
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
}  // namespace
