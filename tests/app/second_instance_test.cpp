// A second start of the game while the first runs says so and ends at once with a failure
// status, leaving the running game's log and crash marker alone.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "game_run.h"

namespace {

TEST(SecondInstance, EndsAtOnceWithoutTouchingTheRunningGame) {
  namespace fs = std::filesystem;
  fs::path home = fs::path(VOSTREL_BINARY_DIR) / "test-scratch" / ("second_instance_" + std::to_string(::getpid()));
  fs::remove_all(home);
  fs::create_directories(home / "run");
  fs::create_directories(home / "data/PellumorWorks/Vostrel");
  fs::path log = home / "data/PellumorWorks/Vostrel/Vostrel.log";
  std::ofstream(log) << "the first game's log\n";

  // The first game holds the lock.
  int fd = ::open((home / "run/Vostrel.lock").c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);

  fs::path png = home / "out.png";
  std::string cmd = "XDG_RUNTIME_DIR=" + (home / "run").string() + " XDG_CONFIG_HOME=" + (home / "config").string() +
                    " XDG_DATA_HOME=" + (home / "data").string() +
                    " SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " + VOSTREL_BINARY_DIR +
                    "/bin/vostrel --frames 100000 --capture " + png.string() + " >/dev/null 2>" +
                    (home / "stderr.txt").string();
  const int status = std::system(cmd.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << status;
  ::close(fd);

  EXPECT_FALSE(fs::exists(png));  // it never ran a frame
  // Said once on stderr: this start writes no log, so no log line repeats it.
  const std::string said = [&] {
    std::ifstream err(home / "stderr.txt");
    std::stringstream text;
    text << err.rdbuf();
    return text.str();
  }();
  EXPECT_EQ(Occurrences(said, "already running"), 1u) << said;
  EXPECT_NE(said.find("vostrel: Vostrel is already running\n"), std::string::npos) << said;
  std::ifstream in(log);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "the first game's log\n");
  EXPECT_FALSE(fs::exists(home / "config/PellumorWorks/Vostrel/settings.cfg"));  // no crash marker written
  fs::remove_all(home);
}

}  // namespace
