// The 3D scene a dungeon floor or a town shows: the field maps placed for it, the shared
// settings record the field renderer reads every frame, the queue of eased camera, fog and
// blur changes, the camera shake and the full-screen zoom blur. Exactly one field is live
// at a time (`CurrentField`); the dungeon field derives from it.
#pragma once

#include <cstdint>
#include <vector>

#include "dungeon/field_tween.h"
#include "field/field_map_info.h"
#include "platform/win_types.h"

class CFieldMap;
class D3DTexture;

// The blur's four values: scale about the centre, opacity, centre as fractions of the screen.
struct FieldBlur {
  float scale = 0, alpha = 0, centerX = 0, centerY = 0;
};

class CBaseField {
 public:
  // Three settings records at their defaults, nothing queued; becomes `CurrentField`.
  CBaseField();
  // Unloads (the base operation), and stops being `CurrentField`.
  virtual ~CBaseField();
  CBaseField(const CBaseField&) = delete;
  CBaseField& operator=(const CBaseField&) = delete;

  // Deletes the field; nothing for null.
  static void Release(CBaseField* field) { delete field; }
  // Drops the blur capture and every placed field map.
  virtual void Unload();
  // Shake, model clock, animated models and the blur capture; true.
  virtual bool Update(double dt);
  // Called by the field renderer around its passes (pass number, pass flags); 1 goes on.
  virtual int OnRenderPass(int pass, DWORD flags, int value);
  // Renders into `rect` (back-buffer pixels; null: the whole back buffer) with the blur; true.
  virtual bool Draw(const RECT* rect);
  virtual SFieldCamera GetCamera() const;
  virtual void SetCamera(const SFieldCamera& camera);

  // Loads the environment file beside the floor's model ("<model>_env.txt"); on failure the
  // defaults stay in force. The target and base settings become the result.
  bool LoadEnvironment(const char* path);

  // Requests: each becomes a queued eased change (or takes effect at once, see the .cpp).
  void SetCameraMoveSpeed(float speed, double time, int curve);
  void SetCameraRotateSpeed(float speed, double time, int curve);
  void SetCameraZoomSpeed(float speed, double time, int curve);
  void SetCameraOffset(float x, float y, float z, double time, int curve);
  void SetCameraAt(float x, float y, float z, double time, int curve);
  void SetCameraAxis(float value, double time, int curve);
  void SetCameraAngle(float value, double time, int curve);
  void SetCameraDis(float value, double time, int curve);
  void SetCameraAll(const SFieldCamera& camera, double time);
  void SetCameraEye(float x, float y, float z, double time, int curve);
  void RestoreCamera(double time, int curve);
  void KeepCamera();
  void SetFogColorRGBA(float red, float green, float blue, float alpha, double time, int curve);
  void SetFogColor(int red, int green, int blue, double time, int curve);
  void SetFogNear(float value, double time, int curve);
  void SetFogFar(float value, double time, int curve);
  void SetBlurScale(float value, double time, int curve);
  void SetBlurAlpha(float value, double time, int curve);
  void SetBlurCenter(float x, float y, double time, int curve);
  void PushWait(double time);
  bool IsBusy() const { return !tweens_.empty(); }
  void SetShake(float amplitude, double time);
  void RemoveTweens(std::int32_t kind);
  void UpdateTweens(double dt);

  const FieldTweenQueue& Tweens() const { return tweens_; }
  const SFieldMapInfo& BaseSettings() const { return base_; }
  const SFieldMapInfo& TargetSettings() const { return target_; }
  const FieldBlur& Blur() const { return blur_; }
  float ShakeAmplitude() const { return shakeAmplitude_; }
  double ShakeTimeLeft() const { return shakeTime_; }
  std::uint8_t BlurCaptureState() const { return captureState_; }
  D3DTexture* BlurTexture() const { return captureTexture_; }
  // Frames copied into the blur texture so far (diagnostics and tests).
  std::uint64_t BlurCaptures() const { return captures_; }

 protected:
  // The render-pass trampoline's context while this field renders.
  void InstallPassHook();
  void RemovePassHook();

 private:
  // The common request rule for kind K with the value V (count of floats used).
  void Request(std::int32_t kind, const float* value, int count, double time, int curve);
  // Writes V into the current (and, when `start`, the start) value of the kind.
  void SetCurrent(std::int32_t kind, const float* value, bool start);
  void StoreTarget(std::int32_t kind, const float* value);
  void StoreStartFromCurrent(std::int32_t kind);
  // Applies an entry with the eased share e and the lane's budget b; false for a wait that
  // ends the walk.
  void Apply(FieldTween& tween, float e, double budget);
  void ApplySpeedMode(FieldTween& tween, double budget);
  void CaptureBlur(double dt);
  void DrawBlur();

  SFieldMapInfo base_;
  SFieldMapInfo target_;
  SFieldMapInfo start_;
  D3DTexture* captureTexture_ = nullptr;
  std::uint8_t captureState_ = 0;
  FieldBlur blurTarget_, blurStart_, blur_;
  float shakeAmplitude_ = 0;
  double shakeTime_ = 0;
  FieldTweenQueue tweens_;
  std::uint64_t captures_ = 0;
};

// The live field, or null.
extern CBaseField* CurrentField;
// The settings record the field renderer reads every frame (the shared field record).
inline SFieldMapInfo& CurrentFieldInfo() { return g_FieldMapInfo; }
// The field maps placed for the live field; every entry holds one reference (a map placed
// twice holds two).
extern std::vector<CFieldMap*> FieldPieceList;

// The blur clock shared by every field (seconds of game time, never reset by a field).
extern double g_fieldBlurClock;
// Whether the blur clock's step of dt ends past a 1/60-s boundary (advances the clock).
bool AdvanceBlurClock(double dt);

// Where the captured frame of size w x h is drawn: enlarged `scale` times about the centre
// (fractions of the screen); {left, top, right, bottom}.
void BlurDestination(float w, float h, float scale, float centerX, float centerY, float out[4]);
// The overlay's colour: the alpha (0..1, truncated to a byte) over white.
D3DCOLOR BlurColor(float alpha);
