// The program with an input script: a good script plays through a run; a script that
// cannot be used stops the program before it starts, with a message.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "game_run.h"
#include "core/scratch_folder.h"

namespace {

// Each run has folders of its own (a lock or settings left by another test in this process
// must not stop or change it).
TEST(ProgramInput, ScriptPlaysThroughARunAndBadScriptsStopIt) {
  ScratchFolder scratch;
  const auto& dir = scratch.path();
  const GameRun run{dir / "home"};
  auto good = dir / "good.txt", bad = dir / "bad.txt";
  std::ofstream(good) << "0 key RETURN down\n2 key RETURN up\n3 pad button 1 down\n4 mouse left down\n";
  std::ofstream(bad) << "0 key RETURN down\n1 key RETURN sideways\n";
  EXPECT_EQ(run.Run("--frames 8 --input " + good.string()), 0) << run.Report();
  EXPECT_EQ(run.Run("--frames 8 --input " + bad.string()), 2);
  EXPECT_EQ(run.Run("--frames 8 --input " + (dir / "missing.txt").string()), 2);
}

}  // namespace
