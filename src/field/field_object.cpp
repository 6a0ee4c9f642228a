/*
 * Keeps a field object's facing, flags, parameters and update step. Facing is stored only as the
 * yaw inside the angle: SetDirID writes it through SetYaw and the virtual SetAngle, and GetDirID
 * works the index back out of it, so no separate index can drift. Update turns elapsed time into a
 * step for the object's scene direction.
 */
#include "field/field_object.h"

#include <cmath>

#include "core/log.h"
#include "field/object_list.h"
#include "field/scene_direction.h"

namespace brosselt {

namespace {

// The eight direction yaws as single-precision constants.
constexpr float kDirectionYaws[8] = {0.0f,       0.78539819f, 1.5707964f, 2.3561945f,
                                     3.1415927f, 3.9269908f,  4.712389f,  5.4977875f};
constexpr float kTurn = 6.2831855f;
constexpr float kDegreesPerRadian = 57.295776f;

}  // namespace

float WrapTurn(float radians) {
  if (!std::isfinite(radians)) return 0.0f;
  float r = std::fmod(radians, kTurn);
  if (r < 0.0f) r += kTurn;
  // A tiny negative input plus kTurn can round to kTurn itself, which lies outside the range, so
  // it becomes 0.
  return r >= kTurn ? 0.0f : r;
}

float WrapDegrees(float degrees) {
  if (!std::isfinite(degrees)) return 0.0f;
  float d = std::fmod(degrees, 360.0f);
  if (d < 0.0f) d += 360.0f;
  return d >= 360.0f ? 0.0f : d;
}

CObject::CObject() = default;

CObject::~CObject() { ForgetObject(this); }

bool CObject::Load(const char*) {
  LogPrint("%s Loading.", ClassName());
  return true;
}

void CObject::GetBasePoint(D3DXVECTOR3* out) const {
  if (!out) return;
  const float size = definition.sizeFactor;
  *out = D3DXVECTOR3(definition.halfWidth * size, definition.headHeight * size + definition.heightOffset, 0.0f);
}

void CObject::SetYaw(float yaw) {
  const D3DXVECTOR3 angle = GetAngle();
  SetAngle(yaw, angle.x, angle.z);
}

void CObject::SetDirID(std::int32_t id) {
  // The remainder keeps the sign of id: -1 gives -1, then 7, so the index stays inside the table.
  std::int32_t i = id % 8;
  if (i < 0) i += 8;
  SetYaw(kDirectionYaws[i]);
}

std::int32_t CObject::GetDirID() const {
  const float degrees = WrapDegrees(GetYaw() * kDegreesPerRadian);
  // Half a sector is added so that truncation picks the nearest direction: 350 degrees gives 372.5
  // / 45, cut to 8, which the remainder turns into 0.
  return static_cast<std::int32_t>(std::trunc((degrees + 22.5f) / 45.0f)) % 8;
}

void CObject::Update(double dt) {
  if (!HasFlag(kActive)) return;
  AdvanceDirection(timeRate_ * dt);
}

void CObject::AdvanceDirection(double step) {
  if (step > 0.0) AdvanceSceneDirection(FindSharedObject(this), step);
}

void CObject::SetFlag(Flag flag, bool on) {
  if (on)
    flags = static_cast<std::uint8_t>(flags | flag);
  else
    flags = static_cast<std::uint8_t>(flags & ~flag);
}

bool CObject::SetParam(std::int32_t index, std::int32_t value) {
  // Checked before the resize, so a wild index cannot make the list grow.
  if (index < 0 || index > kMaxParamIndex) {
    LogPrint("%s: parameter index %d refused (0 to %d).", ClassName(), index, kMaxParamIndex);
    return false;
  }
  const auto slot = static_cast<std::size_t>(index);
  if (params.size() <= slot) params.resize(slot + 1, 0);
  params[slot] = value;
  return true;
}

std::int32_t CObject::GetParam(std::int32_t index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= params.size()) return 0;
  return params[static_cast<std::size_t>(index)];
}

}  // namespace brosselt
