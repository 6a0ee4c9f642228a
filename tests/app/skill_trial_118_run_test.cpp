// The effect test's test mode plays the cone hits and the lightning skills at the walker: each
// typed number is launched by the real program, and none falls back to a stand-in.
#include <gtest/gtest.h>

#include "core/scratch_folder.h"
#include "effect_trial.h"

namespace {

TEST(SkillTrialRun, TheTestModePlaysTheConeHitsAndLightningSkills) {
  ScratchFolder scratch;
  ExpectTypedEffectsLaunch(scratch.path(),
                           {2502, 13784, 13785, 13789, 13798, 13799, 13800, 1402, 13815, 20010, 20011, 20012});
}

}  // namespace
