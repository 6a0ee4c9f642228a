// The device states that bracket the drawing of 3D scene drawables and effects: culling,
// lighting, specular, fog, the z test and writes, the alpha test and blending, the default
// extended blend, and the sampler 0 filters of the texture-filter settings (the filters
// are not restored).
#pragma once

#include "framework/graphic/blend.h"
#include "framework/graphic/state_guards.h"

namespace velmora::renderer {

class scene_states_t {
 public:
  scene_states_t();
  ~scene_states_t();
  scene_states_t(const scene_states_t&) = delete;
  scene_states_t& operator=(const scene_states_t&) = delete;

 private:
  graphic::render_state_guard_t cull_;
  graphic::render_state_guard_t lighting_;
  graphic::render_state_guard_t specular_;
  graphic::render_state_guard_t fog_;
  graphic::render_state_guard_t zenable_;
  graphic::render_state_guard_t zwrite_;
  graphic::render_state_guard_t alpha_ref_;
  graphic::render_state_guard_t alpha_test_;
  graphic::render_state_guard_t alpha_blend_;
  graphic::blend_ex_holder_t blend_;
};

}  // namespace velmora::renderer
