// The effect test's test mode plays the knife skills, the drains and the ring auras at the
// walker: each typed number is launched by the real program, and none falls back to a
// stand-in.
#include <gtest/gtest.h>

#include "core/scratch_folder.h"
#include "effect_trial.h"

namespace {

TEST(SkillTrialRun, TheTestModePlaysTheKnifeSkillsAtTheWalker) {
  ScratchFolder scratch;
  ExpectTypedEffectsLaunch(scratch.path(), {13781, 200, 13807, 20400, 201, 13808, 20401, 2504, 13783, 20100, 13810,
                                            20030, 20031, 20032, 20220, 2506, 13811});
}

TEST(SkillTrialRun, TheTestModePlaysTheDrainsAndRingAurasAtTheWalker) {
  ScratchFolder scratch;
  ExpectTypedEffectsLaunch(scratch.path(),
                           {500, 501, 502, 503, 504, 505, 13779, 20050, 20051, 20140, 20300, 2505, 20052, 20141});
}

}  // namespace
