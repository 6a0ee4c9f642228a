// The real program loads the text-list menus' default frame at start-up and again through
// the start script's _SetMenuDefaultFrame, and runs the menus' input, drawing and window
// passes every frame without a fault.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/scratch_folder.h"

namespace {

TEST(SelectMenuRun, TheDefaultFramePicturesLoadAndTheMenuPassesRun) {
  ScratchFolder scratch;
  const auto& home = scratch.path();
  const std::string cmd = "XDG_CONFIG_HOME=" + (home / "config").string() + " XDG_DATA_HOME=" +
                          (home / "data").string() + " SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " +
                          VOSTREL_BINARY_DIR + "/bin/vostrel --frames 8 >/dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  const std::string log = ScratchFolder::Read((home / "data/PellumorWorks/Vostrel/Vostrel.log").string());
  EXPECT_NE(log.find("start: top\r\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("frame"), std::string::npos) << log;  // no picture of the frame is missing
  EXPECT_EQ(log.find("is not found"), std::string::npos) << log;
  EXPECT_EQ(log.find("SCRIPT"), std::string::npos) << log;
}

}  // namespace
