/*
 * Slides the battle camera's target x in two ways that share one clamped range. Keys, pad and
 * wheel move it at once by an amount scaled with the elapsed time, while a mouse drag and the
 * momentum after it run in fixed steps fed by an accumulator. The velocity field links the two:
 * zero means at rest, and a scroll in one direction clears it, which ends a drag or glide.
 */
#include "battle/input/camera_scroll.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "battle/input/input_tests.h"
#include "battle/input/pc_command_phase.h"
#include "core/settings.h"
#include "platform/input/key_codes.h"

namespace velmora::battle {

namespace {

using ctx = advancer::advance_context_t;
// The smallest normal double: it is not zero, so the step loop keeps serving a resting drag, yet
// it is too small to shift the camera.
constexpr double kStillDrag = 2.2250738585072014e-308;  // a live drag that has not moved
constexpr double kCameraScrollStep = 1.0 / 60.0;

float wrap_angle(float a) {
  const float two_pi = static_cast<float>(2.0 * M_PI);
  a = std::fmod(a + static_cast<float>(M_PI), two_pi);
  if (a < 0) a += two_pi;
  return a - static_cast<float>(M_PI);
}

}  // namespace

input_sub_phase_t::scroll_t::scroll_t(input_sub_phase_t& o, bool d, std::shared_ptr<camera_setting_t> lb)
    : p_advancable_t(kPriority), owner(o), host(o.host()), direct(d ? 1 : 0), lower_bound(std::move(lb)) {}

std::shared_ptr<int> input_sub_phase_t::scroll_t::token() {
  auto live = camera_token.lock();
  if (!live) {
    live = std::make_shared<int>(0);
    camera_token = live;
  }
  return live;
}

std::pair<float, float> input_sub_phase_t::scroll_t::range(const camera_setting_t& view) const {
  float x = view.target_x;
  // Despite its name, the bound can only raise the upper end. The lower end is a minimum with x,
  // so lo <= hi holds, as std::clamp needs.
  if (lower_bound && lower_bound->target_x > x) x = lower_bound->target_x;
  grid_manager_t* grid = owner.grid();
  if (!grid) return {x, x};
  const box_t& enemy = grid->extent[2];
  const double r = enemy.y1 - enemy.y0;
  // A box with r = 2 gives k = 2.45; with the focus override it gives 3.3 instead.
  double k = std::max(2.0, std::min(2.75, 2.75 - r / 5.0 * 0.75));
  if (host.focus_with_override()) k = std::max(2.0, std::min(5.25, 2.0 + r / 5.0 * 3.25));
  const float m = static_cast<float>(k * 7.5) + grid->cell_to_world({enemy.x1, enemy.y1}, true).x;
  return {std::min(x, m), x};
}

void input_sub_phase_t::scroll_t::advance(const ctx& context_in) {
  auto& context = const_cast<ctx&>(context_in);
  if (!(context.flags & ctx::kClockRuns)) return;
  auto keep = shared_from_this();
  const bool input_free = (context.flags & ctx::kOverlayInput) != 0;
  // Runs after input_free was read, so a moving drag takes the overlay input from later readers of
  // this context without blocking itself.
  if (pressing && moved) context.flags &= static_cast<std::uint8_t>(~ctx::kOverlayInput);

  bool left = false, right = false;
  if (input_free) {
    if (g_Settings.WheelEnable && mouse_present() && camera_token.expired()) {
      const double w = wheel_delta() / 120.0;
      if (w != 0.0) {
        // Notches in one direction do not add up, the stronger one wins; a turn the other way
        // replaces the speed at once.
        if ((w > 0) == (wheel_speed > 0) && wheel_speed != 0.0) {
          if (std::fabs(w) > std::fabs(wheel_speed)) wheel_speed = w;
        } else {
          wheel_speed = w;
        }
      }
    }
    const bool shift = key_held(DIK_LSHIFT) || key_held(DIK_RSHIFT);
    if (direct || shift) {
      left = key_held(DIK_LEFT);
      right = key_held(DIK_RIGHT);
    }
    if (pad_on()) {
      if (pad_button_held(4)) left = true;
      if (pad_button_held(5)) right = true;
      if (direct) {
        const int sector = stick_sector();
        if (sector == 0) right = true;
        if (sector == 4) left = true;
      }
    }
    double factor = 1.0;
    if (wheel_speed != 0.0) {
      if (wheel_speed > 0) right = true;
      else left = true;
      // Speed above 1 scrolls longer, not faster: 3.0 keeps the full factor for 0.4 of elapsed
      // time, then tapers off over 0.2.
      const double f = std::min(std::fabs(wheel_speed), 1.0);
      const double slow = 5.0 * context.elapsed;
      wheel_speed = wheel_speed > 0 ? std::max(0.0, wheel_speed - slow) : std::min(0.0, wheel_speed + slow);
      factor = f * 2.25;
    }
    if (left != right) {
      dragging = 0;
      velocity = 0;
      const camera_setting_t view = owner.camera_view();
      const auto [lo, hi] = range(view);
      float x = host.camera().target_x;
      const float delta = static_cast<float>(context.elapsed * 100.0 * factor);
      if (right && x < hi) x = std::min(hi, x + delta);
      if (left && x > lo) x = std::max(lo, x - delta);
      camera_setting_t set = view;
      set.target_x = x;
      host.move_camera(set, FLT_MAX);
      // A button still held now counts as a new press, so a later drag starts from a fresh origin.
      pressing = 0;
      dragging = 0;
      press_token.reset();
    }
  }

  const int drag_button = (input_free && left == right) ? 0 : 1;
  if (mouse_held(drag_button)) {
    const mouse_snapshot_t pointer = host.pointer();
    if (!pressing) {
      // Set even for a press outside the view, so that entering the view with the button held
      // starts no drag.
      pressing = 1;
      if (pointer.inside) {
        velocity = kStillDrag;
        dragging = 1;
        moved = 0;
        press_token = take_press_focus(*this);
        drag_origin = {pointer.x, pointer.y};
        drag_ground = host.ground_under(drag_origin, host.camera());
        return;
      }
    } else if (dragging && !moved) {
      const float dx = pointer.x - drag_origin.x, dy = pointer.y - drag_origin.y;
      moved = std::sqrt(dx * dx + dy * dy) > 4.0f;
      if (moved) context.flags &= static_cast<std::uint8_t>(~ctx::kOverlayInput);
    }
  } else {
    // Velocity and moved survive the release; they drive the momentum.
    pressing = 0;
    dragging = 0;
    press_token.reset();
  }

  // The remainder carries over, so damping does not depend on the frame rate: 0.04 runs two steps
  // and keeps about 0.0067.
  accumulator += context.elapsed;
  while (accumulator >= kCameraScrollStep) {
    accumulator -= kCameraScrollStep;
    if (velocity == 0.0) continue;
    const camera_setting_t view = owner.camera_view();
    const auto [lo, hi] = range(view);
    camera_setting_t c = host.camera();
    float x = c.target_x;
    if (!dragging) {
      // Velocity is distance per step, not per second; 1.0 fades out after 66 steps.
      velocity -= velocity * 0.1;
      if (std::fabs(velocity) <= 0.001) {
        velocity = 0;
      } else {
        x = std::clamp(static_cast<float>(c.target_x + velocity), lo, hi);
      }
    } else {
      const mouse_snapshot_t pointer = host.pointer();
      // Corrects x until the ground x grabbed at the press lies under the pointer again: grabbed
      // at 12 with 9 there now, x rises by 3. Reaching a bound ends the search.
      for (int i = 0; i < 10; ++i) {
        camera_setting_t probe = c;
        probe.target_x = x;
        const D3DXVECTOR3 g = host.ground_under({pointer.x, pointer.y}, probe);
        x = std::clamp(x + (drag_ground.x - g.x), lo, hi);
        if (x >= hi || x <= lo) break;
      }
      velocity = x - c.target_x;
      if (velocity == 0.0) velocity = kStillDrag;
    }
    c.target_y += (view.target_y - c.target_y) * 0.1f;
    c.target_z += (view.target_z - c.target_z) * 0.1f;
    c.pitch += (view.pitch - c.pitch) * 0.1f;
    c.distance += (view.distance - c.distance) * 0.1f;
    c.yaw += wrap_angle(view.yaw - c.yaw) * 0.1f;
    c.target_x = x;
    if (moved) {
      host.move_camera(c, FLT_MAX);
      // The momentum has just ended and later steps are skipped, so one last glide brings the
      // other values the rest of the way to the view.
      if (velocity == 0.0) {
        camera_setting_t glide = view;
        glide.target_x = x;
        host.move_camera(glide, 1.0f);
      }
    }
  }
}

}  // namespace velmora::battle
