// The back-to-front order of the units' bodies and their ground shadows. While the player
// chooses commands (the depth token lives) the far band of screen depths is quantised into
// 100 steps, so that bodies at nearly the same depth compare equal and are told apart by
// their distance from the camera's look-at in x.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/gpu/d3dx_math.h"

namespace velmora::battle {

// The compare key of a screen depth (0 near, 1 far).
float depth_key(float depth, bool quantised);

struct depth_item_t {
  float key = 0;         // depth_key of the body
  float off_centre = 0;  // |body x - camera look-at x|, used for equal keys while quantised
  std::size_t index = 0; // the caller's own position of the body
};

// Whether the list is already back to front (no key greater than the one before it).
bool back_to_front(const std::vector<depth_item_t>& items);
// Stable sort, larger key first; equal keys while quantised: farther from the look-at first.
void sort_back_to_front(std::vector<depth_item_t>& items, bool quantised);

// One vertex of the shadow batch: position, colour, texture coordinates (24 bytes).
struct shadow_vertex_t {
  float x, y, z;
  std::uint32_t colour;
  float u, v;
};
static_assert(sizeof(shadow_vertex_t) == 24);

// The shadow's alpha for a body's opacity: 0 up to half opacity, 128 at full.
int shadow_alpha(float opacity);
// Appends a white square of half size `size` at the ground point; nothing without a size or
// alpha, or when the 16-bit indices are used up. True when a quad was added.
bool append_shadow(std::vector<shadow_vertex_t>& vertices, std::vector<std::uint16_t>& indices, float opacity,
                   float size, float x, float z);

}  // namespace velmora::battle
