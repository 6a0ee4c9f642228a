/*
 * Turns lists of world points into textured strips that face the camera, and runs the effects made
 * of them. Generate shapes a jagged path, Update ages it and may regenerate it, and Draw passes
 * the part to be shown to DrawRibbon, which projects it through g_effectView; that view must be
 * current before drawing. Beams instead keep a sliding list of ageing points and owned quads that
 * ride on the newest one. The thunder ball keeps no geometry: its Update makes bolts and sparks
 * and lets go of them. Each Update expects time to include the step already and returns false once
 * the effect is over.
 */
#include "framework/effect/lightning.h"

#include <algorithm>
#include <cmath>

#include "core/log.h"
#include "core/random.h"
#include "core/result_names.h"
#include "framework/effect/billboard.h"
#include "framework/effect/easing.h"
#include "framework/effect/effect_random.h"
#include "framework/effect/effect_view.h"
#include "framework/graphic/device_access.h"
#include "framework/graphic/state_guards.h"
#include "graphics/d3d_texture.h"

namespace {

// One cross-section of a ribbon: u0 and u1 are the texture u at its two edges, v runs along its
// length.
struct RibbonPoint {
  D3DXVECTOR3 world;
  D3DCOLOR colour;
  float width;  // world units of half width
  float u0, u1, v;
};

// Draws the points as screen-space strips, broken at points behind the camera; returns the
// number of strips drawn.
int DrawRibbon(const std::vector<RibbonPoint>& pts, D3DTexture* texture, bool depth) {
  IDirect3DDevice9* device = velmora::graphic::device();
  if (!device || pts.size() < 2) return 0;
  const HRESULT hr = device->SetTexture(0, texture ? texture->texture : nullptr);
  if (FAILED(hr)) LogPrint("%s: %s", "D3D_SetTexture", ResultName(hr));
  device->SetFVF(kEffectTLFormat);
  CRenderStateGuard z(D3DRS_ZENABLE, depth ? D3DZB_TRUE : D3DZB_FALSE);
  const CEffectView& view = g_effectView;
  const std::size_t n = pts.size();
  std::vector<D3DXVECTOR4> screen(n);
  std::vector<bool> behind(n);
  for (std::size_t i = 0; i < n; ++i) {
    D3DXVECTOR4 q;
    D3DXVec3Transform(&q, &pts[i].world, &view.viewProjection);
    // Written as a negated test so that a w of zero or NaN also counts as behind; the division
    // below needs a positive w.
    behind[i] = !(q.w > 0);
    if (behind[i]) continue;
    // The w slot keeps 1/w, as pre-transformed vertices need. Screen y grows downward, so y is
    // subtracted: with offsetX 1 and halfWidth 640, a projected x of 0.5 lands at 960.
    const float rhw = 1 / q.w;
    screen[i] = D3DXVECTOR4((q.x * rhw + view.offsetX) * view.halfWidth, (view.offsetY - q.y * rhw) * view.halfHeight,
                            q.z * rhw, rhw);
  }
  int strips = 0;
  std::vector<EffectTLVertex> strip;
  auto flush = [&] {
    // Each point gives two vertices, so four are the least that enclose an area. Three points give
    // 6 vertices and 4 triangles.
    if (strip.size() >= 4) {
      device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, static_cast<UINT>(strip.size() - 2), strip.data(),
                              sizeof(EffectTLVertex));
      ++strips;
    }
    strip.clear();
  };
  for (std::size_t i = 0; i < n; ++i) {
    if (behind[i]) {
      flush();
      continue;
    }
    // The direction at a point spans both neighbours, which makes the edges meet at bends. A
    // missing or hidden neighbour is replaced by the point itself, leaving a one-sided difference.
    const std::size_t prev = i > 0 && !behind[i - 1] ? i - 1 : i;
    const std::size_t next = i + 1 < n && !behind[i + 1] ? i + 1 : i;
    float dx = screen[next].x - screen[prev].x, dy = screen[next].y - screen[prev].y;
    const float len = std::sqrt(dx * dx + dy * dy);
    // If the neighbours coincide on screen, dx and dy stay 0: nothing is divided by zero and the
    // strip pinches to its centre line here.
    if (len > 0) {
      dx /= len;
      dy /= len;
    }
    const RibbonPoint& p = pts[i];
    // World half width to pixels: width 2 with projectionScale 800 at depth 100 gives 16 pixels on
    // each side.
    const float half = p.width * view.projectionScale * screen[i].w;
    const D3DCOLOR specular = view.fog.enabled ? GetFogFactor(view.fog, 1 / screen[i].w, 0) : 0;
    // (-dy, dx) is the unit direction turned by a right angle, so the two vertices lie straight
    // across the ribbon.
    const float ox = -dy * half, oy = dx * half;
    const float x = screen[i].x, y = screen[i].y, zz = screen[i].z, rhw = screen[i].w;
    strip.push_back({x + ox, y + oy, zz, rhw, p.colour, specular, p.u0, p.v});
    strip.push_back({x - ox, y - oy, zz, rhw, p.colour, specular, p.u1, p.v});
  }
  flush();
  return strips;
}

// Clamping keeps an excess from wrapping: 300 shifted unclamped would leave an alpha of 44.
D3DCOLOR WithAlpha(D3DCOLOR c, int alpha) {
  return (c & 0x00FFFFFFu) | static_cast<D3DCOLOR>(std::clamp(alpha, 0, 255)) << 24;
}

// Quadratic curve that starts at a and ends at c; b only pulls it. Halfway it is a/4 + b/2 + c/4.
D3DXVECTOR3 Bezier(const D3DXVECTOR3& a, const D3DXVECTOR3& b, const D3DXVECTOR3& c, float t) {
  const float s = 1 - t;
  return a * (s * s) + b * (2 * s * t) + c * (t * t);
}

// Jitter radius and segment count of a bolt of length L and width w.
void SizeBolt(CEffectThunder* bolt) {
  // Measures the two straight legs, not the curve. Length 100 and width 2 give jitter 20 and 10
  // segments, each five widths long. Zero width returns before the divisions and leaves the values
  // as they were.
  const D3DXVECTOR3 a = bolt->middle - bolt->start, b = bolt->end - bolt->middle;
  const float length = D3DXVec3Length(&a) + D3DXVec3Length(&b);
  if (bolt->width == 0) return;
  bolt->jitter = length * bolt->width / 10;
  bolt->segments = bolt->last = static_cast<int>(length / bolt->width / 5);
}

}  // namespace

// ---- CEffectThunder ----

CEffectThunder::CEffectThunder(const D3DXVECTOR3& s, const D3DXVECTOR3& m, const D3DXVECTOR3& e, float w, float j,
                               float i)
    : CEffect(5), start(s), middle(m), end(e), width(w), jitter(j), interval(i) {
  for (int k = 0; k < kBoltPoints; ++k) basePoints[k] = boltPoints[k] = D3DXVECTOR3(0, 0, 0);
}

CEffectThunder::~CEffectThunder() { ReleaseHeldTexture(texture); }

// Jitter is added to the stored smooth path, not to the previous bolt, so displacements do not
// build up over regenerations. The smooth path is rebuilt only when the clamped segment count
// changes.
bool CEffectThunder::Generate() {
  const int n = std::clamp(segments, 1, kBoltPoints - 1);
  if (n != cachedSegments) {
    cachedSegments = n;
    const D3DXVECTOR3 span = end - start;
    for (int i = 0; i <= n; ++i) {
      const float s = static_cast<float>(i) / static_cast<float>(n);
      // Two curves join at middle. Their control points lie a quarter span before and after it, so
      // both run parallel to the span there and the join has no kink. For example, s = 0.25 is the
      // halfway point of the first curve.
      basePoints[i] = s < 0.5f ? Bezier(start, middle - 0.25f * span, middle, 2 * s)
                               : Bezier(middle, middle + 0.25f * span, end, 2 * s - 1);
    }
  }
  for (int i = 1; i < n; ++i) boltPoints[i] = basePoints[i] + RandomInBall(jitter);
  // The ends are never jittered, so the bolt stays attached to start and end.
  boltPoints[0] = start;
  boltPoints[n] = end;
  // One random shift for both ends moves the texture along the bolt but keeps vEnd - vStart, which
  // Draw uses as the v step.
  const float u = RandomUnitF();
  vStart += u;
  vEnd += u;
  return true;
}

bool CEffectThunder::Update(double step) {
  // An interval of 0 freezes the shape. Several ticks within one step still cause a single
  // regeneration.
  if (interval != 0 && CountTicks(interval, time, step) != 0) Generate();
  return true;
}

bool CEffectThunder::Draw() {
  lastStrips = 0;
  // The stored path must match the requested count, so Generate has to run after segments changes.
  // A request for 50 clamps to 32 and matches a path of 32.
  if (segments != cachedSegments && std::clamp(segments, 1, kBoltPoints - 1) != cachedSegments) return false;
  const int n = cachedSegments;
  if (n < 1) return false;
  // Clamps the visible window to the path: with 10 segments, first 3 and last 20 show points 3 to
  // 10. A first at or beyond last shows nothing.
  const int from = std::max(0, std::min(last, first));
  const int to = std::max(from, std::min(n, last));
  if (from >= to) return true;
  std::vector<RibbonPoint> pts;
  // This is the v step per segment, not for the whole bolt: at 0.25, eight segments run through
  // the texture twice.
  const float dv = vEnd - vStart;
  if (glowPass) {
    const int alpha = static_cast<int>(static_cast<float>(colour >> 24) * kGlowAlpha);
    for (int i = from; i <= to; ++i)
      pts.push_back({boltPoints[i], WithAlpha(colour, alpha), width * kGlowWidth, uLeft, uRight,
                     vStart + dv * static_cast<float>(i)});
    lastStrips += DrawRibbon(pts, texture, depthTest != 0);
    pts.clear();
  }
  for (int i = from; i <= to; ++i) {
    RibbonPoint p{boltPoints[i], colour, width, uLeft, uRight, vStart + dv * static_cast<float>(i)};
    // Both edges of an end point collapse onto the centre, in position and in u, so the ribbon
    // closes to a tip.
    if (taperedTips && (i == from || i == to)) {
      p.width = 0;
      p.colour = tipColour;
      p.u0 = p.u1 = (uLeft + uRight) / 2;
    }
    pts.push_back(p);
  }
  lastStrips += DrawRibbon(pts, texture, depthTest != 0);
  return true;
}

bool CLightningVolt::Update(double step) {
  CEffectThunder::Update(step);
  if (time > life) return false;
  // Loaded only while empty, so a texture set by the maker, as the thunder ball does, is kept.
  if (!texture) LoadEffectTexture(&texture, layer == 6 ? "thunder_10" : "thunder_00");
  const double x = life != 0 ? time / life : 1.0;
  // Fades linearly: a quarter of the way through life alpha is 191. This replaces the alpha of
  // both colours on each update.
  const int alpha = static_cast<int>((1 - x) * 255);
  colour = WithAlpha(colour, alpha);
  tipColour = WithAlpha(tipColour, alpha);
  // Over the last fifth of its life the bolt keeps its shape and only fades.
  if (x > 0.8) interval = 0;
  return true;
}

bool CLightningRun::Update(double step) {
  if (life < time) return false;
  const int n = segments;
  // f runs from 0 to tail + 1 so that the window can leave the far end completely. With 20
  // segments, tail 0.5 and half of life gone, f is 0.75 and points 5 to 15 show; at the end both
  // limits are 20 and nothing shows.
  const double f = (life != 0 ? time / life : 1.0) * (tail + 1);
  first = std::clamp(static_cast<int>((f - tail) * n), 0, std::max(n, 0));
  last = std::clamp(static_cast<int>(n * f), 0, std::max(n, 0));
  CEffectThunder::Update(step);
  return true;
}

CLightningVolt* CreateLightningVolt(double life, const D3DXVECTOR3& ground, float height, float width) {
  auto* bolt = new (std::nothrow) CLightningVolt(ground + D3DXVECTOR3(0, height, 0),
                                                 ground + D3DXVECTOR3(0, height / 2, 0), ground, width, 0, 0.03f);
  if (!bolt) return nullptr;
  bolt->life = life;
  // SizeBolt replaces the zero jitter passed above and sets the segment count, so it must come
  // before Generate. Without Generate, Draw would find no path.
  SizeBolt(bolt);
  bolt->Generate();
  return bolt;
}

// ---- CEffectBeam ----

CEffectBeam::CEffectBeam(D3DCOLOR c, bool f, double life, float w, float s)
    : CEffect(5), colour(c), width(w), pointLife(life), scroll(s), fade(f) {
  for (auto& p : points) p = D3DXVECTOR3(0, 0, 0);
}

CEffectBeam::~CEffectBeam() {
  for (CBillboard* p : primitives) delete p;
  ReleaseHeldTexture(texture);
}

float CEffectBeam::Coordinate(int index, const D3DXVECTOR3& p) const {
  if (index <= 0) return 0;
  const D3DXVECTOR3 d = p - points[index - 1];
  // One texture repeat covers the full ribbon width, 2 * width, which keeps its proportions: with
  // width 2 and v from 0 to 1, a distance of 10 adds 2.5. Width must not be zero.
  return coordinate[index - 1] + D3DXVec3Length(&d) * (v1 - v0) / (2 * width);
}

void CEffectBeam::AddPoint(const D3DXVECTOR3& p) {
  // When full, the oldest point drops out and newest stays at the last index. All four arrays
  // shift together because they share indices.
  if (newest == kBeamPoints - 1) {
    std::move(age + 1, age + kBeamPoints, age);
    std::move(birth + 1, birth + kBeamPoints, birth);
    std::move(points + 1, points + kBeamPoints, points);
    std::move(coordinate + 1, coordinate + kBeamPoints, coordinate);
  } else {
    ++newest;
  }
  const int i = newest;
  age[i] = 0;
  points[i] = p;
  if (i == 0) {
    birth[i] = 0;
    coordinate[i] = 0;
    expired = false;
  } else {
    // Capped at pointLife; Draw uses it to taper points laid early in the beam's life.
    birth[i] = std::min(time, pointLife);
    coordinate[i] = Coordinate(i, p);
  }
}

// Drags the newest point without adding one; its age and birth stay, and its texture coordinate is
// measured again from the point before.
void CEffectBeam::MoveHead(const D3DXVECTOR3& p) {
  if (newest < 0) return;
  points[newest] = p;
  coordinate[newest] = Coordinate(newest, p);
}

bool CEffectBeam::Update(double step) {
  bool young = false;
  for (int i = 0; i <= newest; ++i) {
    // A point that has reached pointLife stops ageing and scrolling.
    if (age[i] < pointLife) {
      age[i] += step;
      coordinate[i] += static_cast<float>(scroll * step);
    }
    young = young || age[i] < pointLife;
  }
  // With no points nothing is young, so a beam that has neither points nor quads ends at its first
  // Update.
  expired = !young;
  bool any = false;
  for (CBillboard*& p : primitives) {
    if (!p) continue;
    // Attached quads run on the beam's clock, not their own.
    p->time = time;
    if (!p->Update(step)) {
      delete p;
      p = nullptr;
    } else {
      any = true;
    }
  }
  // Finished quads leave null slots; the list is emptied only when none is left, which the return
  // test relies on.
  if (!any) primitives.clear();
  return !(expired && primitives.empty());
}

bool CEffectBeam::Draw() {
  std::vector<RibbonPoint> pts;
  const double L = pointLife;
  for (int i = 0; i <= newest; ++i) {
    RibbonPoint p{points[i], colour, width, v0, v1, coordinate[i]};
    const double a = age[i];
    if (fade) {
      double e = 0;
      // Early on, alpha rises from the oldest point to the head; later it depends on age alone,
      // and the two formulas agree at time = L. With L 2 and age 0.5, e is 0.25 at time 1 (half
      // alpha) and 0.75 from time 2 on (full alpha).
      if (L > 0 && time < L) e = (time - a) / L;
      else if (L > 0 && a < L) e = 1 - a / L;
      const double k = std::clamp(2 * e, 0.0, 1.0);
      p.colour = WithAlpha(colour, static_cast<int>((colour >> 24) * k));
    } else if (L > 0) {
      // Equals width * min(birth, L - age) / L, never below 0: the start of the trail is thin and
      // old points shrink away. L 2, birth 0.5 and age 0.2 give a quarter of the width.
      p.width = static_cast<float>(width * std::max(0.0, 1 - std::max(a, L - birth[i]) / L));
    }
    pts.push_back(p);
  }
  lastStrips = DrawRibbon(pts, texture, depthTest);
  for (CBillboard* q : primitives) {
    if (!q) continue;
    if (newest >= 0) q->position = points[newest];  // the glows ride the head of the trail
    q->Draw();
    const D3DXVECTOR2 size = q->halfSize;
    // Draws the quad again at three quarters of its size with a stronger colour stage, for a
    // bright core. The size is restored afterwards, or it would shrink with each frame.
    q->halfSize = size * 0.75f;
    {
      CTextureStageStateGuard bright(D3DTSS_COLOROP, D3DTOP_MODULATE4X);
      q->Draw();
    }
    q->halfSize = size;
  }
  return true;
}

// ---- CThunderBall ----

CThunderBall::CThunderBall(const D3DXVECTOR3& p, bool b, double d, float r, float w)
    : CEffect(16), duration(d), radius(r), widthFactor(w), scale(r / 18), blue(b) {
  position = p;
}

bool CThunderBall::Update(double step) {
  const int ticks = CountTicks(0.015, time, step);
  for (int i = 0; i < ticks; ++i) {
    const float w = (0.6f + 0.4f * RandomUnitF()) * scale * widthFactor;
    // The maximum keeps the base of the fractional power below from going negative.
    const double grow = duration > 0 ? std::max(0.0, (time - step + 0.03 * i) / (duration / 2)) : 1.0;
    // The fourth root makes the reach shoot out early: with duration 2, time 0.0625 already gives
    // half of radius * scale. Since scale is radius / 18, reach grows with the square of the
    // radius.
    const float reach = radius * scale * static_cast<float>(std::pow(grow, 0.25));
    const D3DXVECTOR3 dir = RandomDirection();
    const D3DXVECTOR3 endPoint = position + dir * reach, middlePoint = position + dir * (reach / 2);
    auto* bolt = new CLightningVolt(position, middlePoint, endPoint, w, 0, 0.03f);
    bolt->life = 0.7;
    SizeBolt(bolt);
    bolt->Generate();
    // Set before the bolt's first Update, which would otherwise load its default picture.
    if (!blue) LoadEffectTexture(&bolt->texture, "thunder_04");
    if (sparks) {
      for (int k = 0; k < 2; ++k) {
        const double life = 0.5 + 0.3 * (Random53() / 9007199254740992.0);
        const float a = (0.8f + 1.6f * RandomUnitF()) * scale, b = (1 + 16 * RandomUnitF()) * scale;
        auto* spark = new CPrimitive(life, SBillboardParam(0, position, D3DXVECTOR2(a, b),
                                                           blue ? 0xFF6464C8u : 0xFFC86432u, D3DXVECTOR4(0, 0, 1, 1)),
                                     5, D3DXVECTOR3(0, 1, 0), false, true);
        D3DTexture* t = nullptr;
        if (LoadEffectTexture(&t, "ball_02")) {
          spark->SetTexture(t);
          // Drops the reference that the load gave to t, only after the spark has been handed the
          // texture.
          t->Release();
        }
        spark->alphaChannel.tween = TweenFloatEnvelope;
        spark->alphaChannel.ease = EaseRandomBlink;
        spark->alphaChannel.p1 = 0.0f;
        spark->alphaChannel.p2 = 1.0f;
        CBillboard::AddToVertexMgr(spark);
      }
    }
    // The ball ends by bolts made, not by time: a duration of 2 allows 70. At least one bolt is
    // made even for a tiny duration.
    if (++bolts >= static_cast<int>(duration * 35)) return false;
  }
  return true;
}
