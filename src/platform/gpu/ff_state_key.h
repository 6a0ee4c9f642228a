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

  bool operator==(const FfStateKey&) const = default;
};

struct FfStateKeyHash {
  std::size_t operator()(const FfStateKey& key) const;
};

FfStateKey FfStateKeyOf(const GpuDeviceState& state, const VertexLayout& layout);
std::string FfVertexSource(const FfStateKey& key);
std::string FfFragmentSource(const FfStateKey& key);

}  // namespace platform::gpu
