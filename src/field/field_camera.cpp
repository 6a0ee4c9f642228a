// The settings record turned into device state (view with shake, projection, lights scaled by
// the brightness, ambient colour, specular switch, fog shifted with the camera distance), and
// the limits and easing of the shared record's moving camera.
#include <algorithm>
#include <bit>
#include <cmath>

#include "core/random.h"
#include "field/field_map_info.h"
#include "graphics/d3d_application.h"
#include "graphics/d3d_camera.h"

namespace {

// SetRenderState takes a DWORD, so fog distances must pass as the float's bit pattern: 1.0 becomes
// 0x3F800000, not 1.
DWORD FloatBits(float value) { return std::bit_cast<DWORD>(value); }

// If the limits are reversed, lo wins.
float Clamp(float value, float lo, float hi) { return std::max(lo, std::min(hi, value)); }

// One channel scaled by the brightness: 255 from 1.0 up, else rounded half up.
DWORD ScaleChannel(DWORD channel, float brightness) {
  // For example, 200 at brightness 0.5 gives 100, and at 1.5 it passes full scale and gives 255.
  const float c = static_cast<float>(channel) / 255.0f * brightness;
  if (c >= 1.0f) return 255;
  if (c <= 0.0f) return 0;
  return static_cast<DWORD>(c * 255.0f + 0.5f);
}

D3DCOLORVALUE Scaled(const D3DCOLORVALUE& c, float s) { return {c.r * s, c.g * s, c.b * s, c.a * s}; }

}  // namespace

// Starts distance units behind the origin on z, then applies pitch, yaw and the move to the
// target, in that order. With distance 10, yaw 0 and pitch 30 degrees, the eye is 5 above the
// target and 8.66 behind it.
D3DXVECTOR3 SFieldCamera::GetEyePosition() const {
  D3DXMATRIX m, step;
  D3DXMatrixTranslation(&m, 0.0f, 0.0f, -distance);
  D3DXMatrixRotationX(&step, pitch);
  D3DXMatrixMultiply(&m, &m, &step);
  D3DXMatrixRotationY(&step, yaw);
  D3DXMatrixMultiply(&m, &m, &step);
  D3DXMatrixTranslation(&step, targetX, targetY, targetZ);
  D3DXMatrixMultiply(&m, &m, &step);
  const D3DXVECTOR3 origin(0.0f, 0.0f, 0.0f);
  D3DXVECTOR3 eye;
  D3DXVec3TransformCoord(&eye, &origin, &m);
  return eye;
}

void SFieldMapInfo::ApplyCamera() const {
  const D3DXVECTOR3 eye = camera.GetEyePosition();
  // The offset and the shake shift only the point looked at; the eye stays where the record puts
  // it.
  D3DXVECTOR3 at(cameraOffset[0] + camera.targetX, cameraOffset[1] + camera.targetY,
                 cameraOffset[2] + camera.targetZ);
  if (cameraShake != 0.0f) {
    const float a = cameraShake;
    // Maps a draw of 0 to -a and a draw of 1 to +a, anew for each axis on each call.
    at.x += g_Random.NextFloat() * 2.0f * a - a;
    at.y += g_Random.NextFloat() * 2.0f * a - a;
    at.z += g_Random.NextFloat() * 2.0f * a - a;
  }
  const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
  D3D_SetView(&eye, &at, &up);
}

void SFieldMapInfo::ApplyLights() const {
  IDirect3DDevice9* device = AppDevice();
  if (!device) return;
  const bool any = std::any_of(std::begin(lightEnable), std::end(lightEnable), [](std::int32_t f) { return f != 0; });
  device->SetRenderState(D3DRS_LIGHTING, any ? TRUE : FALSE);
  // With no light enabled, lighting is switched off as a whole and the device's individual lights
  // are left as they were.
  if (!any) return;
  for (DWORD i = 0; i < kFieldLightCount; ++i) {
    if (!lightEnable[i]) continue;
    // Works on a copy, so the brightness is not multiplied into the stored light again on every
    // call.
    D3DLIGHT9 light = lights[i];
    if (brightness != 1.0f) {
      light.Diffuse = Scaled(light.Diffuse, brightness);
      light.Ambient = Scaled(light.Ambient, brightness);
    }
    device->SetLight(i, &light);
  }
  // Sets every light on or off, so lights left on by earlier settings go dark.
  for (DWORD i = 0; i < kFieldLightCount; ++i) device->LightEnable(i, lightEnable[i] ? TRUE : FALSE);
}

void SFieldMapInfo::ApplyAmbient() const {
  IDirect3DDevice9* device = AppDevice();
  if (!device) return;
  D3DCOLOR colour = ambient;
  if (brightness != 1.0f) {
    colour = 0;
    // Scales all four bytes, the top one included.
    for (int shift = 0; shift < 32; shift += 8)
      colour |= ScaleChannel((ambient >> shift) & 0xFF, brightness) << shift;
  }
  device->SetRenderState(D3DRS_AMBIENT, colour);
}

void SFieldMapInfo::ApplyFog() const {
  IDirect3DDevice9* device = AppDevice();
  if (!device) return;
  device->SetRenderState(D3DRS_FOGENABLE, fogEnable ? TRUE : FALSE);
  if (!fogEnable) return;
  // Asks for vertex fog first and falls back to table fog if the device refuses; the other mode is
  // set to none so that only one applies.
  if (SUCCEEDED(device->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR))) {
    device->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_NONE);
  } else {
    device->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
    device->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_NONE);
  }
  device->SetRenderState(D3DRS_FOGCOLOR, fogColor);
  device->SetRenderState(D3DRS_RANGEFOGENABLE, TRUE);
  float start = fogStart, end = fogEnd;
  if (fogReference != 0.0f) {
    // Keeps the fog in place relative to the target as the camera backs off: with start 50, end
    // 100, reference 40 and distance 60, it runs from 70 to 120. A reference of 0 turns the shift
    // off.
    const float shift = camera.distance - fogReference;
    start = std::max(0.0f, start + shift);
    end = std::max(0.0f, end + shift);
  }
  device->SetRenderState(D3DRS_FOGSTART, FloatBits(start));
  device->SetRenderState(D3DRS_FOGEND, FloatBits(end));
}

void SFieldMapInfo::Apply() const {
  ApplyCamera();
  D3D_SetProjection(fov, aspect, zNear, zFar);
  ApplyLights();
  ApplyAmbient();
  if (IDirect3DDevice9* device = AppDevice()) device->SetRenderState(D3DRS_SPECULARENABLE, specularEnable ? TRUE : FALSE);
  ApplyFog();
}

// Adds or removes whole turns to bring yaw near the range, but may return a value still outside
// it, so ClampCameraYaw clamps afterwards. With limits -1 and 1, -7 becomes about -0.717.
double TurnYawTowardLimits(double yaw, double lo, double hi) {
  const double turn = kFieldTwoPi;
  if (!std::isfinite(yaw)) return yaw;
  if (yaw < lo && yaw + turn < hi) {
    // The smallest yaw + k turns that is not below lo.
    const double r = std::fmod(lo - yaw, turn);
    const double up = r > 0.0 ? lo - r + turn : lo;
    // If the first value not below lo overshoots hi, the one a turn lower is kept: for limits 0
    // and 1, -8 gives 4.566, then -1.717.
    return up < hi ? up : up - turn;
  }
  if (yaw > hi && yaw - turn > lo) {
    // The largest yaw - k turns that is not above hi.
    const double r = std::fmod(yaw - hi, turn);
    const double down = r > 0.0 ? hi + r - turn : hi;
    return down > lo ? down : down + turn;
  }
  return yaw;
}

// Raises an upper limit lying below the lower one by whole turns until it no longer does: lo 3 and
// hi -3 give about 3.283.
double RaiseYawLimit(double lo, double hi) {
  if (!(hi < lo) || !std::isfinite(lo) || !std::isfinite(hi)) return hi;
  const double r = std::fmod(lo - hi, static_cast<double>(kFieldTwoPi));
  return r > 0.0 ? lo - r + kFieldTwoPi : lo;
}

void ClampCameraYaw(SFieldCamera* camera) {
  const float lo = g_FieldMapInfo.cameraMin.yaw, hi = g_FieldMapInfo.cameraMax.yaw;
  // A range of a full turn or more allows every heading, so yaw is left alone.
  if (hi - lo >= kFieldTwoPi) return;
  camera->yaw = Clamp(static_cast<float>(TurnYawTowardLimits(camera->yaw, lo, hi)), lo, hi);
}

void ClampFieldCamera(SFieldCamera* camera) {
  const SFieldCamera& lo = g_FieldMapInfo.cameraMin;
  const SFieldCamera& hi = g_FieldMapInfo.cameraMax;
  camera->targetX = Clamp(camera->targetX, lo.targetX, hi.targetX);
  camera->targetY = Clamp(camera->targetY, lo.targetY, hi.targetY);
  camera->targetZ = Clamp(camera->targetZ, lo.targetZ, hi.targetZ);
  camera->pitch = Clamp(camera->pitch, lo.pitch, hi.pitch);
  camera->distance = Clamp(camera->distance, lo.distance, hi.distance);
  ClampCameraYaw(camera);
}

// Moves the shared camera one step toward the target and returns whether any value is still more
// than 0.01 away. An ease time of 0 jumps there at once.
bool StepFieldCamera(double dt, double easeTime, const SFieldCamera& target) {
  SFieldCamera& current = g_FieldMapInfo.camera;
  if (easeTime == 0.0) {
    current = target;
    return false;
  }
  const double k = dt / easeTime;
  const SFieldCamera& speed = g_FieldMapInfo.cameraSpeed;
  bool moving = false;
  auto step = [&](float& value, float goal, float s) {
    if (s <= 1.0f) {
      value = goal;
    } else if (dt > 0.0) {
      // Closes a fixed share of the gap: dt 0.1, ease time 0.2 and speed 4 give 1/9, so 0 moves to
      // 10 on the way to 90. The dt test above avoids dividing by a k of 0.
      value = static_cast<float>(value + (goal - value) / (s / k + 1.0));
    }
    if (std::fabs(goal - value) > 0.01f) moving = true;
  };
  step(current.targetX, target.targetX, speed.targetX);
  step(current.targetZ, target.targetZ, speed.targetZ);
  step(current.targetY, target.targetY, speed.targetY);
  step(current.yaw, target.yaw, speed.yaw);
  step(current.pitch, target.pitch, speed.pitch);
  step(current.distance, target.distance, speed.distance);
  return moving;
}
