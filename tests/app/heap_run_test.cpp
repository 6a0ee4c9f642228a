// The running game keeps its heap on large pages: while it runs, its heap holds a stretch of at
// least 64 MiB marked for transparent huge pages (set aside before anything else starts).
#include <gtest/gtest.h>

#include <algorithm>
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

TEST(HeapRun, TheRunningGameHasItsHeapReserveOnHugePages) {
  if (!std::filesystem::exists("/sys/kernel/mm/transparent_hugepage"))
    GTEST_SKIP() << "the kernel has no transparent huge pages";
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizer's allocator stands in for the game's heap";
#endif
  ScratchFolder scratch;
  GameRun run{scratch.path() / "run", ""};
  run.draws_pixels = true;  // the heap as the real driver's allocations leave it
  std::filesystem::create_directories(run.home);
  const std::string script = (run.home / "run.sh").string(), copy = (run.home / "smaps.txt").string();
  std::ofstream(script) << run.Command("--frames 100000000") << " &\npid=$!\nfor i in $(seq 600); do\n"
                        << "  grep -q 'start: top' " << run.LogPath() << " 2>/dev/null && break\n  sleep 0.1\ndone\n"
                        << "cat /proc/$pid/smaps > " << copy << "\nkill -TERM $pid\nwait $pid\n";
  const int status = std::system(("timeout 120 bash " + script).c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << run.Report();
  EXPECT_GE(LargestHugePageHeapKib(ScratchFolder::Read(copy)), 64 * 1024);
}

}  // namespace
