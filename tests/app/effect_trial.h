// The effect test's developer path in the demo's field scene: with the developer setting on,
// "testmode" and then each number typed with Enter launch that effect at the walker. A trial
// runs the real program through it and checks that every number was launched by the effect
// library itself: no stand-in marker, no unknown number, no error. Only the log is read, so the
// field's own full-screen passes are off.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "demo_opening.h"
#include "game_run.h"

inline void ExpectTypedEffectsLaunch(const std::filesystem::path& folder, const std::vector<int>& numbers) {
  GameRun run{folder / "developer", ""};
  run.WriteSettings(std::string("\"TextSpeed\"=dword:0000000c\n\"DeveloperOverlay\"=dword:00000001\n") +
                   kFieldPassesOff);
  std::vector<std::string> extra;
  int frame = 160;  // the walker's field scene is open from frame 142
  TypeKeys(&extra, &frame, "testmode");
  for (int number : numbers) TypeKeys(&extra, &frame, std::to_string(number) + "\n");
  const auto input = WriteOpeningInScene(folder / "trial.txt", extra);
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
