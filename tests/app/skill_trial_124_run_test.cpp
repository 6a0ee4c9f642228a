// The effect test's test mode plays the ground effects at the walker: each typed number is
// launched by the real program, and none falls back to a stand-in; the crush blocks find
// their model.
#include <gtest/gtest.h>

#include "core/scratch_folder.h"
#include "effect_trial.h"

namespace {

TEST(SkillTrialRun, TheTestModePlaysTheGroundEffectsAtTheWalker) {
  ScratchFolder scratch;
  ExpectTypedEffectsLaunch(scratch.path(),
                           {2509, 2510, 30000, 30001, 30002, 30020, 30021, 13790, 13791, 29000, 802, 509});
  const std::string log = GameRun{scratch.path() / "developer", ""}.Log();
  EXPECT_EQ(log.find("crush_break"), std::string::npos) << log;
}

}  // namespace
