// The real program plays the fire bomb, the weapon slashes, the flare bursts and the element
// hits at the walker through the field scene's test mode: each typed number is launched
// through the effect dispatcher and is the library's own, none a stand-in.
#include <gtest/gtest.h>

#include "core/scratch_folder.h"
#include "effect_trial.h"

namespace {

TEST(SkillTrialRun, TheTestModePlaysTheBombSlashFlareAndElementHits) {
  ScratchFolder scratch;
  ExpectTypedEffectsLaunch(scratch.path(), {1100,  1101,  1102,  300,   301,   302,   400,   401,   402,   600,
                                            601,   602,   13803, 13804, 13805, 20410, 20310, 20460, 20461, 20462,
                                            13764, 13767, 13814, 13706, 13707, 13708, 13709, 13710});
}

}  // namespace
