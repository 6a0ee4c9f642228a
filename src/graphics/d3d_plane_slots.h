// Where planes live. A frame draws its planes one after another, and by then the planes'
// memory is cold (the frame before ended waiting on the rasteriser), so planes made one after
// another are kept next to each other: each size of plane (a plain plane, a scenario layer…)
// has its own blocks of slots, and a plane takes the free slot of its size with the lowest
// address, so that planes made after others went (a new scene's) again lie in the order they
// are made, which is the order the frame visits them in. Blocks stay for the process's
// lifetime. Builds with the address sanitizer take every plane from the heap, so that a use
// after free is still reported.
#pragma once

#include <cstddef>

namespace d3d_plane_slots {

constexpr std::size_t kAlignment = 64;
// Planes per block (one bit each in the block's mask of free slots).
constexpr std::size_t kBlockSlots = 64;

// Memory for one plane of `size` bytes aligned to kAlignment, or null when none is left.
void* Take(std::size_t size) noexcept;
// Gives back what Take returned for the same size.
void Give(void* slot, std::size_t size) noexcept;
// The same when the size is not known (a plane whose construction failed): the slot's block
// is looked up by address.
void Give(void* slot) noexcept;

// For tests: the blocks held for planes of `size` bytes.
std::size_t BlockCount(std::size_t size) noexcept;
// False in builds where every plane comes from the heap.
bool Pooled() noexcept;

}  // namespace d3d_plane_slots
