// The small rules of a field scene's view that need no map: the name of a map's
// environment file, the widening of the view angle on screens narrower than 16:9, the
// mip filter that goes with a minification filter, the debug camera's key steps and the
// camera line the debug overlay shows.
#pragma once

#include <memory>
#include <string>

#include "framework/renderer/picking.h"
#include "platform/gpu/d3d9_device.h"

namespace velmora::field {

// The path with its last extension (after the last '.' of the file name part) replaced by
// "_env.txt", or with "_env.txt" appended when it has none; at most 4096 bytes of the path
// are used.
std::string environment_file_name(const char* path);

// The view angle for a reference screen of width / height `ratio`: below 16:9 it is
// widened by 1.7777778 / ratio, otherwise kept.
float widened_view_angle(float view_angle, float ratio);

// Sampler MIPFILTER for a MINFILTER: without mip-mapping NONE; with it NONE for NONE or
// POINT, POINT for LINEAR, LINEAR above LINEAR.
DWORD mip_filter_for(DWORD min_filter, bool mipmapping);

// The debug camera's offset: added to the target and to the eye's yaw, pitch and distance.
struct debug_offset_t {
  float x = 0, y = 0, z = 0;
  float yaw = 0, pitch = 0, distance = 0;
  bool target_zero() const { return x == 0 && y == 0 && z == 0; }
  bool eye_zero() const { return yaw == 0 && pitch == 0 && distance == 0; }
};

// The keys the debug camera reads this frame.
struct debug_keys_t {
  bool target = false;  // A: move the target
  bool eye = false;     // E: turn the eye
  bool home = false;
  bool left = false, right = false, up = false, down = false, page_up = false, page_down = false;
};

// One frame of the debug camera: Home resets parts of the offset (or drops it), the arrows
// and Page Up/Down move the target with A and turn the eye with E. `camera` is the settings'
// camera and `look_at_offset` its look-at offset; moving the target along the ground uses
// the picking cache of the last frame.
void step_debug_camera(std::unique_ptr<debug_offset_t>& offset, const debug_keys_t& keys, float dt,
                       const renderer::orbit_camera_t& camera, const D3DXVECTOR3& look_at_offset);

// "eye(yaw,pitch,distance) at(x,y,z)" with the angles in degrees; with a nonzero offset the
// target part reads "at((sum)=(target)+(offset))".
std::string camera_line(const renderer::orbit_camera_t& camera, const D3DXVECTOR3& offset);
// The overlay line: the settings' camera alone, or with a debug offset the combined camera
// followed by " = org(...)" and " + dbg(...)".
std::string debug_camera_line(const renderer::orbit_camera_t& camera, const D3DXVECTOR3& look_at_offset,
                              const debug_offset_t* offset);

}  // namespace velmora::field
