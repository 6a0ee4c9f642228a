// The program with an input script: a good script plays through a run; a script that
// cannot be used stops the program before it starts, with a message.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/scratch_folder.h"

namespace {

int RunVostrel(const std::string& args) {
  std::string cmd = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " + std::string(VOSTREL_BINARY_DIR) +
                    "/bin/vostrel " + args + " >/dev/null 2>&1";
  int status = std::system(cmd.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ProgramInput, ScriptPlaysThroughARunAndBadScriptsStopIt) {
  ScratchFolder scratch;
  const auto& dir = scratch.path();
  auto good = dir / "good.txt", bad = dir / "bad.txt";
  std::ofstream(good) << "0 key RETURN down\n2 key RETURN up\n3 pad button 1 down\n4 mouse left down\n";
  std::ofstream(bad) << "0 key RETURN down\n1 key RETURN sideways\n";
  EXPECT_EQ(RunVostrel("--frames 8 --input " + good.string()), 0);
  EXPECT_EQ(RunVostrel("--frames 8 --input " + bad.string()), 2);
  EXPECT_EQ(RunVostrel("--frames 8 --input " + (dir / "missing.txt").string()), 2);
}

}  // namespace
