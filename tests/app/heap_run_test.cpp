// The game starts up on large pages: while it starts, its heap holds a stretch of at least 64 MiB
// marked for transparent huge pages (set aside before anything else starts). The start-up's
// burst of allocation is over with the first picture; the heap's free top may go back to the
// system from then on (a first run's frames that compile programs give it back), so the game
// is looked at while it is held in its start-up, right after it made its GL context.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "game_run.h"

namespace {

// The largest "[heap]" mapping of an smaps copy marked for huge pages, in KiB (0 when none).
long LargestHugePageHeapKib(const std::string& smaps) {
  std::istringstream in(smaps);
  std::string line;
  bool heap = false;
  long size = 0, largest = 0;
  while (std::getline(in, line)) {
    if (line.find(" [heap]") != std::string::npos && line.find('-') < line.find(' ')) {
      heap = true;
      size = 0;
    } else if (heap && line.rfind("Size:", 0) == 0) {
      size = std::stol(line.substr(5));
    } else if (heap && line.rfind("VmFlags:", 0) == 0) {
      if (line.find(" hg") != std::string::npos) largest = std::max(largest, size);
      heap = false;
    }
  }
  return largest;
}

TEST(HeapRun, TheStartingGameHasItsHeapReserveOnHugePages) {
  if (!std::filesystem::exists("/sys/kernel/mm/transparent_hugepage"))
    GTEST_SKIP() << "the kernel has no transparent huge pages";
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizer's allocator stands in for the game's heap";
#endif
  ScratchFolder scratch;
  GameRun run{scratch.path() / "run", ""};
  run.draws_pixels = true;  // the heap as the real driver's allocations leave it
  std::filesystem::create_directories(run.home);
  const std::string mark = (run.home / "held").string();
  const char* preloaded = std::getenv("LD_PRELOAD");
  run.env = "VOSTREL_HOLD_AFTER_CONTEXT=1 VOSTREL_FRAME_HOLD_MARK=" + mark + " LD_PRELOAD=" +
            (preloaded && *preloaded ? std::string(preloaded) + ":" : "") + VOSTREL_FRAME_HOLD_LIBRARY + " ";
  const std::string script = (run.home / "run.sh").string(), copy = (run.home / "smaps.txt").string();
  std::ofstream(script) << run.Command("--frames 100000000") << " &\npid=$!\nfor i in $(seq 1200); do\n"
                        << "  [ -e " << mark << " ] && break\n  sleep 0.1\ndone\n"
                        << "cat /proc/$pid/smaps > " << copy << "\nkill -KILL $pid\nwait $pid\nexit 0\n";
  const int status = std::system(("timeout 180 bash " + script).c_str());
  ASSERT_TRUE(std::filesystem::exists(mark)) << "the game was not held in its start-up" << run.Report();
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << run.Report();  // not the time limit
  EXPECT_GE(LargestHugePageHeapKib(ScratchFolder::Read(copy)), 64 * 1024);
}

}  // namespace
