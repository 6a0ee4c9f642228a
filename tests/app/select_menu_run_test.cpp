// The real program loads the text-list menus' default frame at start-up and again through
// the start script's _SetMenuDefaultFrame, and runs the menus' input, drawing and window
// passes every frame without a fault.
#include <gtest/gtest.h>

#include <string>

#include "core/scratch_folder.h"
#include "game_run.h"

namespace {

TEST(SelectMenuRun, TheDefaultFramePicturesLoadAndTheMenuPassesRun) {
  ScratchFolder scratch;
  GameRun run{scratch.path()};
  ASSERT_EQ(run.Run("--frames 8"), 0) << run.Report();
  const std::string log = run.Log();
  EXPECT_NE(log.find("start: top\r\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("frame"), std::string::npos) << log;  // no picture of the frame is missing
  EXPECT_EQ(log.find("is not found"), std::string::npos) << log;
  EXPECT_EQ(log.find("SCRIPT"), std::string::npos) << log;
}

}  // namespace
