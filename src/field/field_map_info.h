// The settings record of one field scene (`SFieldMapInfo`): background and sky, glare, the
// orbit camera with its limits, speeds and shake, perspective, the eight device lights,
// ambient colour, fog and shadow-map settings; and the orbit camera value (`SFieldCamera`).
// The record is filled from a field extension file by `LoadFieldExtend`, changed by the
// scene's owner, and turned into device state by its Apply operations (field_camera.cpp).
#pragma once

#include <cstdint>
#include <string>

#include "platform/gpu/d3d9_types.h"
#include "platform/gpu/d3dx_math.h"

// An orbit camera: the point looked at, the turn about +Y, the elevation about +X (positive
// puts the eye above the target) and the distance from target to eye. The same six-float
// shape also holds per-component limits and per-component speed factors.
struct SFieldCamera {
  float targetX = 0.0f;
  float targetY = 0.0f;
  float targetZ = 0.0f;
  float yaw = 0.0f;       // radians
  float pitch = 0.0f;     // radians
  float distance = 0.0f;  // world units

  // translation (0, 0, -distance) x rotation X (pitch) x rotation Y (yaw) x translation
  // (target), applied to the origin.
  D3DXVECTOR3 GetEyePosition() const;
};

constexpr float kFieldFloatMax = 3.4028235e38f;
constexpr float kFieldTwoPi = 6.2831855f;
// The float value of pi / 180 that turns the files' degrees into radians.
constexpr float kFieldDegree = 0.017453292f;
constexpr int kFieldLightCount = 8;

struct SFieldMapInfo {
  std::string bgImage;  // background picture (resource path kind 26)
  float bgScaleU = 1.0f, bgScaleV = 1.0f;
  D3DCOLOR bgColor = 0;  // 0: none (the clear uses the fog colour when fog is on, else black)
  std::int32_t bgForm = 0;  // 0 flat, 1 pipe, 2 sphere, 3 landscape
  float landscapeHeight = 0.0f;
  std::string sky;  // sky picture drawn above the water in the reflection
  float skyHalfWidth = 1000.0f;
  float skyHeight = 100.0f;
  float skyHalfDepth = 1000.0f;
  float skyRepeat = 9.0f;
  float skyScrollU = 0.0f, skyScrollV = 0.0f;
  std::int32_t glareDirections = 0;  // 0 switches glare off
  std::int32_t glareSteps = 0;       // 0 switches glare off
  float glareSpread = 0.0f;
  float glareStrength = 0.0f;
  float glareBlend = 0.0f;
  float cameraShake = 0.0f;  // jitter amplitude of the look-at point
  SFieldCamera cameraMin;
  SFieldCamera cameraMax;
  SFieldCamera cameraSpeed;  // 1.0 or less: the component follows at once
  float cameraOffset[3] = {0.0f, 0.0f, 0.0f};
  SFieldCamera camera;
  float fov = 0.19634955f;  // vertical, radians
  float aspect = 0.0f;
  float zNear = 1.0f;
  float zFar = 2000.0f;
  std::int32_t lightEnable[kFieldLightCount] = {};
  D3DLIGHT9 lights[kFieldLightCount];
  D3DCOLOR ambient = 0xFF000000;
  std::int32_t specularEnable = 0;
  std::int32_t fogEnable = 0;
  D3DCOLOR fogColor = 0;
  float fogStart = 0.0f, fogEnd = 0.0f;
  float fogReference = 0.0f;  // camera distance at which the fog range holds; 0 = no shift
  float shadowParams[3] = {0.0f, 0.0f, 0.1f};  // carried for owners; the renderer ignores them
  float shadowMapDensity = 0.0f;  // 0 switches the shadow map off
  float shadowMapBias = 0.0f;
  float brightness = 1.0f;  // scales background, ambient and the lights' diffuse and ambient

  // Every field at its default; the aspect is the screen's width / height.
  SFieldMapInfo();
  SFieldMapInfo(const SFieldMapInfo&) = default;
  SFieldMapInfo& operator=(const SFieldMapInfo&) = default;
  ~SFieldMapInfo() = default;

  void SetCamera(const SFieldCamera& value) { camera = value; }

  // Device state from the record (field_camera.cpp).
  void ApplyCamera() const;
  void ApplyLights() const;
  void ApplyAmbient() const;
  void ApplyFog() const;
  // Camera, projection, lights, ambient, specular switch and fog.
  void Apply() const;
};

// The screen's width / height as a float division (the default aspect of a record).
float ScreenAspect();

// The record the dungeon and the field objects share; built at program start.
extern SFieldMapInfo g_FieldMapInfo;

// Reads a field extension file into the record. False at once (record untouched) when the
// file is not found; otherwise the parse result: keywords read before an error stay stored,
// and fields the file does not name keep their values.
bool LoadFieldExtend(SFieldMapInfo* info, const char* path);

// Limits and easing of a moving camera against g_FieldMapInfo (field_camera.cpp).
// Target, pitch and distance are clamped to cameraMin..cameraMax; the yaw by ClampCameraYaw.
void ClampFieldCamera(SFieldCamera* camera);
// Nothing when the yaw range is a full turn or more; else the yaw is moved by whole turns
// towards the range and then clamped to it.
void ClampCameraYaw(SFieldCamera* camera);
// The yaw moved by whole turns (computed at once, so any finite yaw takes the same time): a
// yaw below `lo` goes up to the smallest turn at or above `lo` when that lies below `hi`; a
// yaw above `hi` goes down to the largest turn at or below `hi` when that lies above `lo`;
// otherwise it stays (the caller clamps). Doubles keep a large yaw's remainder exact.
double TurnYawTowardLimits(double yaw, double lo, double hi);
// The upper yaw limit raised by whole turns until it is not below the lower one.
double RaiseYawLimit(double lo, double hi);
// Eases g_FieldMapInfo.camera towards the target over easing time `easeTime`; true while
// any component is still more than 0.01 from its target.
bool StepFieldCamera(double dt, double easeTime, const SFieldCamera& target);
