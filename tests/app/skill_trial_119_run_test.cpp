// The effect test's test mode plays the whirling hits at the walker: each typed number is
// launched by the real program, and none falls back to a stand-in.
#include <gtest/gtest.h>

#include "core/scratch_folder.h"
#include "effect_trial.h"

namespace {

TEST(SkillTrialRun, TheTestModePlaysTheWhirlingHitsAtTheWalker) {
  ScratchFolder scratch;
  ExpectTypedEffectsLaunch(scratch.path(), {13786, 20070, 20071, 20072, 13806, 13809, 20440, 20441, 13792, 20442});
}

}  // namespace
