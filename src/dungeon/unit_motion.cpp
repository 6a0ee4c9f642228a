// Which picture a sprite or articulated unit shows: the motion's direction suffix and the
// mirror flag from the unit's facing seen from the camera, with hysteresis at the picture
// boundaries, and the dungeon's automatic choice between standing and running.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "dungeon/base_field.h"
#include "dungeon/dun_unit.h"
#include "graphics/articulated/articulated.h"
#include "graphics/sprite/sprite.h"

namespace {

constexpr float kDegrees = 57.295776f;
constexpr float kRadians = 0.017453292f;
constexpr std::size_t kMotionNameMax = 31;

// The suffix is a percent sign and one more character, as in "RUN%d"; which character follows is
// not checked.
bool HasSuffix(const std::string& name) { return name.size() >= 2 && name[name.size() - 2] == '%'; }

// Both names agree but for a direction suffix (suffixed) or in full.
bool SamePhase(const std::string& a, const std::string& b, bool suffixed) {
  if (!suffixed) return strcasecmp(a.c_str(), b.c_str()) == 0;
  if (a.size() < 2 || b.size() < 2 || a.size() != b.size()) return false;
  return strncasecmp(a.c_str(), b.c_str(), a.size() - 2) == 0;
}

}  // namespace

// Near each multiple of 45 degrees the result is pinned just to one side of it, and the previous
// angle decides which. At 50 degrees a previous 100 gives 46, a previous 30 gives 44. With a yaw
// offset of 45 these become 91 and 89, on either side of a quarter boundary. Angles between the
// bands, such as 67, pass through unchanged. Input and result are in radians.
float SnapViewAngle(float previous, float angle) {
  const auto c = static_cast<std::int32_t>(angle * kDegrees);
  const auto d = static_cast<std::int32_t>(previous * kDegrees);
  float r;
  if (c < 21 || c > 339) r = (d >= 0 && d <= 179) ? 1.0f : 359.0f;
  else if (c >= 25 && c <= 65) r = (d >= 45 && d <= 224) ? 46.0f : 44.0f;
  else if (c >= 70 && c <= 110) r = 91.0f;
  else if (c >= 115 && c <= 155) r = (d >= 135 && d <= 314) ? 136.0f : 134.0f;
  else if (c >= 160 && c <= 200) r = d < 180 ? 179.0f : 181.0f;
  else if (c >= 205 && c <= 245) r = (d >= 45 && d <= 224) ? 224.0f : 226.0f;
  else if (c >= 250 && c <= 290) r = 269.0f;
  else if (c >= 295 && c <= 335) r = (d >= 135 && d <= 314) ? 314.0f : 316.0f;
  else return angle;
  return r * kRadians;
}

MotionPicture ChooseMotionPicture(std::int32_t mode, float p) {
  const bool front = p < 180.0f;
  // The nearest of the eight directions, where 8 means 0 again: 100 degrees gives 2 and 350 gives
  // 8, which is why the cases below pair or wrap it.
  const auto s = static_cast<std::int32_t>((p + 22.5f) / 45.0f);
  switch (mode) {
    case 1: return {1, false};
    case 2: return {1, front};
    case 3: return {static_cast<std::int32_t>(p / 180.0f) == 1 ? 7 : 1, false};
    // Two pictures serve four quarters: 100 degrees gives picture 1 mirrored, 300 gives picture 3
    // unmirrored.
    case 4: {
      const auto q = static_cast<std::int32_t>(p / 90.0f);
      return {q == 1 || q == 2 ? 1 : 3, front};
    }
    case 5:
      switch (static_cast<std::int32_t>(p / 90.0f)) {
        case 1: return {7, false};
        case 2: return {1, false};
        case 3: return {3, false};
        default: return {5, false};
      }
    // Five pictures cover eight directions. Both sides share one, so 90 degrees gives 2 mirrored
    // and 270 gives 2 unmirrored; the end pictures 0 and 4 are not mirrored.
    case 6: {
      std::int32_t a = 0;
      switch (s) {
        case 0: case 8: a = 4; break;
        case 1: case 7: a = 3; break;
        case 2: case 6: a = 2; break;
        case 3: case 5: a = 1; break;
        default: a = 0; break;
      }
      return {a, front && a != 0 && a != 4};
    }
    // Eight separate pictures, counted from the opposite side: 0 degrees and 350 degrees both give
    // 4.
    case 7: return {(s + 4) % 8, false};
    default: return {0, false};
  }
}

// "RUN%d" with 3 becomes "RUN3"; a name without a suffix ignores the number. The text is replaced,
// not passed to printf.
std::string FormatMotionName(const std::string& name, std::int32_t number) {
  std::string out = HasSuffix(name) ? name.substr(0, name.size() - 2) + std::to_string(number) : name;
  if (out.size() > kMotionNameMax) out.resize(kMotionNameMax);
  return out;
}

void CBaseUnit::UpdateMotion() {
  const float axis = CurrentFieldInfo().camera.yaw;
  const float rel = WrapTwoPi(WrapTwoPi(yaw) - WrapTwoPi(axis));
  const bool suffixed = HasSuffix(motionRequested);
  const float yawOffset = record ? record->yaw_offset : 0.0f;
  std::string wanted;
  if (suffixed) {
    // The snapped angle is stored and serves as the previous one next frame, so small swings
    // around a boundary keep the same side.
    viewAngle = SnapViewAngle(viewAngle, rel);
    const MotionPicture pic = ChooseMotionPicture(DirectionMode(), WrapAngle(viewAngle * kDegrees + yawOffset));
    mirrored = pic.mirror;
    wanted = FormatMotionName(motionRequested, pic.suffix);
  } else {
    viewAngle = rel;
    mirrored = WrapAngle(viewAngle * kDegrees + yawOffset) < 180.0f;
    wanted = motionRequested;
  }
  // The view angle and mirror flag are already up to date here, so a unit can flip sides without
  // its motion restarting.
  if (wanted.empty() || strcasecmp(wanted.c_str(), motionCurrent.c_str()) == 0) return;
  ISprite* sprite = Sprite();
  const std::shared_ptr<articulated::CArticulated> model = GetArticulated();
  double start = motionStart;
  // When only the direction picture changes, the new one carries on at the present time instead of
  // starting the motion over.
  if (!motionCurrent.empty() && SamePhase(wanted, motionCurrent, suffixed)) {
    if (model) start = model->Time();
    else if (sprite) start = sprite->elapsed;
  }
  bool started = false;
  if (model) {
    const articulated::AnimationPair pair = model->ResolveAnimation(wanted.c_str());
    started = pair.second && model->SetAnimation(pair, loop != 0, start);
  } else if (sprite) {
    started = sprite->SetAnimation(wanted.c_str(), loop ? 0x19u : 9u, start);
  }
  // The name is recorded even when the start failed, so it is not tried again each frame, and
  // clearing motionBusy releases whatever waits for its end.
  if (!started) motionBusy = 0;
  motionCurrent = wanted;
}

bool CBaseUnit::SetMotion(const char* name) {
  PlayMotion(name, false, 0.0, 0.0);
  return true;
}

bool CDunUnit::SetMotion(const char* name) {
  // This undoes the lock that a scripted animation leaves, so the automatic choice resumes unless
  // the record has a fixed motion, which wins over the asked name and locks again.
  motionLocked = 0;
  if (record && record->fixed_motion[0]) {
    char fixed[sizeof record->fixed_motion + 1] = {};
    std::memcpy(fixed, record->fixed_motion, sizeof record->fixed_motion);
    PlayMotion(fixed, true, 0.0, 0.0);
    motionLocked = 1;
    return true;
  }
  const std::string asked = name && *name ? name : "STAND";
  const bool stand = strcasecmp(asked.c_str(), "STAND") == 0, run = strcasecmp(asked.c_str(), "RUN") == 0;
  switch (ModelKind()) {
    case kModelSprite:
    case kModelArticulated:
      // In direction mode 2 the plain name is played and only mirrored. In the other modes just
      // STAND and RUN have an effect, with a suffix for UpdateMotion to fill in.
      if (DirectionMode() == 2) PlayMotion(asked.c_str(), true, 0.0, 0.0);
      else if (stand) PlayMotion("STAND%d", true, 0.0, 0.0);
      else if (run) PlayMotion("RUN%d", true, 0.0, 0.0);
      break;
    case kModelX:
      if (stand || run) PlayMotion(asked.c_str(), true, 0.0, 0.0);
      break;
    default: break;
  }
  return true;
}

void CDunUnit::Update(double step) {
  movedThisFrame = UpdateTweens(step) ? 1 : 0;
  // Tweens have run by now, so the flag tells whether the unit moved this frame. A sliding unit
  // moves but stands. Asking each frame restarts nothing, because UpdateMotion drops a name that
  // is already showing.
  if (!motionLocked && !motionBusy && step > 0) SetMotion(movedThisFrame && !sliding ? "RUN" : nullptr);
  CBaseUnit::Update(step);
  movedThisFrame = 0;
}
