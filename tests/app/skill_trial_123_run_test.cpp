// The effect test's test mode plays the storm, the explosion, the ice-needle line, dark magic
// and the sword finishers at the walker: each typed number is launched by the real program, and
// none falls back to a stand-in.
#include <gtest/gtest.h>

#include "core/scratch_folder.h"
#include "effect_trial.h"

namespace {

TEST(SkillTrialRun, TheTestModePlaysTheStormsBurstsAndFinishersAtTheWalker) {
  ScratchFolder scratch;
  ExpectTypedEffectsLaunch(scratch.path(), {2503, 13817, 20200, 2512, 20142, 13794, 1500, 1501, 1502, 13787, 13788,
                                            13801, 13802, 20430, 20431, 20432});
}

}  // namespace
