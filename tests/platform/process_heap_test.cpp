// The heap's large-page reserve: the reserve is marked for huge pages from its first byte to
// its last, and blocks of the sizes the start-up makes (vertex batches, render targets,
// picture surfaces) stay in the heap instead of getting private mappings of their own.
#include "platform/process_heap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

struct Mapping {
  std::string name;   // "[heap]", a file, or "" for an anonymous mapping
  std::string flags;  // the "VmFlags:" line
};

// The mapping that holds `address`, from /proc/self/smaps.
Mapping MappingOf(const void* address) {
  const auto at = reinterpret_cast<std::uintptr_t>(address);
  std::ifstream smaps("/proc/self/smaps");
  std::string line;
  bool inside = false;
  Mapping found;
  while (std::getline(smaps, line)) {
    std::uintptr_t from = 0, to = 0;
    char dash = 0;
    std::istringstream head(line);
    if (head >> std::hex >> from >> dash >> to && dash == '-') {
      if (inside) break;
      inside = at >= from && at < to;
      if (inside) {
        std::string permissions, offset, device, inode;
        head >> permissions >> offset >> device >> inode;
        std::getline(head >> std::ws, found.name);
      }
      continue;
    }
    if (inside && line.rfind("VmFlags:", 0) == 0) found.flags = line;
  }
  return found;
}

TEST(ProcessHeap, TheReserveIsOnHugePagesAndLargeBlocksStayInTheHeap) {
  const platform::HeapReserve reserve = platform::PlaceHeapOnLargePages();
  if (!reserve.start) GTEST_SKIP() << "no huge-page heap with this allocator or kernel";
  const Mapping first = MappingOf(reserve.start);
  const Mapping last = MappingOf(static_cast<char*>(reserve.start) + reserve.size - 1);
  EXPECT_EQ(first.name, "[heap]");
  EXPECT_NE(first.flags.find(" hg"), std::string::npos) << first.flags;
  EXPECT_EQ(first.flags, last.flags) << "the reserve is marked in part only";
  EXPECT_GE(reserve.size, std::size_t{64} << 20);
  for (std::size_t size : {std::size_t{1} << 20, std::size_t{2359296}, std::size_t{16} << 20}) {
    void* block = std::malloc(size);
    ASSERT_NE(block, nullptr);
    const Mapping held = MappingOf(block);
    std::free(block);
    EXPECT_EQ(held.name, "[heap]") << size << " bytes in a mapping of their own";
  }
}

TEST(ProcessHeap, ReservesOutsideTheLimitsAreRefused) {
  for (std::size_t bytes : {std::size_t{0}, std::size_t{1} << 20, (std::size_t{64} << 20) + 1})
    EXPECT_EQ(platform::PlaceHeapOnLargePages(bytes).start, nullptr) << bytes;
}

}  // namespace
