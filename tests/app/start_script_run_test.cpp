// The real program starts the demo's start script from its archive and runs it frame by frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/scratch_folder.h"
#include "game_run.h"

namespace {

TEST(StartScriptRun, TheStartScriptRunsAtItsTopLabel) {
  ScratchFolder scratch;
  GameRun run{scratch.path()};
  ASSERT_EQ(run.Run("--frames 6"), 0) << run.Report();
  const std::string log = run.Log();
  EXPECT_NE(log.find("_global: reload\r\n_global: init\r\n_global: initialized\ttrue\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("start: top\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("start: back at top\r\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("error"), std::string::npos) << log;
  EXPECT_EQ(log.find("SCRIPT"), std::string::npos) << log;
}

}  // namespace
