// The effect test's test mode plays the whirling hits at the walker: each typed number is
// launched by the real program, and none falls back to a stand-in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/scratch_folder.h"
#include "demo_opening.h"
#include "game_run.h"

namespace {

TEST(SkillTrialRun, TheTestModePlaysTheWhirlingHitsAtTheWalker) {
  ScratchFolder scratch;
  GameRun run{scratch.path() / "developer", ""};
  run.WriteSettings("\"TextSpeed\"=dword:0000000c\n\"DeveloperOverlay\"=dword:00000001\n");
  std::vector<std::string> extra;
  int frame = 160;
  auto type = [&](const std::string& text) { TypeKeys(&extra, &frame, text); };
  type("testmode");
  const int numbers[] = {13786, 20070, 20071, 20072, 13806, 13809, 20440, 20441, 13792, 20442};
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
