// Objects that move the battle camera's drawn position for a frame without touching the
// camera in force (a screen quake): each frame, in priority order, every live member adds
// its displacement to a copy of the camera's position before the view is set up. Members
// join by weak reference and leave by dying.
#pragma once

#include <cstdint>

#include "framework/enumeratable.h"
#include "platform/gpu/d3dx_math.h"

namespace velmora::battle {

extern std::uint32_t camera_modifier_modified;

class camera_modifier_t : public enumeratable::enumeratable_t<&camera_modifier_modified> {
 public:
  // Adds this frame's displacement to the camera position.
  virtual void displace(D3DXVECTOR3& position) = 0;
};

class camera_modifiers_t : public enumeratable::enumeratables_t<camera_modifier_t> {
 public:
  // The position after every member's displacement.
  D3DXVECTOR3 displaced(D3DXVECTOR3 position) {
    managed([&](camera_modifier_t* modifier) { modifier->displace(position); });
    return position;
  }
};

}  // namespace velmora::battle
