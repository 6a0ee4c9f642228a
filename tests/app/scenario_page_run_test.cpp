// The real program plays the demo's first page: it waits for the reader, a click shows
// the rest of the text, the next click ends the page, and the enter cursor marks the wait.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/scratch_folder.h"

namespace {

std::string RunDemo(const ScratchFolder& scratch, const std::string& args) {
  const auto& home = scratch.path();
  std::filesystem::create_directories(home / "runtime");
  std::filesystem::permissions(home / "runtime", std::filesystem::perms::owner_all);
  const std::string cmd = "XDG_CONFIG_HOME=" + (home / "config").string() + " XDG_DATA_HOME=" +
                          (home / "data").string() + " XDG_RUNTIME_DIR=" + (home / "runtime").string() +
                          " SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1 " +
                          VOSTREL_BINARY_DIR + "/bin/vostrel " + args + " >/dev/null 2>&1";
  EXPECT_EQ(std::system(cmd.c_str()), 0);
  return ScratchFolder::Read((home / "data/PellumorWorks/Vostrel/Vostrel.log").string());
}

TEST(ScenarioPageRun, TheFirstPageWaitsForTheReaderAndAClickMovesOn) {
  {
    ScratchFolder scratch;
    const std::string log = RunDemo(scratch, "--frames 40");
    EXPECT_NE(log.find("start: back at top\r\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("start: page 1 read"), std::string::npos) << log;
  }
  ScratchFolder scratch;
  const auto input = scratch.path() / "clicks.txt";
  // The first click shows the whole page at once (or finds it shown), the second ends it.
  std::ofstream(input) << "5 mouse move 400 200\n20 mouse left down\n21 mouse left up\n"
                          "30 mouse left down\n31 mouse left up\n";
  const std::string log = RunDemo(scratch, "--frames 45 --input " + input.string());
  EXPECT_NE(log.find("start: page 1 read\r\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("start: page 2 read"), std::string::npos) << log;
  EXPECT_EQ(log.find("error"), std::string::npos) << log;
}

}  // namespace
