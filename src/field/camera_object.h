// `CCameraObj`: the field object that drives the field camera of a field scene. Its channels
// are read as camera values (centre: look-at point; angle: pitch and yaw; z scale: distance;
// colour: four follow speeds; parameter 0: the id of the object it follows), so scene
// directions tween it like any other object; each update hands them to the field camera's
// follow step as its target.
#pragma once

#include "field/field_object.h"

namespace brosselt {

class CCameraObj : public CObject {
 public:
  static constexpr std::int32_t kKind = 6;

  CCameraObj();

  // The position is the eye: setting it sets distance, pitch and yaw; reading it computes it.
  void SetPos(float x, float y, float z) override { SetEye(x, y, z); }
  void SetPos(const D3DXVECTOR3& eye) override { SetEye(eye); }
  const D3DXVECTOR3& GetPos() const override { return GetEye(); }
  void Update(double dt) override;
  // Saves the live field camera and its six follow speeds.
  void Backup() override;
  // Look-at point, pitch, yaw, distance and the look-at, yaw, pitch and distance speeds from
  // the saved values; the field camera follows on the next update.
  void Restore() override;

  virtual void SetLock(std::int32_t id);
  virtual std::int32_t GetLock() const;
  virtual void SetEye(float x, float y, float z) { SetEye(D3DXVECTOR3(x, y, z)); }
  // Distance, pitch and yaw from the eye and the present look-at point; an eye on the look-at
  // point sets the distance to 0 and keeps the angles.
  virtual void SetEye(const D3DXVECTOR3& eye);
  virtual void SetAt(float x, float y, float z) { SetAt(D3DXVECTOR3(x, y, z)); }
  virtual void SetAt(const D3DXVECTOR3& at) { SetCenter(at); }
  virtual void SetZoom(float distance);
  virtual void SetSpeed(float at, float yaw, float pitch, float distance) {
    SetSpeed(D3DXCOLOR(at, yaw, pitch, distance));
  }
  virtual void SetSpeed(const D3DXCOLOR& speeds) { SetColor(speeds); }
  // The eye lives in one process-wide point that every call overwrites: copy it at once.
  virtual const D3DXVECTOR3& GetEye() const;
  virtual const D3DXVECTOR3& GetAt() const { return GetCenter(); }
  virtual float GetZoom() const { return GetScale().z; }
  virtual const D3DXCOLOR& GetSpeed() const { return GetColor(); }
  virtual void SetViewOffset(float x, float y, float z) { SetViewOffset(D3DXVECTOR3(x, y, z)); }
  virtual void SetViewOffset(const D3DXVECTOR3& offset) { viewOffset_ = offset; }
  virtual const D3DXVECTOR3& GetViewOffset() const { return viewOffset_; }
  // The channels from the live field camera and its live speeds.
  virtual void TakeFieldCamera();

 protected:
  const char* ClassName() const override { return "CCameraObj"; }

 private:
  D3DXVECTOR3 savedAt_{0.0f, 0.0f, 0.0f};
  float savedYaw_ = 0.0f;
  float savedPitch_ = 0.0f;
  float savedDistance_ = 0.0f;
  float savedSpeeds_[6] = {};  // x, y, z, yaw, pitch, distance
  D3DXVECTOR3 viewOffset_{0.0f, 0.0f, 0.0f};
};

}  // namespace brosselt
