/*
 * Derives view settings for a field scene and keeps an optional debug offset on top of the
 * settings' camera. step_debug_camera turns one frame of keys into changes of that offset, which
 * the caller owns through a unique_ptr; a null pointer means no debug offset. Target moves go
 * through move_target, which reads the renderer's shared picking cache, so its matrices and
 * viewport must be filled before a key step. The offset is kept apart from the settings' camera,
 * and debug_camera_line adds the two only to print them.
 */
#include "field/field_view_rules.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>

namespace velmora::field {

// Dots count only behind the last separator of either kind: "maps/town.x" gives
// "maps/town_env.txt", while "a.b/town" keeps its folder's dot and gives "a.b/town_env.txt". A
// null path gives just "_env.txt".
std::string environment_file_name(const char* path) {
  std::string name = path ? std::string(path, ::strnlen(path, 4095)) : std::string();
  const std::size_t file = name.find_last_of("/\\");
  const std::size_t dot = name.rfind('.');
  if (dot != std::string::npos && (file == std::string::npos || dot > file)) name.resize(dot);
  return name + "_env.txt";
}

// A 4:3 screen (ratio 1.3333) multiplies the angle by about 1.3333. The ratio is a divisor here,
// so it must be above zero.
float widened_view_angle(float view_angle, float ratio) {
  constexpr float kWide = 1.7777778f;
  return ratio < kWide ? view_angle * (kWide / ratio) : view_angle;
}

// The mip filter stays one grade below the minification filter, so only filters above LINEAR, such
// as anisotropic, blend between mip levels.
DWORD mip_filter_for(DWORD min_filter, bool mipmapping) {
  if (!mipmapping || min_filter == D3DTEXF_NONE || min_filter == D3DTEXF_POINT) return D3DTEXF_NONE;
  return min_filter == D3DTEXF_LINEAR ? D3DTEXF_POINT : D3DTEXF_LINEAR;
}

namespace {

// The target moves along the ground: one screen step right and one down from the look-at
// point, measured on the plane at its height.
void move_target(debug_offset_t& offset, float dt, const renderer::orbit_camera_t& camera,
                 const D3DXVECTOR3& look_at_offset, bool left, bool right, bool up, bool down) {
  // Steps are measured from the camera as it is shown, settings plus debug offset, so they stay in
  // scale after the offset has grown.
  const renderer::orbit_camera_t combined{camera.x + offset.x,         camera.y + offset.y,
                                          camera.z + offset.z,         camera.yaw + offset.yaw,
                                          camera.pitch + offset.pitch, camera.distance + offset.distance};
  const D3DXVECTOR3 look(combined.x + look_at_offset.x, combined.y + look_at_offset.y,
                         combined.z + look_at_offset.z);
  renderer::picking_cache_t& cache = renderer::picking_cache();
  D3DXVECTOR3 screen;
  D3DXVec3Project(&screen, &look, &cache.viewport, &cache.projection, &cache.view, &cache.world);
  // Seen from below, a plane runs towards the viewer as the screen point goes up instead of down.
  // Flipping the third point keeps Down moving the target nearer in both cases.
  const bool above_eye = combined.y > renderer::eye_position(combined).y;
  const D3DXVECTOR2 points[3] = {{screen.x, screen.y},
                                 {screen.x + 100.0f, screen.y},
                                 {screen.x, above_eye ? screen.y - 100.0f : screen.y + 100.0f}};
  D3DXVECTOR3 ground[3];
  renderer::unproject_to_ground(ground, points, look.y, 3, sizeof(D3DXVECTOR2));
  // The probe points lie 100 pixels apart and the factor is 3 per second, so a held key covers the
  // ground under about 300 pixels a second; with dt 0.02 that is 6 pixels' worth. The speed
  // therefore follows the zoom.
  const float rx = (ground[1].x - ground[0].x) * 3 * dt, rz = (ground[1].z - ground[0].z) * 3 * dt;
  const float vx = (ground[2].x - ground[0].x) * 3 * dt, vz = (ground[2].z - ground[0].z) * 3 * dt;
  // A view that meets no ground (looking level) gives no step rather than a lost camera.
  if (std::isnan(rx) || std::isnan(rz) || std::isnan(vx) || std::isnan(vz)) return;
  if (left) offset.x -= rx, offset.z -= rz;
  if (right) offset.x += rx, offset.z += rz;
  if (up) offset.x -= vx, offset.z -= vz;
  if (down) offset.x += vx, offset.z += vz;
}

}  // namespace

void step_debug_camera(std::unique_ptr<debug_offset_t>& offset, const debug_keys_t& keys, float dt,
                       const renderer::orbit_camera_t& camera, const D3DXVECTOR3& look_at_offset) {
  if (!keys.target && !keys.eye) return;
  // Home is handled before the arrows and always returns, so a direction key held in the same
  // frame has no effect.
  if (keys.home) {
    if (!offset) return;
    if (keys.target && keys.eye) {
      offset.reset();
    } else if (keys.target) {
      // Clearing one half drops the whole offset when the other half is already zero, so the
      // overlay goes back to the plain camera line.
      if (offset->eye_zero()) offset.reset();
      else offset->x = offset->y = offset->z = 0;
    } else {
      if (offset->target_zero()) offset.reset();
      else offset->yaw = offset->pitch = offset->distance = 0;
    }
    return;
  }
  // A pressed pair of opposites counts as neither.
  const bool left = keys.left && !keys.right, right = keys.right && !keys.left;
  const bool up = keys.up && !keys.down, down = keys.down && !keys.up;
  const bool page_up = keys.page_up && !keys.page_down, page_down = keys.page_down && !keys.page_up;
  if (!left && !right && !up && !down && !page_up && !page_down) return;
  // Created only now, after the early returns, so holding A or E without a direction leaves the
  // pointer null.
  if (!offset) offset = std::make_unique<debug_offset_t>();
  debug_offset_t& o = *offset;
  // The two blocks are independent: with A and E both held, one arrow moves the target and turns
  // the eye.
  if (keys.target) {
    if (left || right || up || down) move_target(o, dt, camera, look_at_offset, left, right, up, down);
    if (page_up) o.y += 15 * dt;
    if (page_down) o.y -= 15 * dt;
  }
  if (keys.eye) {
    constexpr float kPi = 3.14159265f;
    if (left || right) {
      o.yaw += right ? 2 * dt : -2 * dt;
      o.yaw = std::fmod(o.yaw + kPi, 2 * kPi) - kPi;
    }
    if (up || down) {
      // The limit applies to the sum of both pitches and lies just short of straight up or down.
      // With a camera pitch of 1.5 and a step of 0.1 the total stops at 1.5707946 and the offset
      // becomes 0.0707946, so no excess builds up that the opposite key would first have to undo.
      const float total = std::clamp(camera.pitch + o.pitch + (up ? 2 * dt : -2 * dt), -1.5707946f, 1.5707946f);
      o.pitch = total - camera.pitch;
    }
    if (page_up || page_down) {
      float d = std::max(camera.distance + o.distance, 0.1f);
      // The step grows with the square root of the distance: with dt 0.01 it is 1 at distance 100
      // and 0.2 at distance 4. Page Up stops at 0.1, which keeps the eye off the target.
      const float step = std::sqrt(d) * 10 * dt;
      d = page_up ? std::max(d - step, 0.1f) : std::min(d + step, 1000.0f);
      o.distance = d - camera.distance;
    }
  }
}

std::string camera_line(const renderer::orbit_camera_t& camera, const D3DXVECTOR3& offset) {
  constexpr float kDegree = 57.295776f;
  std::ostringstream out;
  out << "eye(" << camera.yaw * kDegree << ',' << camera.pitch * kDegree << ',' << camera.distance << ") ";
  // Only an offset of exactly zero on all three axes selects the short form.
  if (offset.x == 0 && offset.y == 0 && offset.z == 0) {
    out << "at(" << camera.x << ',' << camera.y << ',' << camera.z << ')';
  } else {
    out << "at((" << camera.x + offset.x << ',' << camera.y + offset.y << ',' << camera.z + offset.z << ')' << '='
        << '(' << camera.x << ',' << camera.y << ',' << camera.z << ')' << '+' << '(' << offset.x << ','
        << offset.y << ',' << offset.z << ')' << ')';
  }
  return out.str();
}

std::string debug_camera_line(const renderer::orbit_camera_t& camera, const D3DXVECTOR3& look_at_offset,
                              const debug_offset_t* offset) {
  if (!offset) return camera_line(camera, look_at_offset);
  // The look-at offset is already summed into the combined target, so a zero offset is passed to
  // get the short "at(x,y,z)" form.
  const D3DXVECTOR3 zero(0, 0, 0);
  const renderer::orbit_camera_t combined{camera.x + look_at_offset.x + offset->x,
                                          camera.y + look_at_offset.y + offset->y,
                                          camera.z + look_at_offset.z + offset->z,
                                          camera.yaw + offset->yaw,
                                          camera.pitch + offset->pitch,
                                          camera.distance + offset->distance};
  const renderer::orbit_camera_t debug{offset->x,   offset->y,     offset->z,
                                       offset->yaw, offset->pitch, offset->distance};
  return camera_line(combined, zero) + " = org(" + camera_line(camera, look_at_offset) + ")" + " + dbg(" +
         camera_line(debug, zero) + ")";
}

}  // namespace velmora::field
