// The cone hits and the lightning skills in the real program: the effect test's test mode
// plays each number typed at the walker, and none of them falls back to the stand-in marker.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/scratch_folder.h"
#include "demo_opening.h"
#include "game_run.h"

namespace {

TEST(SkillTrialRun, TheTestModePlaysTheConeHitsAndLightningSkills) {
  ScratchFolder scratch;
  GameRun run{scratch.path() / "developer", ""};
  run.WriteSettings("\"TextSpeed\"=dword:0000000c\n\"DeveloperOverlay\"=dword:00000001\n");
  std::vector<std::string> extra;
  int frame = 160;
  auto type = [&](const std::string& text) { TypeKeys(&extra, &frame, text); };
  type("testmode");
  const int numbers[] = {2502, 13784, 13785, 13789, 13798, 13799, 13800, 1402, 13815, 20010, 20011, 20012};
  for (int number : numbers) type(std::to_string(number) + "\n");
  const auto input = WriteOpeningInScene(scratch.path() / "test.txt", extra);
  // Thirty frames more, so the last launches run their first updates.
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
