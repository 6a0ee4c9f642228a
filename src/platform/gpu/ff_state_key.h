// What of the device state decides the code of the fixed-function emulation: the key of
// one specialised GLSL program. Values that only feed its arithmetic (matrices, colours,
// lights, constants, fog distances) are not part of it.
#pragma once

#include <cstddef>
#include <string>

struct GpuDeviceState;

namespace platform::gpu {

struct VertexLayout;

struct FfStateKey {
  // Vertex side.
  int rhw = 0, has_normal = 0, has_diffuse = 0, has_specular = 0, lighting = 0;
  int fog_vertex_mode = 0, range_fog = 0, clip_mask = 0;
  int tex_size[8] = {}, tci[8] = {}, ttff[8] = {};
  // Fragment side.
  int stage_count = 0, flat = 0, specular_add = 0, fog_mode = 0, alpha_func = 8;
  int has_texture[8] = {}, projected[8] = {};
  // Per stage: colour op, alpha op, colour args 1, 2, 0, alpha args 1, 2, 0, result.
  int ops[9][8] = {};
  // Textures stage 0 picks from per vertex (batched draws of several pictures; 0: none): the
  // vertex's slot names the texture unit (see kFirstSlotUnit), each with its own sampler.
  int slots = 0;
  // World transforms a batched vertex picks from (0: the one world of the draw): the
  // vertex's second slot names its world, view and projection being the batch's.
  int worlds = 0;

  bool operator==(const FfStateKey&) const = default;
};

// The texture units of a batch's slots past the first (slot 0 is stage 0's own unit): above
// the stages' units and the scratch unit. A vertex's slots (texture, world) come in at
// kAttribSlot, the binormal's input, which the fixed-function programs do not read (a layout
// with binormals batches without slots).
inline constexpr int kMaxBatchSlots = 16;
inline constexpr int kMaxBatchWorlds = 8;
inline constexpr int kFirstSlotUnit = 16;
inline constexpr int kAttribSlot = 15;

struct FfStateKeyHash {
  std::size_t operator()(const FfStateKey& key) const;
};

FfStateKey FfStateKeyOf(const GpuDeviceState& state, const VertexLayout& layout);
std::string FfVertexSource(const FfStateKey& key);
std::string FfFragmentSource(const FfStateKey& key);

}  // namespace platform::gpu
