/*
 * Drives the field camera from an object's own channels, so whatever changes the centre, angle,
 * scale or colour steers the view. Update passes them on as a target and speeds for the follow
 * step. Backup stores the live camera state from g_FieldMapInfo and Restore puts it into the
 * channels, while TakeFieldCamera copies it there directly.
 */
#include "field/camera_object.h"

#include <algorithm>
#include <cmath>

#include "field/field_map_info.h"

namespace brosselt {

namespace {

// The follow step's frame: a speed counts frames of this length of lag.
constexpr double kFollowFrame = 1.0 / 60.0;

D3DXVECTOR3 g_eye{0.0f, 0.0f, 0.0f};

}  // namespace

CCameraObj::CCameraObj() {
  definition = SObjectDefinition{};
  definition.kind = kKind;
}

void CCameraObj::SetLock(std::int32_t id) { SetParam(0, id); }

std::int32_t CCameraObj::GetLock() const { return GetParam(0); }

void CCameraObj::SetEye(const D3DXVECTOR3& eye) {
  const D3DXVECTOR3 d = GetCenter() - eye;
  const float distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  SetZoom(distance);
  // The distance is already stored here; the negated test also stops NaN, so neither the division
  // nor the angles see a bad value.
  if (!(distance > 0.0f) || !std::isfinite(distance)) return;
  // An eye 3 above and 4 behind the look-at point has d = (0, -3, 4), distance 5, pitch asin 0.6 =
  // 0.64 and yaw 0. The clamp keeps rounding from pushing asin out of its domain.
  const float pitch = std::asin(std::clamp(-d.y / distance, -1.0f, 1.0f));
  const float yaw = std::atan2(d.x, d.z);
  SetAngle(D3DXVECTOR3(pitch, yaw, 0.0f));
}

void CCameraObj::SetZoom(float distance) {
  const D3DXVECTOR3 scale = GetScale();
  SetScale(scale.x, scale.y, distance);
}

const D3DXVECTOR3& CCameraObj::GetEye() const {
  const D3DXVECTOR3 at = GetCenter();
  const D3DXVECTOR3 angle = GetAngle();
  SFieldCamera orbit;
  orbit.targetX = at.x, orbit.targetY = at.y, orbit.targetZ = at.z;
  orbit.yaw = angle.y;
  orbit.pitch = angle.x;
  orbit.distance = GetZoom();
  g_eye = orbit.GetEyePosition();
  return g_eye;
}

void CCameraObj::Update(double dt) {
  if (!HasFlag(kActive)) return;
  const double step = timeRate_ * dt;
  // Directions advance first so that the target below uses this step's values.
  AdvanceDirection(step);
  const D3DXVECTOR3 at = GetCenter() + viewOffset_;
  const D3DXVECTOR3 angle = GetAngle();
  SFieldCamera target;
  target.targetX = at.x, target.targetY = at.y, target.targetZ = at.z;
  target.yaw = angle.y;
  target.pitch = angle.x;
  target.distance = GetScale().z;
  const D3DXCOLOR& speed = GetColor();
  SFieldCamera& speeds = g_FieldMapInfo.cameraSpeed;
  // One look-at speed serves all three axes, as the colour has just four parts.
  speeds.targetX = speeds.targetY = speeds.targetZ = speed.r;
  speeds.yaw = speed.g;
  speeds.pitch = speed.b;
  speeds.distance = speed.a;
  StepFieldCamera(step, kFollowFrame, target);
}

void CCameraObj::Backup() {
  const SFieldCamera& camera = g_FieldMapInfo.camera;
  const SFieldCamera& speed = g_FieldMapInfo.cameraSpeed;
  savedAt_ = D3DXVECTOR3(camera.targetX, camera.targetY, camera.targetZ);
  savedYaw_ = camera.yaw;
  savedPitch_ = camera.pitch;
  savedDistance_ = camera.distance;
  const float speeds[6] = {speed.targetX, speed.targetY, speed.targetZ, speed.yaw, speed.pitch, speed.distance};
  std::copy(std::begin(speeds), std::end(speeds), savedSpeeds_);
}

void CCameraObj::Restore() {
  SetAt(savedAt_);
  SetAngle(D3DXVECTOR3(savedPitch_, savedYaw_, 0.0f));
  SetZoom(savedDistance_);
  // Index 0 stands for x, y and z alike; 3 to 5 are yaw, pitch and distance.
  SetSpeed(savedSpeeds_[0], savedSpeeds_[3], savedSpeeds_[4], savedSpeeds_[5]);
}

void CCameraObj::TakeFieldCamera() {
  const SFieldCamera& camera = g_FieldMapInfo.camera;
  const SFieldCamera& speed = g_FieldMapInfo.cameraSpeed;
  SetAt(camera.targetX, camera.targetY, camera.targetZ);
  SetAngle(D3DXVECTOR3(camera.pitch, camera.yaw, 0.0f));
  SetZoom(camera.distance);
  SetSpeed(speed.targetX, speed.yaw, speed.pitch, speed.distance);
}

}  // namespace brosselt
