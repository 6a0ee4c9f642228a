// The effect test's test mode plays the status changes at the walker: the rising columns (the
// rainbow one with its aura), the falling streaks, the cures and both revivals are launched
// by the real program, and none falls back to a stand-in.
#include <gtest/gtest.h>

#include "core/scratch_folder.h"
#include "effect_trial.h"

namespace {

TEST(SkillTrialRun, TheTestModePlaysTheStatusChangesAtTheWalker) {
  ScratchFolder scratch;
  ExpectTypedEffectsLaunch(scratch.path(), {2100, 2101, 2102, 2103, 2104, 2105, 13772, 2500, 2200, 2201, 2202,
                                            2203, 2204, 2205, 2400, 2401, 2402, 2403, 2404, 2405, 506, 2002});
}

}  // namespace
