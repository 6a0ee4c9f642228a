// Field objects: what a field scene plays (sprites, models, the field map, the camera). Every
// object carries the same seven channels (position, offset, scale, centre, angle, colour, time
// rate), a flags byte, free integer parameters, an id and a definition record. Scripts reach
// objects by id through the object list (object_list.h); scene directions tween the channels.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gpu/d3dx_math.h"

namespace brosselt {

// Per-object tuning values, copied as a whole by the scene that makes the object.
struct SObjectDefinition {
  std::int32_t kind = 0;           // 0 for ordinary objects; the camera object stores 6
  std::int32_t directionMode = 0;  // how a sprite picks its direction drawing (sprite_direction.h)
  float sizeFactor = 1.0f;         // sprites: x and y scale; models: all axes; the base point
  float halfWidth = 0.0f;
  float heightOffset = 0.0f;  // added to the y of the placement and of the base point
  float headHeight = 0.0f;
};

class CObject {
 public:
  enum Flag : std::uint8_t { kActive = 1, kVisible = 2, kRemove = 4 };
  // Parameter indices from scripts above this are refused: the list never grows past it.
  static constexpr std::int32_t kMaxParamIndex = 1023;

  CObject();
  // Empties the object list's lookup cache when it points here.
  virtual ~CObject();
  CObject(const CObject&) = delete;
  CObject& operator=(const CObject&) = delete;

  virtual void Release() {}
  // The base logs "<class> Loading." and succeeds.
  virtual bool Load(const char* name);
  // (half-width, head height, 0) scaled by the size factor, plus the height offset on y; the
  // position plays no part.
  virtual void GetBasePoint(D3DXVECTOR3* out) const;

  virtual void SetPos(float x, float y, float z) { SetPos(D3DXVECTOR3(x, y, z)); }
  virtual void SetPos(const D3DXVECTOR3& value) { position_ = value; }
  virtual void SetOffset(float x, float y, float z) { SetOffset(D3DXVECTOR3(x, y, z)); }
  virtual void SetOffset(const D3DXVECTOR3& value) { offset_ = value; }
  virtual void SetScale(float x, float y, float z) { SetScale(D3DXVECTOR3(x, y, z)); }
  virtual void SetScale(const D3DXVECTOR3& value) { scale_ = value; }
  virtual void SetCenter(float x, float y, float z) { SetCenter(D3DXVECTOR3(x, y, z)); }
  virtual void SetCenter(const D3DXVECTOR3& value) { centre_ = value; }
  // Yaw first; the angle is kept as (pitch, yaw, roll), which the vector form takes as it is.
  virtual void SetAngle(float yaw, float pitch, float roll) { SetAngle(D3DXVECTOR3(pitch, yaw, roll)); }
  virtual void SetAngle(const D3DXVECTOR3& value) { angle_ = value; }
  virtual void SetColor(float r, float g, float b, float a) { SetColor(D3DXCOLOR(r, g, b, a)); }
  virtual void SetColor(const D3DXCOLOR& value) { colour_ = value; }

  // References to the stored values: callers copy what they keep.
  virtual const D3DXVECTOR3& GetPos() const { return position_; }
  virtual const D3DXVECTOR3& GetOffset() const { return offset_; }
  virtual const D3DXVECTOR3& GetScale() const { return scale_; }
  virtual const D3DXVECTOR3& GetCenter() const { return centre_; }
  virtual const D3DXVECTOR3& GetAngle() const { return angle_; }
  virtual const D3DXCOLOR& GetColor() const { return colour_; }

  virtual void SetYaw(float yaw);
  // One of eight directions a quarter of a right angle apart: the yaw becomes (id mod 8) x pi/4.
  virtual void SetDirID(std::int32_t id);
  virtual float GetYaw() const { return angle_.y; }
  // The nearest of the eight directions to the yaw: 0 covers -22.5 to 22.5 degrees.
  virtual std::int32_t GetDirID() const;

  virtual void ClearAnime() {}
  virtual void SetAnime(const char* /*name*/, bool /*loop*/, double /*time*/) {}
  virtual double GetAnimeTime(const char* /*name*/) const { return 0.0; }
  virtual void SetTimeRate(double rate) { timeRate_ = rate; }
  virtual double GetTimeRate() const { return timeRate_; }

  // While active: advances the object's scene direction by time rate x dt when that is above 0.
  virtual void Update(double dt);
  virtual void Render(int /*pass*/, int /*layer*/) {}
  // Called by the field render after Render(3, 1); nothing of ours draws here.
  virtual void Draw() {}
  virtual void Backup() {}
  virtual void Restore() {}

  bool HasFlag(Flag flag) const { return (flags & flag) != 0; }
  void SetFlag(Flag flag, bool on);
  // Parameter index := value, the list growing to index + 1 entries (new ones 0). A negative
  // index or one above kMaxParamIndex is refused (false, nothing changes).
  bool SetParam(std::int32_t index, std::int32_t value);
  // 0 for an index outside the list.
  std::int32_t GetParam(std::int32_t index) const;

  SObjectDefinition definition;
  std::int32_t id = 0;  // what scripts address the object by; not unique by construction
  std::vector<std::int32_t> params;
  std::uint8_t flags = kActive | kVisible;

 protected:
  // The name the load line shows.
  virtual const char* ClassName() const { return "CObject"; }
  // The step of an update: the object's scene direction moves on by it (when above 0).
  void AdvanceDirection(double step);

  D3DXVECTOR3 position_{0.0f, 0.0f, 0.0f};
  D3DXVECTOR3 offset_{0.0f, 0.0f, 0.0f};
  D3DXVECTOR3 scale_{1.0f, 1.0f, 1.0f};
  D3DXVECTOR3 centre_{0.0f, 0.0f, 0.0f};
  D3DXVECTOR3 angle_{0.0f, 0.0f, 0.0f};  // pitch (about X), yaw (about Y), roll (about Z)
  D3DXCOLOR colour_{1.0f, 1.0f, 1.0f, 1.0f};
  double timeRate_ = 1.0;
};

// The yaw brought into [0, 2 pi) by whole turns (a value that is not finite gives 0).
float WrapTurn(float radians);
// Degrees brought into [0, 360) by whole turns (a value that is not finite gives 0).
float WrapDegrees(float degrees);

}  // namespace brosselt
