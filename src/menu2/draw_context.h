// What every appearance shares: the drawing context (a placement, scale and alpha applied
// to the appearance's own vertices), the two screen-space vertex formats and the
// pixel-centre placement of coordinates.
#pragma once

#include "platform/gpu/d3dx_math.h"
#include "platform/win_types.h"

namespace menu2 {

constexpr DWORD kTexturedFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
constexpr DWORD kPlainFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;

struct STexturedVertex {
  float x, y, z, rhw;
  D3DCOLOR colour;
  float u, v;
};
static_assert(sizeof(STexturedVertex) == 28);

struct SPlainVertex {
  float x, y, z, rhw;
  D3DCOLOR colour;
};
static_assert(sizeof(SPlainVertex) == 20);

// A position before the context places it (z is 0).
struct SPosition {
  float x, y, z;
};

struct SRectF {
  float left, top, right, bottom;
};

// Integer part of (value + 0.5).
inline int RoundHalfUp(float value) { return static_cast<int>(value + 0.5f); }
// A coordinate on the pixel centre: the rounded value minus a half.
inline float PixelCentre(float value) { return static_cast<float>(RoundHalfUp(value)) - 0.5f; }

struct SDrawContext {
  float x = 0, y = 0;
  float scale = 1;
  float alpha = 1;

  SDrawContext() = default;
  SDrawContext(float x_, float y_, float scale_ = 1, float alpha_ = 1) : x(x_), y(y_), scale(scale_), alpha(alpha_) {}
  // A copy computes its own transform.
  SDrawContext(const SDrawContext& o) : x(o.x), y(o.y), scale(o.scale), alpha(o.alpha) {}
  SDrawContext& operator=(const SDrawContext& o) {
    x = o.x;
    y = o.y;
    scale = o.scale;
    alpha = o.alpha;
    cached_ = nullptr;
    return *this;
  }

  // Identity for (0, 0) at scale 1, else scaling (scale, scale, 1) then the translation.
  const D3DXMATRIX& Transform() const;
  // Positions into the vertices' x, y, z (rhw set to 1); false when either is missing.
  bool TransformPoints(const SPosition* positions, void* vertices, UINT stride, UINT count) const;
  SRectF TransformRect(const SRectF& rect) const;
  // White with the context alpha.
  D3DCOLOR AlphaColour() const;
  // The colours with their alpha times the context alpha.
  void ApplyAlpha(const D3DCOLOR* in, D3DCOLOR* out, UINT count) const;

 private:
  mutable const D3DXMATRIX* cached_ = nullptr;
  mutable D3DXMATRIX transform_;
  mutable float cachedFor_[3] = {};
};

}  // namespace menu2
