/*
 * Builds a light view and projection whose resolution favours the area near the eye.
 * ShadowBodyPoints cuts the view frustum down to the box, one plane at a time, and extends the
 * result towards the light. FitLightSpacePerspective measures those points twice: in plain light
 * view to choose the perspective's range, then behind that perspective to choose the final crop.
 * The points serve only for minima and maxima there, so their order and duplicates don't matter.
 */
#include "field/shadow_map_fit.h"

#include <algorithm>
#include <cmath>

namespace {

using Polygon = std::vector<D3DXVECTOR3>;

constexpr float kHuge = 3.4028235e38f;

// A box face as the plane n . p + d >= 0 for the points inside.
struct Plane {
  D3DXVECTOR3 n;
  float d;
  float Distance(const D3DXVECTOR3& p) const { return n.x * p.x + n.y * p.y + n.z * p.z + d; }
};

bool SamePoint(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
  auto close = [](float u, float v) {
    return std::fabs(u - v) <= std::max(0.001f, 0.001f * std::max(std::fabs(u), std::fabs(v)));
  };
  return close(a.x, b.x) && close(a.y, b.y) && close(a.z, b.z);
}

// Keeps the part of the polygon inside the plane; the points on the cut go to `cut`.
Polygon ClipPolygon(const Polygon& poly, const Plane& plane, std::vector<D3DXVECTOR3>* cut) {
  Polygon out;
  const std::size_t n = poly.size();
  for (std::size_t i = 0; i < n; ++i) {
    const D3DXVECTOR3& a = poly[i];
    const D3DXVECTOR3& b = poly[(i + 1) % n];
    const float da = plane.Distance(a), db = plane.Distance(b);
    if (da >= 0) out.push_back(a);
    if ((da >= 0) != (db >= 0)) {
      // One distance is negative and the other is not, so da - db can't be zero: da = 3 and db =
      // -1 put the cut at t = 0.75.
      const float t = da / (da - db);
      D3DXVECTOR3 p(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t);
      out.push_back(p);
      cut->push_back(p);
    } else if (da == 0) {
      cut->push_back(a);
    }
  }
  return out.size() >= 3 ? out : Polygon{};
}

// The cap that closes the clipped body: the distinct cut points ordered around their centre.
Polygon CapPolygon(std::vector<D3DXVECTOR3> points, const Plane& plane) {
  Polygon cap;
  // Neighbouring faces share an edge and report the same cut point, so repeats are dropped before
  // the points are counted.
  for (const D3DXVECTOR3& p : points)
    if (std::none_of(cap.begin(), cap.end(), [&](const D3DXVECTOR3& q) { return SamePoint(p, q); }))
      cap.push_back(p);
  if (cap.size() < 3) return {};
  D3DXVECTOR3 centre(0, 0, 0);
  for (const D3DXVECTOR3& p : cap) centre = centre + p;
  centre = centre * (1.0f / static_cast<float>(cap.size()));
  // u and v span the cut plane, so atan2 gives each point's angle around the centre. Sorting by it
  // yields a proper outline because the cut through a convex body is convex.
  D3DXVECTOR3 u = cap[0] - centre, v;
  D3DXVec3Normalize(&u, &u);
  D3DXVec3Cross(&v, &plane.n, &u);
  std::sort(cap.begin(), cap.end(), [&](const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
    const D3DXVECTOR3 da = a - centre, db = b - centre;
    return std::atan2(D3DXVec3Dot(&da, &v), D3DXVec3Dot(&da, &u)) <
           std::atan2(D3DXVec3Dot(&db, &v), D3DXVec3Dot(&db, &u));
  });
  return cap;
}

// Where the ray leaves the box: the exit, or the entry when the exit lies behind the start.
bool RayBoxExit(const D3DXVECTOR3& start, const D3DXVECTOR3& dir, const D3DXVECTOR3& lo, const D3DXVECTOR3& hi,
                D3DXVECTOR3* out) {
  float tmin = -kHuge, tmax = kHuge;
  const float s[3] = {start.x, start.y, start.z}, r[3] = {dir.x, dir.y, dir.z};
  const float l[3] = {lo.x, lo.y, lo.z}, h[3] = {hi.x, hi.y, hi.z};
  for (int i = 0; i < 3; ++i) {
    // A ray parallel to these two faces misses the box if it starts outside them; otherwise this
    // axis sets no limit.
    if (std::fabs(r[i]) < 1e-12f) {
      if (s[i] < l[i] || s[i] > h[i]) return false;
      continue;
    }
    // Start 4, direction 1 and faces at 0 and 10 give t1 = -4 and t2 = 6, so the ray leaves at 10.
    float t1 = (l[i] - s[i]) / r[i], t2 = (h[i] - s[i]) / r[i];
    if (t1 > t2) std::swap(t1, t2);
    tmin = std::max(tmin, t1);
    tmax = std::min(tmax, t2);
  }
  if (tmin > tmax) return false;
  const float t = tmax >= 0 ? tmax : tmin;
  *out = start + dir * t;
  return true;
}

void Bounds(const std::vector<D3DXVECTOR3>& points, const D3DXMATRIX& m, bool projective, D3DXVECTOR3* lo,
            D3DXVECTOR3* hi) {
  *lo = D3DXVECTOR3(kHuge, kHuge, kHuge);
  *hi = D3DXVECTOR3(-kHuge, -kHuge, -kHuge);
  for (const D3DXVECTOR3& p : points) {
    D3DXVECTOR3 q;
    if (projective) {
      D3DXVec3TransformCoord(&q, &p, &m);
    } else {
      D3DXVECTOR4 h4;
      D3DXVec3Transform(&h4, &p, &m);
      q = D3DXVECTOR3(h4.x, h4.y, h4.z);
    }
    D3DXVec3Minimize(lo, lo, &q);
    D3DXVec3Maximize(hi, hi, &q);
  }
}

}  // namespace

std::vector<D3DXVECTOR3> ShadowBodyPoints(const D3DXMATRIX& viewProjection, const D3DXVECTOR3& boxMin,
                                          const D3DXVECTOR3& boxMax, const D3DXVECTOR3& lightDir) {
  D3DXMATRIX inverse;
  if (!D3DXMatrixInverse(&inverse, nullptr, &viewProjection)) return {};
  D3DXVECTOR3 c[8];
  for (int i = 0; i < 8; ++i) {
    // Bits 0, 1 and 2 of i choose x, y and z, with Direct3D's depth range of 0 to 1: corner 5 is
    // (1, -1, 1), on the far face.
    const D3DXVECTOR3 ndc((i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.0f : 0.0f);
    D3DXVec3TransformCoord(&c[i], &ndc, &inverse);
  }
  // The six faces of the frustum (near, far, left, right, bottom, top).
  std::vector<Polygon> body = {{c[0], c[1], c[3], c[2]}, {c[4], c[6], c[7], c[5]}, {c[0], c[2], c[6], c[4]},
                               {c[1], c[5], c[7], c[3]}, {c[0], c[4], c[5], c[1]}, {c[2], c[3], c[7], c[6]}};
  const Plane planes[6] = {{{1, 0, 0}, -boxMin.x}, {{-1, 0, 0}, boxMax.x}, {{0, 1, 0}, -boxMin.y},
                           {{0, -1, 0}, boxMax.y}, {{0, 0, 1}, -boxMin.z}, {{0, 0, -1}, boxMax.z}};
  for (const Plane& plane : planes) {
    std::vector<Polygon> clipped;
    std::vector<D3DXVECTOR3> cut;
    for (const Polygon& poly : body) {
      Polygon kept = ClipPolygon(poly, plane, &cut);
      if (!kept.empty()) clipped.push_back(std::move(kept));
    }
    // The cap keeps the body closed. When the box lies wholly inside the frustum, all the original
    // faces are clipped away and the box's corners come from caps alone.
    Polygon cap = CapPolygon(std::move(cut), plane);
    if (!cap.empty()) clipped.push_back(std::move(cap));
    body = std::move(clipped);
    if (body.empty()) return {};
  }
  std::vector<D3DXVECTOR3> points;
  for (const Polygon& poly : body) points.insert(points.end(), poly.begin(), poly.end());
  const D3DXVECTOR3 towardsLight = -1.0f * lightDir;
  // Counted before the loop appends, so that the added exit points are not extended again.
  const std::size_t corners = points.size();
  for (std::size_t i = 0; i < corners; ++i) {
    D3DXVECTOR3 exit;
    if (RayBoxExit(points[i], towardsLight, boxMin, boxMax, &exit)) points.push_back(exit);
  }
  return points;
}

bool FitLightSpacePerspective(const D3DXVECTOR3& eye, const D3DXVECTOR3& viewDir, const D3DXVECTOR3& lightDir,
                              const std::vector<D3DXVECTOR3>& points, ShadowFit* out) {
  if (points.empty()) return false;
  const float cosG = D3DXVec3Dot(&lightDir, &viewDir);
  // The sine of the angle between light and view; max() keeps rounding from producing the root of
  // a negative number. Near zero, the cross products below lose their direction.
  const float sinG = std::sqrt(std::max(0.0f, 1.0f - cosG * cosG));
  if (sinG < 1e-3f) return false;
  D3DXVECTOR3 side, up;
  D3DXVec3Cross(&side, &lightDir, &viewDir);
  // This is the view direction without its part along the light, so y in the light view grows away
  // from the eye.
  D3DXVec3Cross(&up, &side, &lightDir);
  D3DXVec3Normalize(&up, &up);
  D3DXVECTOR3 at = eye + lightDir;
  D3DXMATRIX view;
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  D3DXVECTOR3 lo, hi;
  Bounds(points, view, false, &lo, &hi);
  const float n = 10.0f / sinG;
  const float d = std::fabs(hi.y - lo.y);
  // With sinG = 1 and d = 30, n is 10, nopt = 10 + sqrt(10 * 40) = 30 and f = 60.
  const float nopt = (n + std::sqrt(n * (n + d * sinG))) / sinG;
  const float f = nopt + d;
  // Stepping back by nopt - 10 puts a point 10 units along `up` from the eye at y = nopt, the near
  // end of the perspective.
  const D3DXVECTOR3 moved = eye - up * (nopt - 10.0f);
  at = moved + lightDir;
  D3DXMatrixLookAtLH(&view, &moved, &at, &up);
  D3DXMATRIX perspective;
  D3DXMatrixIdentity(&perspective);
  // w becomes y, so x and z shrink with distance along `up` too. For nopt = 30 and f = 60 the
  // factors are 3 and -120: y = 30 gives (90 - 120) / 30 = -1, y = 60 gives (180 - 120) / 60 = 1.
  perspective.m[1][1] = (f + nopt) / (f - nopt);
  perspective.m[1][3] = 1.0f;
  perspective.m[3][1] = -2.0f * f * nopt / (f - nopt);
  perspective.m[3][3] = 0.0f;
  D3DXMATRIX viewPerspective;
  D3DXMatrixMultiply(&viewPerspective, &view, &perspective);
  Bounds(points, viewPerspective, true, &lo, &hi);
  // A flat box would make the orthographic matrix divide by zero; the negated form also turns away
  // NaN bounds.
  if (!(hi.x > lo.x && hi.y > lo.y && hi.z > lo.z)) return false;
  D3DXMATRIX ortho, projection;
  D3DXMatrixOrthoOffCenterLH(&ortho, lo.x, hi.x, lo.y, hi.y, lo.z, hi.z);
  D3DXMatrixMultiply(&projection, &perspective, &ortho);
  // A light all but along the view, or a point on the light's eye plane, leaves no usable
  // fit: the frame goes without its shadow rather than with a broken one.
  for (const D3DXMATRIX* m : {&view, &projection})
    for (int i = 0; i < 16; ++i)
      if (!std::isfinite(m->m[i / 4][i % 4])) return false;
  out->lightView = view;
  out->lightProjection = projection;
  return true;
}
