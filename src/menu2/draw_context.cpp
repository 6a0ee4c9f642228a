/*
 * Places an appearance's own coordinates on the screen and applies the context's alpha to colours.
 * Transform builds the matrix that TransformPoints and TransformRect use, and caches it inside the
 * context; the alpha methods need no matrix.
 */
#include "menu2/draw_context.h"

#include <algorithm>
#include <cmath>

namespace menu2 {
namespace {

const D3DXMATRIX& Identity() {
  static const D3DXMATRIX identity = [] {
    D3DXMATRIX m;
    D3DXMatrixIdentity(&m);
    return m;
  }();
  return identity;
}

BYTE AlphaByte(float value) {
  long a = std::lround(value * 255.0f);
  return static_cast<BYTE>(std::clamp(a, 0L, 255L));
}

}  // namespace

const D3DXMATRIX& SDrawContext::Transform() const {
  // The placement fields are public and can change at any time, so the cache compares their values
  // instead of waiting to be told.
  if (cached_ && cachedFor_[0] == x && cachedFor_[1] == y && cachedFor_[2] == scale) return *cached_;
  cachedFor_[0] = x;
  cachedFor_[1] = y;
  cachedFor_[2] = scale;
  if (x == 0 && y == 0 && scale == 1) {
    cached_ = &Identity();
  } else {
    D3DXMATRIX s, t;
    D3DXMatrixScaling(&s, scale, scale, 1);
    D3DXMatrixTranslation(&t, x, y, 0);
    // Scaling comes first, so the offset itself is not scaled: at scale 2 and x 5, a point at 10
    // lands on 25, not 30.
    D3DXMatrixMultiply(&transform_, &s, &t);
    cached_ = &transform_;
  }
  return *cached_;
}

bool SDrawContext::TransformPoints(const SPosition* positions, void* vertices, UINT stride, UINT count) const {
  if (!positions || !vertices) return false;
  const D3DXMATRIX& m = Transform();
  auto* out = static_cast<unsigned char*>(vertices);
  for (UINT i = 0; i < count; ++i, out += stride) {
    D3DXVECTOR3 p(positions[i].x, positions[i].y, positions[i].z), r;
    D3DXVec3TransformCoord(&r, &p, &m);
    // Only the first four floats of each vertex are written; colour and texture coordinates stay
    // as they were, and the stride lets both vertex formats pass through.
    auto* v = reinterpret_cast<float*>(out);
    v[0] = r.x;
    v[1] = r.y;
    v[2] = r.z;
    v[3] = 1.0f;
  }
  return true;
}

SRectF SDrawContext::TransformRect(const SRectF& rect) const {
  const D3DXMATRIX& m = Transform();
  // Comparing addresses is enough, because Transform returns this very object for the default
  // placement.
  if (&m == &Identity()) return rect;
  D3DXVECTOR3 a(rect.left, rect.top, 0), b(rect.right, rect.bottom, 0), ra, rb;
  D3DXVec3TransformCoord(&ra, &a, &m);
  D3DXVec3TransformCoord(&rb, &b, &m);
  return {ra.x, ra.y, rb.x, rb.y};
}

D3DCOLOR SDrawContext::AlphaColour() const {
  if (alpha <= 0) return 0x00FFFFFFu;
  if (alpha >= 1) return 0xFFFFFFFFu;
  return (static_cast<D3DCOLOR>(AlphaByte(alpha)) << 24) | 0x00FFFFFFu;
}

void SDrawContext::ApplyAlpha(const D3DCOLOR* in, D3DCOLOR* out, UINT count) const {
  for (UINT i = 0; i < count; ++i) {
    if (alpha <= 0) {
      out[i] = in[i] & 0x00FFFFFFu;
    } else if (alpha >= 1) {
      out[i] = in[i];
    } else {
      // Both alphas multiply as fractions: 0x80 under a context alpha of 0.5 gives 0x40.
      float a = static_cast<float>(in[i] >> 24) / 255.0f * alpha;
      out[i] = (in[i] & 0x00FFFFFFu) | (static_cast<D3DCOLOR>(AlphaByte(a)) << 24);
    }
  }
}

}  // namespace menu2
