// Motion control of a battle unit: its idle motion, starting other motions with their
// fall-back to the idle one, the return to the idle motion once jobs and motion are over, and
// how long the current motion still runs.
#include <cfloat>
#include <cmath>
#include <cstring>

#include "battle/unit/unit.h"
#include "battle/unit/unit_kinds.h"
#include "core/random.h"

namespace velmora::battle {

namespace {

constexpr std::uint32_t kDamagePairFlag = 2;
constexpr double kFrozenSpeed = 0.001;
// 1.05 - 0.95 as the double arithmetic gives it.
constexpr double kIdleSpeedSpan = 0.10000000000000009;

bool is_idle_alias(const skin::motion_ref_t& ref) { return std::strcmp(ref.anime.c_str(), "*") == 0; }

}  // namespace

skin::motion_ref_t unit_t::resolve_motion(const std::string& name) const {
  if (!skin) return {skin::string_t(), skin::string_t(name.c_str())};
  return skin->resolve(name.c_str());
}

bool unit_t::play_motion(const std::string& name, double start, bool loop) {
  if (!skin) return false;
  return play_motion_ex(skin->resolve(name.c_str()), start, loop);
}

// Asking for a loop of the idle motion ignores `start` and goes straight to start_idle. Otherwise
// a motion that cannot play falls back only when it was to start at 0: a looping one to the idle
// loop, a single one to one pass of the idle motion.
bool unit_t::play_motion_ex(const skin::motion_ref_t& ref, double start, bool loop) {
  if (loop && ref == idle_motion) {
    start_idle();
    return true;
  }
  if (play_motion_ref(ref, start, loop)) return true;
  if (start != 0.0) return false;
  if (loop) {
    start_idle();
    return true;
  }
  return play_motion_ref(resolve_motion("*"), 0.0, false);
}

bool unit_t::play_motion_ref(const skin::motion_ref_t& requested, double start, bool loop) {
  // An idle motion that itself names "*" would refer to itself: it is played as it stands.
  const skin::motion_ref_t ref = is_idle_alias(requested) ? idle_motion : requested;
  // The speed handles go before the play is tried, so even a failed start leaves them empty and
  // the next start_idle pushes a new speed.
  reset_idle();
  idle_speed.reset();
  frozen_speed.reset();
  if (!skin || !skin->play(start, ref, loop)) return false;
  damage_hold = 0.0;
  wait_for_idle = 1;
  return true;
}

void unit_t::return_to_stand(bool force) {
  if (!force && jobs.busy()) return;
  wait_for_idle = 0;
  if (!skin) return;
  // A loop without a pending callback has no end to wait for. Anything else keeps wait_for_idle
  // set, even with `force`, which skips only the check of the jobs.
  const bool running = skin->playing() && (skin->pending_callback || !skin->looping());
  if (running || ((info.flags & kDamagePairFlag) && damage_hold > 0.0)) {
    wait_for_idle = 1;
    return;
  }
  start_idle();
}

void unit_t::start_idle() {
  if (!skin) return;
  // An idle loop already running is left alone, so repeated calls do not rewind it.
  if (!skin->playing() || !skin->looping() || skin->pending_callback || skin->current_motion != idle_motion)
    if (skin->play(0.0, idle_motion, true)) damage_hold = 0.0;
  if (dead) {
    idle_speed.reset();
    frozen_speed = skin->push_speed(kFrozenSpeed);
    return;
  }
  frozen_speed.reset();
  // One speed is drawn and kept while the handle lives. A draw of u = 0.5 gives about 1.0.
  if (!idle_speed) {
    const double u = Random53() * 0x1p-53;
    idle_speed = skin->push_speed(0.95 + kIdleSpeedSpan * u);
  }
}

void unit_t::set_idle_variant(bool normal) {
  if (group == 1 || idle_variant == normal) return;
  idle_variant = normal;
  // The new reference has to be in place first, as start_idle compares the current motion with it.
  idle_motion = resolve_motion(normal ? "stand" : "stand_2");
  return_to_stand(true);
}

void pc_unit_t::set_dead(bool fallen) {
  if ((dead != 0) == fallen) return;
  dead = fallen ? 1 : 0;
  idle_motion = resolve_motion(fallen ? "death" : "stand");
  return_to_stand(true);
}

double unit_t::motion_remaining() const {
  if (!skin) return 0.0;
  const double length = skin->length();
  double left = length - skin->time();
  // The result stays below the full length: 2.0 s at time 0 gives the next double under 2.0. A
  // length of 0 turns negative here and comes out as 0.
  if (left >= length) left = std::nextafter(length, -HUGE_VAL);
  return left < 0.0 ? 0.0 : left;
}

bool unit_t::motion_ends_within(double t) const {
  if (!skin || !skin->playing()) return true;
  if (!skin->pending_callback && skin->looping()) return true;
  return t >= motion_remaining();
}

// The move leaves `skin` null, so the methods above then take their branches for a unit without
// one.
std::shared_ptr<skin::skin_t> unit_t::release_skin() { return std::move(skin); }

}  // namespace velmora::battle
