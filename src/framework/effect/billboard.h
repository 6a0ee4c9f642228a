// The small textured quads most effects are made of: the screen-facing billboard projected
// from a 3D position, the world-space primitive, the triangle, the fixed-size screen plane,
// the sprite-sheet billboard and the billboard that leaves fading copies behind. Each
// animates seven values through channels filled with tween functions; the quad batcher of
// its layer (vertex_mgr.h) advances and draws them, or an owner draws one alone.
#pragma once

#include <cstdint>

#include "framework/effect/effect_tween.h"
#include "platform/gpu/d3d9_device.h"
#include "platform/gpu/d3dx_math.h"

class D3DTexture;

struct SBillboardParam {
  SBillboardParam() = default;
  SBillboardParam(float angle, const D3DXVECTOR3& position, const D3DXVECTOR2& halfSize, D3DCOLOR colour,
                  const D3DXVECTOR4& rect);
  D3DXVECTOR3 position{0, 0, 0};
  D3DXVECTOR2 halfSize{0, 0};
  D3DXVECTOR2 pivot{0, 0};  // -1: anchor at the left / top edge, +1 at the right / bottom edge
  float angle = 0;
  D3DCOLOR colour = 0xFFFFFFFFu;
  D3DXVECTOR4 rect{0, 0, 1, 1};  // u0, v0, u1, v1
};

template <class T>
struct BillboardChannel {
  TweenFunction<T> tween = &TweenNone<T>;
  easing_t ease = nullptr;
  T p1{}, p2{};
  bool Empty() const { return tween == &TweenNone<T>; }
  bool Run(T* out, const T* start, double time, double life) const { return tween(out, start, time, life, ease, &p1, &p2); }
};

// Pre-transformed vertex (format 452, 32 bytes) and world vertex (format 450, 28 bytes).
struct EffectTLVertex {
  float x, y, z, rhw;
  D3DCOLOR diffuse, specular;
  float u, v;
};
struct EffectLVertex {
  float x, y, z;
  D3DCOLOR diffuse, specular;
  float u, v;
};
static_assert(sizeof(EffectTLVertex) == 32 && sizeof(EffectLVertex) == 28);
constexpr DWORD kEffectTLFormat = 452;
constexpr DWORD kEffectLFormat = 450;

class CBillboard {
 public:
  enum : unsigned { kBatched = 1, kRunning = 2, kOwned = 4 };
  // Hold bits of the channels that still run after the life has ended.
  enum : unsigned {
    kHoldPosition = 1u << 1, kHoldHalfSize = 1u << 2, kHoldPivot = 1u << 3, kHoldAngle = 1u << 4,
    kHoldColour = 1u << 5, kHoldAlpha = 1u << 6, kHoldRect = 1u << 7
  };

  CBillboard(double life, const SBillboardParam& start, int layer);
  CBillboard(const CBillboard& other);
  CBillboard& operator=(const CBillboard&) = delete;
  virtual ~CBillboard();

  // The batcher has advanced the time already; the step is not used here.
  virtual bool Update(double step);
  // Draws this quad alone.
  virtual bool Draw();
  // Writes the vertices into `out`; returns how many (0 or 4).
  virtual int Build(void* out);
  virtual DWORD GetFVF() const { return kEffectTLFormat; }
  virtual int GetStride() const { return 32; }
  // left, top, right, bottom of the current position, half size and pivot.
  virtual void GetRect(float out[4]) const;

  // Hands a quad to the batcher of its layer (created on demand); null for a null quad or
  // when no batcher can take it (the quad is then deleted).
  static CBillboard* AddToVertexMgr(CBillboard* quad, bool lowest = false);
  // Takes one reference to the texture (null for none), dropping the old one.
  void SetTexture(D3DTexture* texture);
  // Starts the quad again as constructed from these values, keeping its texture, layer,
  // slot and batcher flag (particles that are reused).
  void Restart(double life, const SBillboardParam& start);

  int slot = -1;
  int layer = 0;
  SBillboardParam start;
  double life = 0;
  float startAlpha = 1;
  unsigned flags = 0;
  unsigned updateMask = 1;
  unsigned drawMask = 1;
  double time = 0;
  double timeRate = 1.0;
  D3DTexture* texture = nullptr;
  bool depthTest = true;
  D3DXVECTOR3 position;
  D3DXVECTOR2 halfSize;
  D3DXVECTOR2 pivot;
  float angle = 0;
  D3DCOLOR colour = 0;
  D3DXVECTOR4 rect;
  BillboardChannel<D3DXVECTOR3> positionChannel;
  BillboardChannel<D3DXVECTOR2> halfSizeChannel;
  BillboardChannel<D3DXVECTOR2> pivotChannel;
  BillboardChannel<float> angleChannel;
  BillboardChannel<D3DXVECTOR4> colourChannel;
  BillboardChannel<float> alphaChannel;
  BillboardChannel<D3DXVECTOR4> rectChannel;
  unsigned hold = 0;

 protected:
  // The rectangle with the image's share of the texture applied.
  D3DXVECTOR4 TextureRect() const;
  D3DCOLOR LayerColour(D3DCOLOR c) const;
  // The primitive of Draw: strip of 2 or list of 1.
  virtual bool DrawAsList() const { return false; }

 private:
  void RunChannels(unsigned mask);
};

class CPrimitive : public CBillboard {
 public:
  CPrimitive(double life, const SBillboardParam& start, int layer, const D3DXVECTOR3& axis = {0, 1, 0},
             bool axisMode = false, bool faceCamera = false);
  int Build(void* out) override;
  DWORD GetFVF() const override { return kEffectLFormat; }
  int GetStride() const override { return 28; }
  // The world matrix of the quad's current values.
  D3DXMATRIX WorldMatrix() const;

  D3DXVECTOR3 axis;
  bool axisMode = false;
  bool faceCamera = false;
};

class CTriangle : public CBillboard {
 public:
  CTriangle(double life, const SBillboardParam& start, int layer, const D3DXVECTOR3 corners[3],
            const D3DXVECTOR2 uv[3], const D3DCOLOR colours[3], bool axisMode = false,
            const D3DXVECTOR3& axis = {0, 1, 0});
  int Build(void* out) override;

  D3DXVECTOR3 corners[3];
  D3DXVECTOR2 uv[3];
  D3DCOLOR cornerColours[3];
  bool axisMode = false;
  D3DXVECTOR3 axis;

 protected:
  bool DrawAsList() const override { return true; }
};

class C2DPlane : public CBillboard {
 public:
  C2DPlane(double life, const SBillboardParam& start, int layer, bool project = false);
  int Build(void* out) override;
  bool project = false;
};

struct SSpriteAnim {
  int mode = 1;  // 1 loop, 2 hold the last cell, other: cell 0 after the end
  double period = 1;
  float cellWidth = 1, cellHeight = 1;
  int columns = 1;
  unsigned count = 1;
  int first = 0;
  easing_t ease = nullptr;
};

class CBBSprite : public CBillboard {
 public:
  CBBSprite(const SSpriteAnim& anim, const SBillboardParam& start, int layer, double life);
  bool Update(double step) override;
  // The cell shown at curve value c.
  unsigned CellAt(double c) const;
  SSpriteAnim anim;
};

class CBBAfter : public CBillboard {
 public:
  CBBAfter(double life, const SBillboardParam& start, int layer, double interval, double afterLife);
  bool Update(double step) override;
  virtual bool SpawnAfterImage();
  double interval = 0;
  double afterLife = 0;
};

// Each component x 255, saturated to 0..255; alpha in the top byte.
D3DCOLOR ToD3DColor(float r, float g, float b, float a);
D3DCOLOR PremultiplyAlpha(D3DCOLOR colour);

float EaseOne(double x);
float EaseAbsSin2(double x);
float EaseAbsSin3(double x);
float EaseAbsSin4(double x);
// 0 or x with even odds (one step of the shared generator).
float EaseRandomBlink(double x);

// The shortest rotation that turns +Y onto the axis (row-vector matrix; identity for a
// zero axis).
D3DXMATRIX TurnYOnto(const D3DXVECTOR3& axis);

// Azimuth, elevation and radius of p1 to p2 (x, y, z) round the start point.
bool TweenVec3Orbit(D3DXVECTOR3* out, const D3DXVECTOR3* start, double time, double life, easing_t ease,
                    const void* p1, const void* p2);
