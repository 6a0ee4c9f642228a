// The device state one frame of a 3D scene works in: culling, lighting, the z test and
// writes, the alpha test and blending are set; ambient, specular, fog, the sampler 0
// filters and light 0 are only remembered; the default extended blend is applied. All of
// it goes back, in reverse order, when the scope ends (a state that could not be read is
// left as the frame leaves it).
#pragma once

#include <vector>

#include "framework/graphic/blend.h"
#include "framework/graphic/state_guards.h"

namespace velmora::renderer {

class frame_state_t {
 public:
  frame_state_t();
  ~frame_state_t();
  frame_state_t(const frame_state_t&) = delete;
  frame_state_t& operator=(const frame_state_t&) = delete;

 private:
  struct saved_t {
    int kind;  // 0 render state, 1 sampler 0 state
    DWORD state;
    DWORD value;
  };
  std::vector<saved_t> saved_;
  graphic::blend_ex_holder_t blend_;
  D3DLIGHT9 light_{};
  bool light_read_ = false;
  BOOL light_enabled_ = FALSE;
  bool light_enable_read_ = false;
};

}  // namespace velmora::renderer
