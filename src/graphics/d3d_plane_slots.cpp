/*
 * Hands out aligned memory slots grouped by rounded size, so that objects of one size lie together
 * in blocks of 64. Take finds or makes the pool for a size, which gives the lowest free slot of
 * its first block with room; Give finds the block by address and marks the slot free. One mutex
 * guards the pools. A block is kept once made, even when its slots are all free. Address-sanitizer
 * builds use the heap directly instead.
 */
#include "graphics/d3d_plane_slots.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// Inside a pooled block a released slot still counts as allocated memory, which would hide a use
// after release from the sanitizer.
#define VOSTREL_PLANES_FROM_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VOSTREL_PLANES_FROM_HEAP 1
#endif
#endif

namespace d3d_plane_slots {

#if defined(VOSTREL_PLANES_FROM_HEAP)

void* Take(std::size_t size) noexcept { return ::operator new(size, std::align_val_t{kAlignment}, std::nothrow); }
void Give(void* slot, std::size_t) noexcept { ::operator delete(slot, std::align_val_t{kAlignment}); }
void Give(void* slot) noexcept { ::operator delete(slot, std::align_val_t{kAlignment}); }
std::size_t BlockCount(std::size_t) noexcept { return 0; }
bool Pooled() noexcept { return false; }

#else

namespace {

constexpr std::align_val_t kAlign{kAlignment};

// Rounds up to a multiple of the alignment, so each slot in an aligned block is aligned too. With
// an alignment of 64, sizes 200 and 256 both give 256 and share a pool.
std::size_t SlotSize(std::size_t size) { return (size + kAlignment - 1) / kAlignment * kAlignment; }

struct FreeMemory {
  // Memory from the aligned operator new must go back through the delete with the same alignment.
  void operator()(unsigned char* memory) const { ::operator delete(memory, kAlign); }
};

struct Block {
  std::unique_ptr<unsigned char, FreeMemory> memory;
  std::uint64_t free = ~std::uint64_t{0};  // bit i: slot i is free
};
static_assert(kBlockSlots == 64, "a block's free slots are one 64-bit mask");

// The slots of one size.
struct Pool {
  std::size_t slotSize = 0;
  std::vector<Block> blocks;  // by address
  std::size_t firstFree = 0;  // no block before this one has a free slot

  void* Take() noexcept {
    while (firstFree < blocks.size() && !blocks[firstFree].free) ++firstFree;
    // Null is returned only when no block has room and a new one cannot be allocated.
    if (firstFree == blocks.size() && !Grow()) return nullptr;
    Block& block = blocks[firstFree];
    // The mask is not zero here, which __builtin_ctzll requires. A mask of 0b1100 gives slot 2,
    // and the next line clears that lowest bit, leaving 0b1000.
    const int slot = __builtin_ctzll(block.free);
    block.free &= block.free - 1;
    return block.memory.get() + static_cast<std::size_t>(slot) * slotSize;
  }

  // The block holding `address`, or blocks.size().
  std::size_t Find(const void* address) const noexcept {
    auto* p = static_cast<const unsigned char*>(address);
    // Finds the first block that starts after the address; the one before it is the only
    // candidate. With 256-byte slots a block spans 0x4000 bytes: for blocks at 0x10000 and
    // 0x20000, 0x10100 is in block 0, while 0x15000 lies in the gap and gives 2, meaning none.
    auto after = std::upper_bound(blocks.begin(), blocks.end(), p,
                                  [](const unsigned char* a, const Block& b) { return a < b.memory.get(); });
    if (after == blocks.begin()) return blocks.size();
    const std::size_t i = static_cast<std::size_t>(after - blocks.begin()) - 1;
    return p < blocks[i].memory.get() + slotSize * kBlockSlots ? i : blocks.size();
  }

  void Give(void* address) noexcept {
    const std::size_t i = Find(address);
    if (i == blocks.size()) return;
    const auto offset = static_cast<std::size_t>(static_cast<unsigned char*>(address) - blocks[i].memory.get());
    // With 256-byte slots, offset 512 sets bit 2.
    blocks[i].free |= std::uint64_t{1} << (offset / slotSize);
    // Moves back to an earlier block that now has room, or Take would pass it over.
    firstFree = std::min(firstFree, i);
  }

  bool Grow() noexcept {
    auto* memory = static_cast<unsigned char*>(::operator new(slotSize * kBlockSlots, kAlign, std::nothrow));
    if (!memory) return false;
    Block block;
    block.memory.reset(memory);
    try {
      // Room is made beforehand so that the insert below cannot throw out of this noexcept
      // function.
      blocks.reserve(blocks.size() + 1);
    } catch (const std::bad_alloc&) {
      return false;  // the block's memory goes with it
    }
    // Keeps the blocks sorted by address, which the search in Find relies on.
    auto at = std::upper_bound(blocks.begin(), blocks.end(), memory,
                               [](const unsigned char* a, const Block& b) { return a < b.memory.get(); });
    at = blocks.insert(at, std::move(block));
    // Every block before the new one is full (Take grows only then), so it is the first free.
    firstFree = static_cast<std::size_t>(at - blocks.begin());
    return true;
  }
};

struct Pools {
  std::mutex lock;
  std::vector<std::unique_ptr<Pool>> bySize;  // a handful of sizes: searched in order

  // Null means out of memory when `make` is set, otherwise that no slot of this size was ever
  // asked for. Callers hold the lock.
  Pool* Find(std::size_t slotSize, bool make) noexcept {
    for (auto& pool : bySize)
      if (pool->slotSize == slotSize) return pool.get();
    if (!make) return nullptr;
    try {
      bySize.push_back(std::make_unique<Pool>());
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
    bySize.back()->slotSize = slotSize;
    return bySize.back().get();
  }
};

// Never destroyed: planes may still be released by other objects' destructors at exit.
Pools& All() {
  static Pools* pools = new Pools;
  return *pools;
}

}  // namespace

void* Take(std::size_t size) noexcept {
  Pools& pools = All();
  std::lock_guard guard(pools.lock);
  Pool* pool = pools.Find(SlotSize(size), true);
  return pool ? pool->Take() : nullptr;
}

// `size` must round to the same slot size as the one given to Take, as only that pool is searched.
void Give(void* slot, std::size_t size) noexcept {
  if (!slot) return;
  Pools& pools = All();
  std::lock_guard guard(pools.lock);
  if (Pool* pool = pools.Find(SlotSize(size), false)) pool->Give(slot);
}

void Give(void* slot) noexcept {
  if (!slot) return;
  Pools& pools = All();
  std::lock_guard guard(pools.lock);
  // With no size to go by, each pool is asked whether one of its blocks holds the address.
  for (auto& pool : pools.bySize)
    if (pool->Find(slot) != pool->blocks.size()) return pool->Give(slot);
}

std::size_t BlockCount(std::size_t size) noexcept {
  Pools& pools = All();
  std::lock_guard guard(pools.lock);
  // Asking for the count does not create a pool.
  Pool* pool = pools.Find(SlotSize(size), false);
  return pool ? pool->blocks.size() : 0;
}

bool Pooled() noexcept { return true; }

#endif

}  // namespace d3d_plane_slots
