// The real program plays the fire bomb, the weapon slashes, the flare bursts and the element
// hits at the walker through the field scene's test mode: each typed number is launched
// through the effect dispatcher and is the library's own, none a stand-in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/scratch_folder.h"
#include "demo_opening.h"
#include "game_run.h"

namespace {

TEST(SkillTrialRun, TheTestModePlaysTheBombSlashFlareAndElementHits) {
  ScratchFolder scratch;
  GameRun run{scratch.path() / "developer", ""};
  run.WriteSettings("\"TextSpeed\"=dword:0000000c\n\"DeveloperOverlay\"=dword:00000001\n");
  std::vector<std::string> extra;
  int frame = 160;
  auto type = [&](const std::string& text) { TypeKeys(&extra, &frame, text); };
  type("testmode");
  const int numbers[] = {1100,  1101,  1102,  300,   301,   302,   400,   401,   402,   600,   601,
                         602,   13803, 13804, 13805, 20410, 20310, 20460, 20461, 20462, 13764, 13767,
                         13814, 13706, 13707, 13708, 13709, 13710};
  for (int number : numbers) type(std::to_string(number) + "\n");
  const auto input = WriteOpeningInScene(scratch.path() / "test.txt", extra);
  ASSERT_EQ(run.Run("--frames " + std::to_string(frame + 30) + " --input " + input.string()), 0) << run.Report();
  const std::string log = run.Log();
  std::vector<std::string> launched;
  for (int number : numbers) launched.push_back("EffTest: effect " + std::to_string(number) + "\r\n");
  EXPECT_EQ(FirstMissing(log, launched), "") << log;
  const std::size_t first = log.find("EffTest: effect");
  ASSERT_NE(first, std::string::npos) << log;
  EXPECT_EQ(log.find("is not built yet", first), std::string::npos) << log;
  EXPECT_EQ(log.find("no effect has the number"), std::string::npos) << log;
  EXPECT_EQ(log.find("error"), std::string::npos) << log;
}

}  // namespace
