/*
 * Animates textured quads and turns their current values into vertices. Update() derives the
 * values from the start values and the quad's time through the channels, and its false result
 * means the quad has finished. Build() then projects or places the corners and writes them in the
 * class's vertex format, and Draw() submits that output for a single quad. The subclasses replace
 * the placement, the choice of texture cell or what happens during an update. Time must be
 * advanced by the caller before Update(), and each quad holds its own texture reference.
 */
#include "framework/effect/billboard.h"

#include <algorithm>
#include <cmath>

#include "core/log.h"
#include "core/random.h"
#include "core/result_names.h"
#include "framework/effect/effect.h"
#include "framework/effect/effect_view.h"
#include "framework/graphic/device_access.h"
#include "graphics/d3d_texture.h"

SBillboardParam::SBillboardParam(float a, const D3DXVECTOR3& p, const D3DXVECTOR2& h, D3DCOLOR c,
                                 const D3DXVECTOR4& r)
    : position(p), halfSize(h), angle(a), colour(c), rect(r) {}

D3DCOLOR ToD3DColor(float r, float g, float b, float a) {
  auto byte = [](float v) -> D3DCOLOR {
    const float s = v * 255.0f;
    // The negated test also sends NaN to 0, which must not reach the integer cast below. The cast
    // truncates, so 0.5 gives 127.
    if (!(s > 0)) return 0;
    if (s >= 255) return 255;
    return static_cast<D3DCOLOR>(s);
  };
  return byte(a) << 24 | byte(r) << 16 | byte(g) << 8 | byte(b);
}

D3DCOLOR PremultiplyAlpha(D3DCOLOR c) {
  const D3DCOLOR a = c >> 24;
  // The division rounds down: red 200 at alpha 128 becomes 25600 / 255 = 100.
  const D3DCOLOR r = ((c >> 16) & 0xFF) * a / 255, g = ((c >> 8) & 0xFF) * a / 255, b = (c & 0xFF) * a / 255;
  return a << 24 | r << 16 | g << 8 | b;
}

float EaseOne(double) { return 1.0f; }
float EaseAbsSin2(double x) { return static_cast<float>(std::fabs(std::sin(2 * M_PI * x))); }
float EaseAbsSin3(double x) { return static_cast<float>(std::fabs(std::sin(3 * M_PI * x))); }
float EaseAbsSin4(double x) { return static_cast<float>(std::fabs(std::sin(4 * M_PI * x))); }
float EaseRandomBlink(double x) { return (g_Random.Next() & 1) ? 0.0f : static_cast<float>(x); }

bool TweenVec3Orbit(D3DXVECTOR3* out, const D3DXVECTOR3* start, double time, double life, easing_t ease,
                    const void* p1v, const void* p2v) {
  const auto& p1 = *static_cast<const D3DXVECTOR3*>(p1v);
  const auto& p2 = *static_cast<const D3DXVECTOR3*>(p2v);
  // A zero life goes straight to the end values. The ratio is not clamped, so without an easing
  // the orbit runs on past p2 once time exceeds life.
  const double t = life != 0 ? time / life : 1.0;
  const float r = ease ? ease(t) : static_cast<float>(t);
  const float azimuth = p1.x + r * (p2.x - p1.x), elevation = p1.y + r * (p2.y - p1.y),
              radius = p1.z + r * (p2.z - p1.z);
  *out = *start + radius * D3DXVECTOR3(std::cos(elevation) * std::cos(azimuth), std::sin(elevation),
                                       std::cos(elevation) * std::sin(azimuth));
  // The result is true at any time, so a hold bit set for this tween stays set and keeps the quad
  // alive after its life.
  return true;
}

// ---- CBillboard ----

CBillboard::CBillboard(double life_, const SBillboardParam& s, int layer_)
    : layer(layer_),
      start(s),
      life(life_),
      startAlpha(static_cast<float>(s.colour >> 24) / 255.0f),
      updateMask(g_effectSpawnGroup2 ? 2u : 1u),
      position(s.position),
      halfSize(s.halfSize),
      pivot(s.pivot),
      angle(s.angle),
      colour(s.colour),
      rect(s.rect) {}

// Copies the texture pointer without taking a reference, although the destructor releases one.
// Whoever copies a textured quad must add that reference, as SpawnAfterImage() does.
CBillboard::CBillboard(const CBillboard& o)
    : slot(o.slot), layer(o.layer), start(o.start), life(o.life), startAlpha(o.startAlpha), flags(o.flags),
      updateMask(o.updateMask), drawMask(o.drawMask), time(o.time), timeRate(o.timeRate), texture(o.texture),
      depthTest(o.depthTest), position(o.position), halfSize(o.halfSize), pivot(o.pivot), angle(o.angle),
      colour(o.colour), rect(o.rect), positionChannel(o.positionChannel), halfSizeChannel(o.halfSizeChannel),
      pivotChannel(o.pivotChannel), angleChannel(o.angleChannel), colourChannel(o.colourChannel),
      alphaChannel(o.alphaChannel), rectChannel(o.rectChannel), hold(o.hold) {}

CBillboard::~CBillboard() { ReleaseHeldTexture(texture); }

void CBillboard::SetTexture(D3DTexture* t) {
  // The new reference is taken before the old one is dropped, so setting the texture already held
  // cannot free it in between.
  if (t) ++t->refCount;
  ReleaseHeldTexture(texture);
  texture = t;
}

void CBillboard::Restart(double life_, const SBillboardParam& s) {
  start = s;
  life = life_;
  startAlpha = static_cast<float>(s.colour >> 24) / 255.0f;
  // Clears the running and owned flags. The update and draw masks and depthTest are not reset
  // either, so a reused quad keeps its earlier settings for them.
  flags &= kBatched;
  time = 0;
  timeRate = 1.0;
  position = s.position;
  halfSize = s.halfSize;
  pivot = s.pivot;
  angle = s.angle;
  colour = s.colour;
  rect = s.rect;
  positionChannel = {};
  halfSizeChannel = {};
  pivotChannel = {};
  angleChannel = {};
  colourChannel = {};
  alphaChannel = {};
  rectChannel = {};
  hold = 0;
}

// Runs the channels of `mask` (all when 0xFFFFFFFF) and, after the life, clears the hold bit
// of each channel whose tween has finished.
void CBillboard::RunChannels(unsigned mask) {
  // During the life the tweens' results are ignored; they matter only in the hold phase, where
  // false ends that channel's hold.
  const bool after = mask != 0xFFFFFFFFu;
  auto step = [&](unsigned bit, bool result) {
    if (after && !result) hold &= ~bit;
  };
  if (mask & kHoldPosition) step(kHoldPosition, positionChannel.Run(&position, &start.position, time, life));
  if (mask & kHoldHalfSize) step(kHoldHalfSize, halfSizeChannel.Run(&halfSize, &start.halfSize, time, life));
  if (mask & kHoldPivot) step(kHoldPivot, pivotChannel.Run(&pivot, &start.pivot, time, life));
  if (mask & kHoldAngle) step(kHoldAngle, angleChannel.Run(&angle, &start.angle, time, life));
  // An empty channel is skipped so that a colour written from outside is not overwritten by the
  // start colour.
  if ((mask & kHoldColour) && !colourChannel.Empty()) {
    const D3DCOLOR c = start.colour;
    const D3DXVECTOR4 from(((c >> 16) & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f, (c & 0xFF) / 255.0f,
                           (c >> 24) / 255.0f);
    // Starting from the source colour gives the conversion below defined values even if the tween
    // writes nothing.
    D3DXVECTOR4 to = from;
    step(kHoldColour, colourChannel.Run(&to, &from, time, life));
    colour = ToD3DColor(to.x, to.y, to.z, to.w);
  }
  // Runs after the colour channel because it replaces only the top byte: with both channels in
  // use, the alpha channel decides the alpha and the colour channel the rest.
  if ((mask & kHoldAlpha) && !alphaChannel.Empty()) {
    float a = startAlpha;
    step(kHoldAlpha, alphaChannel.Run(&a, &startAlpha, time, life));
    colour = (colour & 0x00FFFFFFu) | (ToD3DColor(0, 0, 0, a) & 0xFF000000u);
  }
  if (mask & kHoldRect) step(kHoldRect, rectChannel.Run(&rect, &start.rect, time, life));
}

bool CBillboard::Update(double) {
  if (time < life) {
    RunChannels(0xFFFFFFFFu);
    return true;
  }
  // A time equal to life already counts as ended. From here only held channels run, and the quad
  // finishes in the same update that clears the last hold bit.
  if (hold == 0) return false;
  RunChannels(hold);
  return hold != 0;
}

void CBillboard::GetRect(float out[4]) const {
  // The pivot shifts the rectangle round the position: x 10, half width 4 and pivot -1 give left
  // 10 and right 18. Y points up here, so top is the larger value, and the angle is not taken into
  // account.
  out[0] = position.x - (1 + pivot.x) * halfSize.x;
  out[1] = position.y + (1 + pivot.y) * halfSize.y;
  out[2] = position.x + (1 - pivot.x) * halfSize.x;
  out[3] = position.y - (1 - pivot.y) * halfSize.y;
}

D3DXVECTOR4 CBillboard::TextureRect() const {
  // Without a texture, or with a zero dimension that would be divided by below, the rectangle is
  // used unscaled.
  if (!texture || texture->textureWidth == 0 || texture->textureHeight == 0) return rect;
  // An image 96 wide in a texture 128 wide gives 0.75, so u = 1 lands on the image's edge and not
  // in the padding.
  const float su = static_cast<float>(texture->imageWidth) / static_cast<float>(texture->textureWidth);
  const float sv = static_cast<float>(texture->imageHeight) / static_cast<float>(texture->textureHeight);
  return {rect.x * su, rect.y * sv, rect.z * su, rect.w * sv};
}

D3DCOLOR CBillboard::LayerColour(D3DCOLOR c) const { return layer == 6 ? PremultiplyAlpha(c) : c; }

namespace {

// Projects a world point; false behind the camera (or on the eye plane).
bool Project(const D3DXVECTOR3& p, float* sx, float* sy, float* z, float* w) {
  const CEffectView& v = g_effectView;
  D3DXVECTOR4 q;
  D3DXVec3Transform(&q, &p, &v.viewProjection);
  // Dividing by a negative w would mirror points behind the camera onto the screen, and zero has
  // no projection. The outputs stay unwritten on false, so callers must give up the quad.
  if (!(q.w > 0)) return false;
  *w = q.w;
  *z = q.z / q.w;
  *sx = (q.x / q.w + v.offsetX) * v.halfWidth;
  *sy = (v.offsetY - q.y / q.w) * v.halfHeight;
  return true;
}

D3DCOLOR FogSpecular(float w) {
  return g_effectView.fog.enabled ? GetFogFactor(g_effectView.fog, w, 0) : 0;
}

// The four corner offsets (left top, right top, left bottom, right bottom), turned by angle.
void Corners(float ex, float ey, const D3DXVECTOR2& pivot, float angle, float out[4][2]) {
  // Offsets are in screen pixels with y pointing down, hence the opposite vertical sign to
  // GetRect(). Turning them round the origin makes the pivot the centre of rotation.
  const float l = -(1 + pivot.x) * ex, r = (1 - pivot.x) * ex, t = -(1 + pivot.y) * ey, b = (1 - pivot.y) * ey;
  const float c[4][2] = {{l, t}, {r, t}, {l, b}, {r, b}};
  const float cs = std::cos(angle), sn = std::sin(angle);
  for (int i = 0; i < 4; ++i) {
    if (angle != 0) {
      out[i][0] = c[i][0] * cs - c[i][1] * sn;
      out[i][1] = c[i][0] * sn + c[i][1] * cs;
    } else {
      out[i][0] = c[i][0];
      out[i][1] = c[i][1];
    }
  }
}

void WriteScreenQuad(EffectTLVertex* v, float x, float y, float z, float rhw, const float off[4][2],
                     D3DCOLOR diffuse, D3DCOLOR specular, const D3DXVECTOR4& uv) {
  // The corner order left top, right top, left bottom, right bottom is what a two-triangle strip
  // needs; positions and texture coordinates must both follow it.
  const float u[4] = {uv.x, uv.z, uv.x, uv.z}, vv[4] = {uv.y, uv.y, uv.w, uv.w};
  for (int i = 0; i < 4; ++i) v[i] = {x + off[i][0], y + off[i][1], z, rhw, diffuse, specular, u[i], vv[i]};
}

}  // namespace

D3DXMATRIX TurnYOnto(const D3DXVECTOR3& axis) {
  D3DXVECTOR3 a;
  D3DXMATRIX m;
  D3DXMatrixIdentity(&m);
  if (D3DXVec3Length(&axis) < 1e-12f) return m;
  D3DXVec3Normalize(&a, &axis);
  const D3DXVECTOR3 y(0, 1, 0);
  const float c = D3DXVec3Dot(&y, &a);
  D3DXVECTOR3 k;
  D3DXVec3Cross(&k, &y, &a);
  const float s = D3DXVec3Length(&k);
  // Parallel vectors leave no cross product to rotate about. The same direction needs no turn, and
  // the opposite one gets a half turn about X.
  if (s < 1e-6f) {
    if (c < 0) D3DXMatrixRotationX(&m, D3DX_PI);
    return m;
  }
  // The length of the cross product of two unit vectors is the sine of their angle, so s serves
  // both to normalise the axis and in the formula below.
  k = k * (1.0f / s);
  // Rodrigues: images of the basis vectors are the matrix rows.
  const D3DXVECTOR3 basis[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int i = 0; i < 3; ++i) {
    const D3DXVECTOR3& v = basis[i];
    D3DXVECTOR3 kv;
    D3DXVec3Cross(&kv, &k, &v);
    const D3DXVECTOR3 r = v * c + kv * s + k * (D3DXVec3Dot(&k, &v) * (1 - c));
    m.m[i][0] = r.x;
    m.m[i][1] = r.y;
    m.m[i][2] = r.z;
  }
  return m;
}

namespace {

// In axis mode the quad spins about its own Y and that Y is then tilted onto the axis. Otherwise
// the axis is itself the line of rotation, and has no effect while the angle is 0.
D3DXMATRIX PlacementMatrix(float angle, bool axisMode, const D3DXVECTOR3& axis, const D3DXVECTOR3& position) {
  D3DXMATRIX m, t;
  D3DXMatrixIdentity(&m);
  if (angle == 0) {
    if (axisMode) m = TurnYOnto(axis);
  } else if (axisMode) {
    D3DXMATRIX r;
    D3DXMatrixRotationY(&r, angle);
    const D3DXMATRIX turn = TurnYOnto(axis);
    // With row vectors the left matrix applies first, so the spin comes before the tilt.
    D3DXMatrixMultiply(&m, &r, &turn);
  } else {
    D3DXMatrixRotationAxis(&m, &axis, angle);
  }
  D3DXMatrixTranslation(&t, position.x, position.y, position.z);
  // The translation comes last; placed earlier, the rotation would swing the quad round the world
  // origin.
  D3DXMatrixMultiply(&m, &m, &t);
  return m;
}

}  // namespace

int CBillboard::Build(void* out) {
  float x, y, z, w;
  if (!Project(position, &x, &y, &z, &w)) return 0;
  const float s = g_effectView.projectionScale;
  float off[4][2];
  // World sizes shrink with depth: half width 2 at projection scale 600 and w 10 becomes 120
  // pixels.
  Corners(halfSize.x * s / w, halfSize.y * s / w, pivot, angle, off);
  WriteScreenQuad(static_cast<EffectTLVertex*>(out), x, y, z, 1 / w, off, LayerColour(colour), FogSpecular(w),
                  TextureRect());
  return 4;
}

bool CBillboard::Draw() {
  // Room for four vertices of the larger format; a subclass whose Build() writes more or wider
  // vertices would overrun it.
  alignas(16) unsigned char buffer[4 * 32];
  if (Build(buffer) == 0) return false;
  IDirect3DDevice9* device = velmora::graphic::device();
  if (!device) return false;
  device->SetFVF(GetFVF());
  const HRESULT hr = device->SetTexture(0, texture ? texture->texture : nullptr);
  // A failed texture call is only logged, and the quad is still drawn.
  if (FAILED(hr)) LogPrint("%s: %s", "D3D_SetTexture", ResultName(hr));
  if (DrawAsList()) device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, buffer, static_cast<UINT>(GetStride()));
  else device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, buffer, static_cast<UINT>(GetStride()));
  return true;
}

// ---- CPrimitive ----

CPrimitive::CPrimitive(double life_, const SBillboardParam& s, int layer_, const D3DXVECTOR3& axis_, bool axisMode_,
                       bool faceCamera_)
    : CBillboard(life_, s, layer_), axis(axis_), axisMode(axisMode_), faceCamera(faceCamera_) {}

D3DXMATRIX CPrimitive::WorldMatrix() const {
  // The camera-facing path below does not use the angle or axisMode.
  if (!faceCamera) return PlacementMatrix(angle, axisMode, axis, position);
  D3DXVECTOR3 a = axis;
  if (D3DXVec3Length(&a) < 1e-12f) a = D3DXVECTOR3(0, 0, 1);
  D3DXVec3Normalize(&a, &a);
  // Removes the part of a vector that runs along the axis, so the quad can turn towards the eye
  // only by rotating about that axis.
  auto across = [&](D3DXVECTOR3 v) { return v - a * D3DXVec3Dot(&v, &a); };
  D3DXVECTOR3 d = g_d3dApp ? g_d3dApp->eye - position : D3DXVECTOR3(0, 0, -1);
  if (D3DXVec3Length(&d) > 0) D3DXVec3Normalize(&d, &d);
  d = across(d);
  // When the eye lies on the axis nothing is left to face. World Y is tried next, and Z takes over
  // if the axis is itself Y.
  if (D3DXVec3Length(&d) < 1e-6f) d = across(D3DXVECTOR3(0, 1, 0));
  if (D3DXVec3Length(&d) < 1e-6f) d = across(D3DXVECTOR3(0, 0, 1));
  D3DXVec3Normalize(&d, &d);
  D3DXVECTOR3 x;
  D3DXVec3Cross(&x, &d, &a);
  D3DXMATRIX m;
  D3DXMatrixIdentity(&m);
  // The rows are the images of local X, Y and Z. The quad lies in the local XZ plane, so its
  // normal Y goes towards the eye and its length along the axis.
  const D3DXVECTOR3 rows[3] = {x, d, a};
  for (int i = 0; i < 3; ++i) {
    m.m[i][0] = rows[i].x;
    m.m[i][1] = rows[i].y;
    m.m[i][2] = rows[i].z;
  }
  m.m[3][0] = position.x;
  m.m[3][1] = position.y;
  m.m[3][2] = position.z;
  return m;
}

int CPrimitive::Build(void* out) {
  const float l = -(1 + pivot.x) * halfSize.x, r = (1 - pivot.x) * halfSize.x;
  const float f = (1 + pivot.y) * halfSize.y, n = -(1 - pivot.y) * halfSize.y;
  // The quad is built flat with +Z as its top edge, in the same corner order as the screen quads.
  const D3DXVECTOR3 local[4] = {{l, 0, f}, {r, 0, f}, {l, 0, n}, {r, 0, n}};
  const D3DXMATRIX m = WorldMatrix();
  const D3DXVECTOR4 uv = TextureRect();
  const float u[4] = {uv.x, uv.z, uv.x, uv.z}, v[4] = {uv.y, uv.y, uv.w, uv.w};
  auto* o = static_cast<EffectLVertex*>(out);
  const D3DCOLOR diffuse = LayerColour(colour);
  for (int i = 0; i < 4; ++i) {
    D3DXVECTOR3 p;
    D3DXVec3TransformCoord(&p, &local[i], &m);
    o[i] = {p.x, p.y, p.z, diffuse, 0, u[i], v[i]};
  }
  return 4;
}

// ---- CTriangle ----

CTriangle::CTriangle(double life_, const SBillboardParam& s, int layer_, const D3DXVECTOR3 c[3],
                     const D3DXVECTOR2 t[3], const D3DCOLOR k[3], bool axisMode_, const D3DXVECTOR3& axis_)
    : CBillboard(life_, s, layer_), axisMode(axisMode_), axis(axis_) {
  for (int i = 0; i < 3; ++i) {
    corners[i] = c[i];
    uv[i] = t[i];
    cornerColours[i] = k[i];
  }
}

int CTriangle::Build(void* out) {
  const D3DXMATRIX m = PlacementMatrix(angle, axisMode, axis, position);
  const D3DXVECTOR4 r = TextureRect();
  const D3DCOLOR alpha = colour >> 24;
  auto* o = static_cast<EffectTLVertex*>(out);
  for (int i = 0; i < 3; ++i) {
    D3DXVECTOR3 p;
    D3DXVec3TransformCoord(&p, &corners[i], &m);
    float x, y, z, w;
    // There is no clipping: one corner behind the camera drops the whole triangle.
    if (!Project(p, &x, &y, &z, &w)) return 0;
    const D3DCOLOR c = cornerColours[i];
    // The quad's alpha scales each corner's own, so 128 with 128 gives 64; the red, green and blue
    // of the quad's colour are not used.
    const D3DCOLOR diffuse = ((c >> 24) * alpha / 255) << 24 | (c & 0x00FFFFFFu);
    // Only the rectangle's left top counts here, as an offset added to the corner coordinates.
    o[i] = {x, y, z, 1 / w, LayerColour(diffuse), FogSpecular(w), uv[i].x + r.x, uv[i].y + r.y};
  }
  // Repeating the last corner fills the four vertices that Build() reports. Draw() submits a list
  // of one triangle and reads just the first three.
  o[3] = o[2];
  return 4;
}

// ---- C2DPlane ----

C2DPlane::C2DPlane(double life_, const SBillboardParam& s, int layer_, bool project_)
    : CBillboard(life_, s, layer_), project(project_) {}

int C2DPlane::Build(void* out) {
  float x = position.x, y = position.y, z = position.z;
  if (project) {
    float w;
    if (!Project(position, &x, &y, &z, &w)) return 0;
  }
  float off[4][2];
  // The half size is taken as pixels and not divided by w, so projection moves the plane but never
  // resizes it.
  Corners(halfSize.x, halfSize.y, pivot, angle, off);
  WriteScreenQuad(static_cast<EffectTLVertex*>(out), x, y, z, 1, off, LayerColour(colour), 0, TextureRect());
  return 4;
}

// ---- CBBSprite ----

CBBSprite::CBBSprite(const SSpriteAnim& a, const SBillboardParam& s, int layer_, double life_)
    : CBillboard(life_, s, layer_), anim(a) {}

unsigned CBBSprite::CellAt(double c) const {
  const unsigned count = anim.count;
  // Returns early because count - 1 would wrap round for an unsigned zero.
  if (count == 0) return 0;
  if (c > 1) {
    if (anim.mode == 1) {
      // Past the first run the fraction is spread over count - 0.5 cells, so the last cell shows
      // for half as long: with 4 cells, c = 1.5 gives 1.75 and cell 1.
      const double n = (c - std::floor(c)) * (count - 0.5);
      const unsigned cell = n > 0 ? static_cast<unsigned>(n) : 0;
      return cell >= count ? 0 : cell;
    }
    return anim.mode == 2 ? count - 1 : 0;
  }
  // The first run is divided into count + 1 parts and the last cell takes two of them: with 4
  // cells, c = 0.5 gives 2.5 and cell 2, while 0.8 to 1 stays on cell 3.
  const double n = (count + 1.0) * c;
  const unsigned cell = n > 0 ? static_cast<unsigned>(std::min(n, static_cast<double>(count))) : 0;
  return std::min(count - 1, cell);
}

bool CBBSprite::Update(double step) {
  // The rectangle still holds last update's cell; without this reset each update would cut a cell
  // out of a cell.
  rect = start.rect;
  if (!CBillboard::Update(step)) return false;
  const double t = anim.period != 0 ? time / anim.period : 1.0;
  const double c = anim.ease ? anim.ease(t) : t;
  const int k = static_cast<int>(CellAt(c)) + anim.first;
  const int columns = anim.columns > 0 ? anim.columns : 1;
  // With 4 columns and cells of 0.25 by 0.25, cell 6 is column 2, row 1, so it covers u 0.5 to
  // 0.75 and v 0.25 to 0.5 of the rectangle.
  const int column = k % columns, row = k / columns;
  const float cu0 = column * anim.cellWidth, cv0 = row * anim.cellHeight;
  const float cu1 = cu0 + anim.cellWidth, cv1 = cv0 + anim.cellHeight;
  const float du = rect.z - rect.x, dv = rect.w - rect.y;
  rect = D3DXVECTOR4(rect.x + cu0 * du, rect.y + cv0 * dv, rect.x + cu1 * du, rect.y + cv1 * dv);
  return true;
}

// ---- CBBAfter ----

CBBAfter::CBBAfter(double life_, const SBillboardParam& s, int layer_, double interval_, double afterLife_)
    : CBillboard(life_, s, layer_), interval(interval_), afterLife(afterLife_) {}

bool CBBAfter::Update(double step) {
  if (!CBillboard::Update(step)) return false;
  // One update leaves at most one copy, however many ticks it spans. The spawn's result becomes
  // the update's, so an override returning false ends this quad.
  if (CountTicks(interval, time, step) != 0) return SpawnAfterImage();
  return true;
}

bool CBBAfter::SpawnAfterImage() {
  const double saved = life;
  // The copy constructor takes life along, so it is swapped for the moment of copying and restored
  // at once.
  life = afterLife;
  // Copying only the CBillboard part gives a plain quad, which leaves no copies of its own.
  auto* copy = new CBillboard(static_cast<const CBillboard&>(*this));
  life = saved;
  // The copy is not in a batcher yet and has no owner, whatever the source's flags say.
  copy->flags &= ~(kBatched | kOwned);
  if (copy->texture) ++copy->texture->refCount;
  copy->time = 0;
  copy->hold = 0;
  // On null the copy has already been deleted and must not be touched.
  if (CBillboard::AddToVertexMgr(copy, false)) {
    // Fixes the copy where it was left. Its other channels replay from the original start values
    // over afterLife.
    copy->start.position = position;
    copy->position = position;
    copy->positionChannel = BillboardChannel<D3DXVECTOR3>{};
  }
  return true;
}
