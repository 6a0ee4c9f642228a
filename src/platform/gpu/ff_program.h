// The fixed-function emulation program: one GLSL program that reproduces Direct3D 9's
// transform, lighting (8 lights with material), vertex and table fog, texture stages
// 0-7, specular add and alpha test from uniforms set from the state cache.
#pragma once

#include "platform/gpu/gl_api.h"

struct GpuDeviceState;

namespace platform::gpu {

struct VertexLayout;

class FixedFunctionProgram {
 public:
  bool Build();
  void Destroy();
  GLuint Program() const { return program_; }
  // Sends what changed since the last call (`dirty` bits of the state cache).
  void Upload(const GpuDeviceState& state, const VertexLayout& layout, unsigned dirty, bool layout_changed);

 private:
  GLint Loc(const char* name) const;
  GLuint program_ = 0;
  struct Locations {
    GLint rhw, viewport, world, worldview, wvp, normal_matrix, has_normal, has_diffuse, has_specular, tex_size;
    GLint lighting, light_count, light_diffuse, light_specular, light_ambient, light_position, light_direction,
        light_atten, light_spot, mat_diffuse, mat_ambient, mat_specular, mat_emissive, mat_power, global_ambient,
        mat_source, local_viewer, normalize, specular_enable;
    GLint fog_vertex_mode, range_fog, fog_params_vs, wfog, tci, ttff, tex_matrix, clip_mask, clip_plane;
    GLint has_texture, stage_count, color_op, alpha_op, color_arg1, color_arg2, color_arg0, alpha_arg1, alpha_arg2,
        alpha_arg0, result_arg, stage_constant, projected, tfactor, flat, specular_add, fog_mode, fog_params,
        fog_color, alpha_func, alpha_ref;
  } loc_{};
};

}  // namespace platform::gpu
