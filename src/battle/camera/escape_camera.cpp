// The escape's camera run: while the party runs off, the camera glides after it; when the
// run is over the camera is set back on the view it started from (the scenery moves on by
// the run-off distance instead, and the units stand where they were).
#include <limits>

#include "battle/battle_system.h"

namespace velmora::battle {

namespace {

// Slow at both ends, the exponent 3 on either half.
constexpr curve_t kRunCurve{4, 3.0, 3.0, false};

}  // namespace

void system_t::escape_camera(bool success, float offset_x, double duration) {
  drop_priority_camera();  // a phase's own request goes first
  camera_framing_t& f = framing();
  f.drop_override();
  escape_view = success ? f.framing_camera(1) : f.default_camera();
  camera_setting_t run_off = escape_view;
  run_off.target_x += offset_x;
  move_camera_b(run_off, kRunCurve, duration);
}

void system_t::escape_camera_back(bool) {
  move_camera_a(nullptr, escape_view, std::numeric_limits<float>::max());
}

}  // namespace velmora::battle
