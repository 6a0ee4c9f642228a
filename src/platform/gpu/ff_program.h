// The fixed-function emulation: one small GLSL program per fixed-function state in use
// (see ff_state_key.h), compiled the first time a draw needs it and kept by its state.
// The programs reproduce Direct3D 9's transform, lighting (8 lights with material), vertex
// and table fog, texture stages 0-7, specular add and alpha test; their values come from
// uniforms set from the state cache.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/gpu/ff_state_key.h"
#include "platform/gpu/gl_api.h"

struct GpuDeviceState;
struct D3DMATRIX;

namespace platform::gpu {

struct VertexLayout;

class FixedFunctionProgram {
 public:
  // Binds the program of the current state (building it when first needed) and sends what
  // changed since the last call (`dirty` bits of the state cache); false when it cannot be
  // built (logged once per state). `slots` and `worlds`: the batch slots stage 0 picks its
  // texture from and the world transforms the vertices pick from (0: one of each).
  bool Use(const GpuDeviceState& state, const VertexLayout& layout, unsigned dirty, bool layout_changed,
           int slots = 0, int worlds = 0);
  // Gives world slot `k` of the bound program (one with worlds) this world transform, under
  // the view, projection and viewport of `state`.
  void SetWorld(int k, const GpuDeviceState& state, const D3DMATRIX& world);
  void Destroy();
  // Ends a presented frame: a program no draw has used for `idle_frames` frames is deleted
  // (the driver's compiled code of it with it), to be built again should a draw need it, so
  // that a scene's states go with the scene instead of adding up over a session. True when
  // the last of the idle programs went in this frame.
  bool EndFrame(std::uint64_t idle_frames);
  // The number of programs kept (tests).
  std::size_t ProgramCount() const { return variants_.size(); }

 private:
  struct Locations {
    GLint viewport, world, worldview, wvp, normal_matrix;
    GLint light_count, light_diffuse, light_specular, light_ambient, light_position, light_direction, light_atten,
        light_spot, mat_diffuse, mat_ambient, mat_specular, mat_emissive, mat_power, global_ambient, mat_source,
        local_viewer, normalize, specular_enable;
    GLint fog_params_vs, wfog, tex_matrix, clip_plane;
    GLint stage_constant, tfactor, fog_params, fog_color, alpha_ref;
  };
  struct Variant {
    GLuint program = 0;
    Locations loc{};
    // World slots past the first: world, worldview, wvp and normal matrix of each.
    std::vector<std::array<GLint, 4>> world_slots;
    // The frame of its last use.
    std::uint64_t used = 0;
  };
  static Variant Build(const FfStateKey& key);
  static void Upload(const Locations& l, const GpuDeviceState& state, unsigned dirty);

  std::unordered_map<FfStateKey, Variant, FfStateKeyHash> variants_;
  Variant* current_ = nullptr;
  FfStateKey key_;
  std::uint64_t frame_ = 0;
};

}  // namespace platform::gpu
