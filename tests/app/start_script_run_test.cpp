// The real program starts the demo's start script from its archive and runs it frame by frame.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/scratch_folder.h"

namespace {

TEST(StartScriptRun, TheStartScriptRunsAtItsTopLabel) {
  ScratchFolder scratch;
  const auto& home = scratch.path();
  const std::string cmd = "XDG_CONFIG_HOME=" + (home / "config").string() + " XDG_DATA_HOME=" +
                          (home / "data").string() + " SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " +
                          VOSTREL_BINARY_DIR + "/bin/vostrel --frames 6 >/dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  const std::string log = ScratchFolder::Read((home / "data/PellumorWorks/Vostrel/Vostrel.log").string());
  EXPECT_NE(log.find("_global: reload\r\n_global: init\r\n_global: initialized\ttrue\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("start: top\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("start: back at top\r\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("error"), std::string::npos) << log;
  EXPECT_EQ(log.find("SCRIPT"), std::string::npos) << log;
}

}  // namespace
