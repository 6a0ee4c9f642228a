// The heap's large-page reserve: blocks of every size the start-up makes (vertex batches,
// render targets, picture surfaces) must land in the part of the heap marked for huge pages,
// not in private mappings of their own.
#include "platform/process_heap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// The "VmFlags" line of the mapping that holds `address` in /proc/self/smaps ("" if none).
std::string MappingFlags(const void* address) {
  const auto at = reinterpret_cast<std::uintptr_t>(address);
  std::ifstream smaps("/proc/self/smaps");
  std::string line;
  bool inside = false;
  while (std::getline(smaps, line)) {
    std::uintptr_t from = 0, to = 0;
    char dash = 0;
    std::istringstream head(line);
    if (head >> std::hex >> from >> dash >> to && dash == '-') {
      inside = at >= from && at < to;
      continue;
    }
    if (inside && line.rfind("VmFlags:", 0) == 0) return line;
  }
  return "";
}

TEST(ProcessHeap, LargeBlocksLandInTheHugePageReserve) {
  if (!platform::PlaceHeapOnLargePages()) GTEST_SKIP() << "no huge-page heap with this allocator or kernel";
  for (std::size_t size : {std::size_t{64} << 10, std::size_t{1} << 20, std::size_t{2359296}, std::size_t{16} << 20}) {
    void* block = std::malloc(size);
    ASSERT_NE(block, nullptr);
    // Both ends: a block that straddled the reserve's end would fault its tail in small pages.
    const std::string first = MappingFlags(block);
    const std::string last = MappingFlags(static_cast<char*>(block) + size - 1);
    std::free(block);
    EXPECT_NE(first.find(" hg"), std::string::npos) << size << " bytes: " << first;
    EXPECT_EQ(first, last) << size << " bytes";
  }
}

TEST(ProcessHeap, ReservesOutsideTheLimitsAreRefused) {
  for (std::size_t bytes : {std::size_t{0}, std::size_t{1} << 20, (std::size_t{64} << 20) + 1})
    EXPECT_FALSE(platform::PlaceHeapOnLargePages(bytes)) << bytes;
}

}  // namespace
