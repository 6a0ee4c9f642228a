// The heap's large-page reserve: the reserve is marked for huge pages from its first byte to
// its last, and blocks of the sizes the start-up makes (vertex batches, render targets,
// picture surfaces) stay in the heap instead of getting private mappings of their own. After
// start-up large blocks are mapped apart, and freed heap pages go back to the system.
#include "platform/process_heap.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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

// Blocks made after start-up, by size, once the heap gave its free pages back (as it does
// when a scene's programs went): pictures and render targets get mappings of their own (which
// go back to the system when freed), where at start-up the heap grew for them; the driver's
// per-draw vertices stay in the heap. The start-up rule, set again, keeps them all there.
TEST(ProcessHeap, AfterStartUpLargeBlocksAreMappedApart) {
  struct Case {
    std::size_t size;
    bool apart;
  };
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizer's allocator keeps its own heap";
#endif
  const Case cases[] = {{std::size_t{1} << 20, false}, {std::size_t{4} << 20, true}, {std::size_t{8} << 20, true}};
  platform::MapLargeBlocksApart();
  platform::ReturnFreeHeapPages();
  platform::WaitForFreeHeapPages();
  for (const Case& c : cases) {
    void* block = std::malloc(c.size);
    ASSERT_NE(block, nullptr);
    const Mapping held = MappingOf(block);
    std::free(block);
    EXPECT_EQ(held.name != "[heap]", c.apart) << c.size << " bytes in " << (held.name.empty() ? "a mapping" : held.name);
  }
  platform::KeepLargeBlocksInHeap();
  void* block = std::malloc(std::size_t{4} << 20);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(MappingOf(block).name, "[heap]");
  std::free(block);
}

// The resident memory of the process, in bytes.
std::size_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// Memory freed inside the heap (not at its top, which the heap keeps too) stays resident
// until it is given back; given back, it no longer counts.
TEST(ProcessHeap, FreedHeapPagesGoBackToTheSystem) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizer's allocator keeps its own heap";
#endif
  platform::KeepLargeBlocksInHeap();
  constexpr std::size_t kBlocks = 384, kBlock = 64 << 10;  // 24 MiB
  std::vector<void*> blocks, pins;
  for (std::size_t i = 0; i < kBlocks; ++i) {
    blocks.push_back(std::malloc(kBlock));
    pins.push_back(std::malloc(64));  // keeps the freed blocks apart and off the heap's top
    ASSERT_NE(blocks.back(), nullptr);
    std::memset(blocks.back(), 0x5A, kBlock);
  }
  for (void* b : blocks) std::free(b);
  const std::size_t kept = ResidentBytes();
  platform::ReturnFreeHeapPages();
  platform::WaitForFreeHeapPages();
  const std::size_t after = ResidentBytes();
  for (void* p : pins) std::free(p);
  EXPECT_GE(kept, after + (std::size_t{16} << 20)) << "resident " << kept << " -> " << after << " bytes";
}

TEST(ProcessHeap, ReservesOutsideTheLimitsAreRefused) {
  for (std::size_t bytes : {std::size_t{0}, std::size_t{1} << 20, (std::size_t{64} << 20) + 1})
    EXPECT_EQ(platform::PlaceHeapOnLargePages(bytes).start, nullptr) << bytes;
}

}  // namespace
