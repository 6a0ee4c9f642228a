// The cone hits and the lightning skills in the real program: the effect test's test mode
// plays each number typed at the walker, and none of them falls back to the stand-in marker.
#include "effect_trial_run.h"

namespace {

TEST(SkillTrialRun, TheTestModePlaysTheConeHitsAndLightningSkills) {
  ExpectTestModeLaunches({2502, 13784, 13785, 13789, 13798, 13799, 13800, 1402, 13815, 20010, 20011, 20012});
}

}  // namespace
