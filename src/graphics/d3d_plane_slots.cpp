#include "graphics/d3d_plane_slots.h"

#include <memory>
#include <mutex>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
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

std::size_t SlotSize(std::size_t size) { return (size + kAlignment - 1) / kAlignment * kAlignment; }

struct FreeSlot {
  FreeSlot* next;
};

struct Block {
  void operator()(void* memory) const { ::operator delete(memory, kAlign); }
};

// The slots of one size.
struct Pool {
  std::size_t slotSize = 0;
  FreeSlot* free = nullptr;
  std::vector<std::unique_ptr<void, Block>> blocks;

  bool Grow() noexcept {
    void* memory = ::operator new(slotSize * kBlockSlots, kAlign, std::nothrow);
    if (!memory) return false;
    try {
      blocks.emplace_back(memory);
    } catch (const std::bad_alloc&) {
      ::operator delete(memory, kAlign);
      return false;
    }
    // Threaded last to first, so that the block is handed out in address order.
    auto* bytes = static_cast<unsigned char*>(memory);
    for (std::size_t i = kBlockSlots; i-- > 0;) {
      auto* slot = reinterpret_cast<FreeSlot*>(bytes + i * slotSize);
      slot->next = free;
      free = slot;
    }
    return true;
  }
};

struct Pools {
  std::mutex lock;
  std::vector<std::unique_ptr<Pool>> bySize;  // a handful of sizes: searched in order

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
  if (!pool || (!pool->free && !pool->Grow())) return nullptr;
  FreeSlot* slot = pool->free;
  pool->free = slot->next;
  return slot;
}

void Give(void* slot, std::size_t size) noexcept {
  if (!slot) return;
  Pools& pools = All();
  std::lock_guard guard(pools.lock);
  Pool* pool = pools.Find(SlotSize(size), false);
  auto* freed = static_cast<FreeSlot*>(slot);
  freed->next = pool->free;
  pool->free = freed;
}

void Give(void* slot) noexcept {
  if (!slot) return;
  Pools& pools = All();
  std::size_t size = 0;
  {
    std::lock_guard guard(pools.lock);
    auto* address = static_cast<unsigned char*>(slot);
    for (auto& pool : pools.bySize)
      for (auto& block : pool->blocks) {
        auto* first = static_cast<unsigned char*>(block.get());
        if (address >= first && address < first + pool->slotSize * kBlockSlots) size = pool->slotSize;
      }
  }
  if (size) Give(slot, size);
}

std::size_t BlockCount(std::size_t size) noexcept {
  Pools& pools = All();
  std::lock_guard guard(pools.lock);
  Pool* pool = pools.Find(SlotSize(size), false);
  return pool ? pool->blocks.size() : 0;
}

bool Pooled() noexcept { return true; }

#endif

}  // namespace d3d_plane_slots
