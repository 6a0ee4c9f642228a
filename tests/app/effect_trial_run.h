// The effect test's test mode in a program run: the developer overlay on, "testmode" typed in
// the demo's field scene, then each number and Enter; every number must be launched at the
// walker by the effect library itself, never by the stand-in marker.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/scratch_folder.h"
#include "demo_opening.h"
#include "game_run.h"

inline void ExpectTestModeLaunches(const std::vector<int>& numbers) {
  ScratchFolder scratch;
  GameRun run{scratch.path() / "developer", ""};
  run.WriteSettings("\"TextSpeed\"=dword:0000000c\n\"DeveloperOverlay\"=dword:00000001\n");
  std::vector<std::string> extra;
  int frame = 160;
  auto type = [&](const std::string& text) { TypeKeys(&extra, &frame, text); };
  type("testmode");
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
