// The field's eased changes: the requests that queue them and the per-frame walk that
// advances the queue, writing the camera and fog into the shared settings record and the
// blur into the field's own values.
#include <algorithm>
#include <cmath>

#include "dungeon/base_field.h"

namespace {

using velmora::easing::easing_t;

// One of a field's three sets of values: a settings record with its blur values.
struct Slot {
  // Both members are references, so a Slot is only a pairing of records owned elsewhere: writing
  // through it changes the field's own values, and it must not outlive them.
  SFieldMapInfo& info;
  FieldBlur& blur;
};

// A range test, so it depends on the camera kinds staying adjacent in the numbering of the
// constants. These are the kinds that can run in speed mode.
bool IsCameraKind(std::int32_t kind) { return kind >= kFieldTweenTarget && kind <= kFieldTweenDistance; }

// UpdateTweens indexes its array of lane budgets by kind, so this test has to come before that
// lookup.
bool IsKnownKind(std::int32_t kind) {
  return (kind >= kFieldTweenWait && kind <= kFieldTweenDistance) ||
         (kind >= kFieldTweenFogColor && kind <= kFieldTweenFogEnd) ||
         (kind >= kFieldTweenBlurScale && kind <= kFieldTweenBlurCenter);
}

// The kind's value in the slot; the number of floats.
int Read(const Slot& s, std::int32_t kind, float out[4]) {
  const SFieldMapInfo& i = s.info;
  switch (kind) {
    case kFieldTweenMoveSpeed:
      out[0] = i.cameraSpeed.targetX, out[1] = i.cameraSpeed.targetY, out[2] = i.cameraSpeed.targetZ;
      return 3;
    case kFieldTweenRotateSpeed: out[0] = i.cameraSpeed.yaw; return 1;
    case kFieldTweenZoomSpeed: out[0] = i.cameraSpeed.distance; return 1;
    case kFieldTweenOffset: std::copy_n(i.cameraOffset, 3, out); return 3;
    case kFieldTweenTarget: out[0] = i.camera.targetX, out[1] = i.camera.targetY, out[2] = i.camera.targetZ; return 3;
    case kFieldTweenAxis: out[0] = i.camera.yaw; return 1;
    case kFieldTweenAngle: out[0] = i.camera.pitch; return 1;
    case kFieldTweenDistance: out[0] = i.camera.distance; return 1;
    case kFieldTweenFogColor:
      // The packed colour holds alpha in the top byte, then red, green and blue, while the floats
      // go out as red, green, blue, alpha. 0xFF804000 gives about 0.50, 0.25, 0 and 1.
      out[0] = static_cast<float>((i.fogColor >> 16) & 0xFF) / 255.0f;
      out[1] = static_cast<float>((i.fogColor >> 8) & 0xFF) / 255.0f;
      out[2] = static_cast<float>(i.fogColor & 0xFF) / 255.0f;
      out[3] = static_cast<float>(i.fogColor >> 24) / 255.0f;
      return 4;
    case kFieldTweenFogStart: out[0] = i.fogStart; return 1;
    case kFieldTweenFogEnd: out[0] = i.fogEnd; return 1;
    case kFieldTweenBlurScale: out[0] = s.blur.scale; return 1;
    case kFieldTweenBlurAlpha: out[0] = s.blur.alpha; return 1;
    case kFieldTweenBlurCenter: out[0] = s.blur.centerX, out[1] = s.blur.centerY; return 2;
    // Waits and unknown kinds have no value: the count is 0 and `out` is left untouched, which is
    // why callers zero their arrays first.
    default: return 0;
  }
}

// Writes the value; `bothRotate` also sets the angle's rotate speed (the current value).
void Write(Slot& s, std::int32_t kind, const float* v, bool bothRotate) {
  SFieldMapInfo& i = s.info;
  switch (kind) {
    case kFieldTweenMoveSpeed:
      i.cameraSpeed.targetX = v[0], i.cameraSpeed.targetY = v[1], i.cameraSpeed.targetZ = v[2];
      break;
    case kFieldTweenRotateSpeed:
      i.cameraSpeed.yaw = v[0];
      // The yaw and pitch speeds share one request value, but only the live record gets both. The
      // target and start records keep it in yaw alone, which is also the only one Read returns.
      if (bothRotate) i.cameraSpeed.pitch = v[0];
      break;
    case kFieldTweenZoomSpeed: i.cameraSpeed.distance = v[0]; break;
    case kFieldTweenOffset: std::copy_n(v, 3, i.cameraOffset); break;
    case kFieldTweenTarget: i.camera.targetX = v[0], i.camera.targetY = v[1], i.camera.targetZ = v[2]; break;
    case kFieldTweenAxis: i.camera.yaw = v[0]; break;
    case kFieldTweenAngle: i.camera.pitch = v[0]; break;
    case kFieldTweenDistance: i.camera.distance = v[0]; break;
    // Fog colour is stored packed, so a start value read back for easing comes from bytes and not
    // from the floats that were requested.
    case kFieldTweenFogColor: i.fogColor = PackFogColor(v[0], v[1], v[2], v[3]); break;
    case kFieldTweenFogStart: i.fogStart = v[0]; break;
    case kFieldTweenFogEnd: i.fogEnd = v[0]; break;
    case kFieldTweenBlurScale: s.blur.scale = v[0]; break;
    case kFieldTweenBlurAlpha: s.blur.alpha = v[0]; break;
    case kFieldTweenBlurCenter: s.blur.centerX = v[0], s.blur.centerY = v[1]; break;
    default: break;
  }
}

// The speed of component c of a speed-mode kind: for the duration, and for the approach.
float DurationSpeed(const SFieldMapInfo& i, std::int32_t kind, int c) {
  switch (kind) {
    // The target point has a speed for each axis, so each component can need a different number of
    // frames.
    case kFieldTweenTarget: return c == 0 ? i.cameraSpeed.targetX : c == 1 ? i.cameraSpeed.targetY : i.cameraSpeed.targetZ;
    case kFieldTweenAxis: return i.cameraSpeed.yaw;
    case kFieldTweenAngle: return i.cameraSpeed.pitch;
    default: return i.cameraSpeed.distance;
  }
}

// All three axes of the target point approach at the X speed. SetCameraMoveSpeed writes one speed
// to all three, so X stands for them after such a request.
float ApproachSpeed(const SFieldMapInfo& i, std::int32_t kind) {
  return kind == kFieldTweenTarget ? i.cameraSpeed.targetX : DurationSpeed(i, kind, 0);
}

// The eased share of an entry: its curve over elapsed / duration, the time held to 0..1 so
// that an update past the end lands on the curve's end value (curves that run out and back
// end at their start), or 1 for an entry without a positive duration.
float Eased(const FieldTween& t) {
  // Written as a negated comparison so that zero, negative and NaN durations all count as
  // finished.
  if (!(t.duration > 0)) return 1.0f;
  const double share = std::clamp(t.elapsed / t.duration, 0.0, 1.0);
  return t.curve ? t.curve(share) : static_cast<float>(share);
}

}  // namespace

void CBaseField::StoreTarget(std::int32_t kind, const float* value) {
  Slot target{target_, blurTarget_};
  Write(target, kind, value, false);
}

// The start is kept once per kind, not in the queue entry, so all queued entries of a kind share
// it.
void CBaseField::StoreStartFromCurrent(std::int32_t kind) {
  float v[4] = {0, 0, 0, 0};
  Read(Slot{CurrentFieldInfo(), blur_}, kind, v);
  Slot start{start_, blurStart_};
  Write(start, kind, v, false);
}

// `start` is set when an entry has reached its value: the next queued entry of that kind then
// eases from there.
void CBaseField::SetCurrent(std::int32_t kind, const float* value, bool start) {
  Slot current{CurrentFieldInfo(), blur_};
  Write(current, kind, value, true);
  if (start) {
    Slot from{start_, blurStart_};
    Write(from, kind, value, false);
  }
}

// Records the goal and the present value, then either applies the value at once or queues it. The
// target record therefore holds the newest requested value even while the change is still waiting
// in the queue.
void CBaseField::Request(std::int32_t kind, const float* value, int count, double time, int curve) {
  float v[4] = {0, 0, 0, 0};
  std::copy_n(value, count, v);
  StoreTarget(kind, v);
  StoreStartFromCurrent(kind);
  easing_t chosen = FieldTweenCurve(curve);
  // A negative time on a camera kind asks for speed mode: the requested curve is dropped, and
  // ApplySpeedMode works out the duration when the entry first runs.
  if (IsCameraKind(kind) && time < 0) chosen = velmora::easing::t_lerp;
  // A zero time with a curve is still queued when other entries are pending, so that it keeps its
  // place behind them, for instance after a wait.
  if (time == 0 && (!chosen || tweens_.empty())) {
    // Older entries of the kind must go first, or they would overwrite this value on a later
    // update.
    RemoveTweens(kind);
    SetCurrent(kind, v, false);
    return;
  }
  FieldTween t;
  t.kind = kind;
  std::copy_n(v, 4, t.values);
  t.duration = time;
  // An entry without a curve gets t_lerp, which for camera kinds also selects speed mode in
  // UpdateTweens.
  t.curve = chosen ? chosen : velmora::easing::t_lerp;
  tweens_.push_back(t);
}

void CBaseField::SetCameraMoveSpeed(float speed, double time, int curve) {
  const float v[3] = {speed, speed, speed};
  Request(kFieldTweenMoveSpeed, v, 3, time, curve);
}
void CBaseField::SetCameraRotateSpeed(float speed, double time, int curve) {
  Request(kFieldTweenRotateSpeed, &speed, 1, time, curve);
}
void CBaseField::SetCameraZoomSpeed(float speed, double time, int curve) {
  Request(kFieldTweenZoomSpeed, &speed, 1, time, curve);
}
void CBaseField::SetCameraOffset(float x, float y, float z, double time, int curve) {
  const float v[3] = {x, y, z};
  Request(kFieldTweenOffset, v, 3, time, curve);
}
void CBaseField::SetCameraAt(float x, float y, float z, double time, int curve) {
  const float v[3] = {x, y, z};
  Request(kFieldTweenTarget, v, 3, time, curve);
}
void CBaseField::SetCameraAxis(float value, double time, int curve) { Request(kFieldTweenAxis, &value, 1, time, curve); }
void CBaseField::SetCameraAngle(float value, double time, int curve) {
  Request(kFieldTweenAngle, &value, 1, time, curve);
}
void CBaseField::SetCameraDis(float value, double time, int curve) {
  Request(kFieldTweenDistance, &value, 1, time, curve);
}

// Four separate requests, each in its own lane, so the parts move side by side. The camera offset
// is not included.
void CBaseField::SetCameraAll(const SFieldCamera& camera, double time) {
  SetCameraAt(camera.targetX, camera.targetY, camera.targetZ, time, 0);
  SetCameraAxis(camera.yaw, time, 0);
  SetCameraAngle(camera.pitch, time, 0);
  SetCameraDis(camera.distance, time, 0);
}

// Puts the live camera at the eye point, then requests the stored goal again so that it eases back
// from there. With the target at the origin and the eye at (0, 3, -4), the distance is 5, the yaw
// 0 and the pitch asin(0.6), about 0.64 radians.
void CBaseField::SetCameraEye(float x, float y, float z, double time, int curve) {
  SFieldCamera& c = CurrentFieldInfo().camera;
  const double dx = static_cast<double>(c.targetX) - x;
  const double dy = static_cast<double>(c.targetY) - y;
  const double dz = static_cast<double>(c.targetZ) - z;
  const double length = std::sqrt(dx * dx + dy * dy + dz * dz);
  c.distance = static_cast<float>(length);
  // An eye on the target point has no direction: the axis and the angle stay as they are.
  if (length > 0 && std::isfinite(length)) {
    c.yaw = static_cast<float>(std::atan2(dx, dz));
    // The clamp keeps a rounding error in the division from taking asin outside its domain.
    c.pitch = static_cast<float>(std::asin(std::clamp(-dy / length, -1.0, 1.0)));
  }
  // The live camera has to be written before these requests, because each one copies the live
  // value as its start.
  const SFieldCamera& goal = target_.camera;
  SetCameraAt(goal.targetX, goal.targetY, goal.targetZ, time, curve);
  SetCameraAxis(goal.yaw, time, curve);
  SetCameraAngle(goal.pitch, time, curve);
  SetCameraDis(goal.distance, time, curve);
}

void CBaseField::RestoreCamera(double time, int curve) {
  SetCameraOffset(base_.cameraOffset[0], base_.cameraOffset[1], base_.cameraOffset[2], time, curve);
  SetCameraAt(base_.camera.targetX, base_.camera.targetY, base_.camera.targetZ, time, curve);
  SetCameraAxis(base_.camera.yaw, time, curve);
  SetCameraAngle(base_.camera.pitch, time, curve);
  SetCameraDis(base_.camera.distance, time, curve);
}

// Saves the target, not the live camera: called in the middle of a move, it keeps the destination
// for RestoreCamera.
void CBaseField::KeepCamera() {
  std::copy_n(target_.cameraOffset, 3, base_.cameraOffset);
  base_.camera = target_.camera;
}

void CBaseField::SetFogColorRGBA(float red, float green, float blue, float alpha, double time, int curve) {
  const float v[4] = {red, green, blue, alpha};
  Request(kFieldTweenFogColor, v, 4, time, curve);
}

void CBaseField::SetFogColor(int red, int green, int blue, double time, int curve) {
  constexpr float kByte = 0.003921569f;
  // Only the low byte of each component counts, so 256 acts as 0. Alpha is fixed at 1.
  SetFogColorRGBA(static_cast<float>(red & 0xFF) * kByte, static_cast<float>(green & 0xFF) * kByte,
                  static_cast<float>(blue & 0xFF) * kByte, 1.0f, time, curve);
}

void CBaseField::SetFogNear(float value, double time, int curve) { Request(kFieldTweenFogStart, &value, 1, time, curve); }
void CBaseField::SetFogFar(float value, double time, int curve) { Request(kFieldTweenFogEnd, &value, 1, time, curve); }
void CBaseField::SetBlurScale(float value, double time, int curve) {
  Request(kFieldTweenBlurScale, &value, 1, time, curve);
}
void CBaseField::SetBlurAlpha(float value, double time, int curve) {
  Request(kFieldTweenBlurAlpha, &value, 1, time, curve);
}
void CBaseField::SetBlurCenter(float x, float y, double time, int curve) {
  const float v[2] = {x, y};
  Request(kFieldTweenBlurCenter, v, 2, time, curve);
}

// A positive time starts counting only once the wait heads the queue. A negative time counts its
// absolute value as soon as the walk reaches it, even behind entries that are still running.
void CBaseField::PushWait(double time) {
  FieldTween t;
  t.kind = kFieldTweenWait;
  t.duration = time;
  tweens_.push_back(t);
}

// Only the queue changes: the live value stays where the last update left it, and the target
// record keeps its goal.
void CBaseField::RemoveTweens(std::int32_t kind) {
  std::erase_if(tweens_, [kind](const FieldTween& t) { return t.kind == kind; });
}

void CBaseField::Apply(FieldTween& t, float e, double) {
  // A finished entry writes the exact goal, free of rounding, and moves the start there too.
  if (!(e < 1.0f)) {
    SetCurrent(t.kind, t.values, true);
    return;
  }
  float from[4] = {0, 0, 0, 0};
  const int count = Read(Slot{start_, blurStart_}, t.kind, from);
  float now[4] = {0, 0, 0, 0};
  // Interpolates from the fixed start, not the live value, so steps do not compound: from 10 to 20
  // with a share of 0.25 gives 12.5.
  for (int c = 0; c < count; ++c) now[c] = from[c] + (t.values[c] - from[c]) * e;
  SetCurrent(t.kind, now, false);
}

void CBaseField::ApplySpeedMode(FieldTween& t, double budget) {
  SFieldMapInfo& info = CurrentFieldInfo();
  float from[4] = {0, 0, 0, 0};
  const int count = Read(Slot{start_, blurStart_}, t.kind, from);
  // Runs once per entry, since the result is never negative. The slowest component sets the
  // length.
  if (t.duration < 0) {
    std::int32_t frames = 0;
    for (int c = 0; c < count; ++c)
      frames = std::max(frames, CountApproachFrames(static_cast<double>(t.values[c]) - from[c],
                                                    DurationSpeed(info, t.kind, c)));
    // Frames are counted at 60 per second, so 45 frames become 0.75 seconds.
    t.duration = frames / 60.0;
  }
  // Here the share only decides when the entry ends; the movement itself comes from the approach
  // factor below.
  const float e = Eased(t);
  if (!(e < 1.0f)) {
    SetCurrent(t.kind, t.values, true);
    return;
  }
  const double k = ApproachFactor(ApproachSpeed(info, t.kind), budget);
  float now[4] = {0, 0, 0, 0};
  Read(Slot{info, blur_}, t.kind, now);
  // Each step covers a fraction of what remains from the live value. With a factor of 0.25, a move
  // from 0 to 10 goes to 2.5, then 4.375. It slows towards the goal, and the end test above makes
  // the final jump onto it.
  for (int c = 0; c < count; ++c) now[c] = static_cast<float>(now[c] + (t.values[c] - now[c]) * k);
  SetCurrent(t.kind, now, false);
}

// Walks the queue in order, giving each kind its own lane with dt to spend. Entries of different
// kinds run together, those of one kind run one after another, and a wait that is not over ends
// the walk and holds everything behind it.
void CBaseField::UpdateTweens(double dt) {
  double budget[kFieldTweenLanes];
  std::fill(std::begin(budget), std::end(budget), dt);
  std::size_t i = 0;
  while (i < tweens_.size()) {
    FieldTween& t = tweens_[i];
    if (!IsKnownKind(t.kind)) {
      tweens_.erase(tweens_.begin() + static_cast<std::ptrdiff_t>(i));
      // The index stays put after an erase, because the next entry has moved into this position.
      continue;
    }
    double& b = budget[t.kind];
    if (t.kind == kFieldTweenWait) {
      // A wait is never passed over: with no time left this frame it holds the rest.
      if (!(b > 0)) return;
      if (t.duration < 0) {
        t.elapsed += b;
        // The duration stays negative until the wait is over, so the next update takes this branch
        // again.
        if (-t.duration > t.elapsed) return;
        t.duration = -t.duration;
      } else {
        if (!t.started) {
          if (i != 0) return;
          // The wait begins when the slowest of the earlier changes ended. If one lane has 0.01
          // left and the others 0.03, all are cut to 0.01, and the wait has already used 0.01.
          const double least = *std::min_element(std::begin(budget), std::end(budget));
          std::fill(std::begin(budget), std::end(budget), least);
          t.elapsed = least;
          t.started = true;
        } else {
          t.elapsed += b;
        }
        if (t.duration > t.elapsed) return;
      }
      // A wait of 1 second that reached 1.02 leaves 0.02 in its lane. This must be read before the
      // erase, as `t` refers into the queue.
      b = t.elapsed - t.duration;
      tweens_.erase(tweens_.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    // An earlier entry of this kind used up the lane's time, so this one waits while other kinds
    // go on.
    if (!(b > 0)) {
      ++i;
      continue;
    }
    // Copied because `b` is overwritten below.
    const double given = b;
    t.elapsed += given;
    if (IsCameraKind(t.kind) && t.curve == velmora::easing::t_lerp) {
      ApplySpeedMode(t, given);
    } else {
      Apply(t, Eased(t), given);
    }
    // Tested after the apply step, since ApplySpeedMode may just have replaced a negative
    // duration.
    if (t.duration > t.elapsed) {
      b = 0;
      ++i;
    } else {
      // Time past the end goes to the lane's next entry; an entry without a positive
      // duration used none of it.
      b = t.elapsed - std::max(t.duration, 0.0);
      tweens_.erase(tweens_.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
}
