#include "graphics/enclosing_sphere.h"

#include <array>
#include <cmath>
#include <vector>

namespace enclosing_sphere {

// Double precision throughout: the circumsphere formulas subtract nearly equal products.
struct Vec {
  double x = 0, y = 0, z = 0;
};
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec operator*(Vec a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec Cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

struct Sphere {
  Vec centre;
  double radius = 0;
  bool valid = false;
};

bool Holds(const Sphere& s, Vec p) {
  const double d = std::sqrt(Dot(p - s.centre, p - s.centre));
  return s.valid && d <= s.radius * (1.0 + 1e-9) + 1e-7;
}

Sphere Of(Vec a) { return {a, 0.0, true}; }
Sphere Of(Vec a, Vec b) {
  const Vec c = (a + b) * 0.5;
  return {c, std::sqrt(Dot(a - c, a - c)), true};
}

// The circle through three points, as a sphere; invalid when they lie on one line.
Sphere Circumscribed(Vec a, Vec b, Vec c) {
  const Vec ab = b - a, ac = c - a, n = Cross(ab, ac);
  const double n2 = Dot(n, n);
  const double scale = Dot(ab, ab) * Dot(ac, ac);
  if (n2 <= scale * 1e-18) return {};
  const Vec offset = (Cross(n, ab) * Dot(ac, ac) + Cross(ac, n) * Dot(ab, ab)) * (1.0 / (2.0 * n2));
  return {a + offset, std::sqrt(Dot(offset, offset)), true};
}

// The sphere through four points; invalid when they lie in one plane.
Sphere Circumscribed(Vec a, Vec b, Vec c, Vec d) {
  const Vec u = b - a, v = c - a, w = d - a;
  const double det = Dot(u, Cross(v, w));
  const double scale = std::sqrt(Dot(u, u) * Dot(v, v) * Dot(w, w));
  if (std::fabs(det) <= scale * 1e-12) return {};
  const Vec offset =
      (Cross(v, w) * Dot(u, u) + Cross(w, u) * Dot(v, v) + Cross(u, v) * Dot(w, w)) * (1.0 / (2.0 * det));
  return {a + offset, std::sqrt(Dot(offset, offset)), true};
}

// The smallest sphere holding every point of `q`: the smallest of the spheres through
// subsets of them that holds the rest. For the flat cases the construction below meets.
Sphere SmallestHolding(const std::vector<Vec>& q) {
  std::vector<Sphere> tries;
  const std::size_t n = q.size();
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = i + 1; j < n; ++j) {
      tries.push_back(Of(q[i], q[j]));
      for (std::size_t k = j + 1; k < n; ++k) {
        tries.push_back(Circumscribed(q[i], q[j], q[k]));
        for (std::size_t l = k + 1; l < n; ++l) tries.push_back(Circumscribed(q[i], q[j], q[k], q[l]));
      }
    }
  Sphere best;
  for (const Sphere& s : tries) {
    if (!s.valid || (best.valid && s.radius >= best.radius)) continue;
    bool all = true;
    for (const Vec& p : q) all = all && Holds(s, p);
    if (all) best = s;
  }
  return best;
}

// Incremental construction: each point outside the current sphere lies on the boundary of
// the sphere of the points so far, so the sphere is rebuilt with it (and, nested, with the
// earlier outsiders) on its surface. At most four points fix a sphere in space.
Sphere Smallest(const std::vector<Vec>& p) {
  Sphere s = Of(p[0]);
  for (std::size_t i = 1; i < p.size(); ++i) {
    if (Holds(s, p[i])) continue;
    s = Of(p[i]);
    for (std::size_t j = 0; j < i; ++j) {
      if (Holds(s, p[j])) continue;
      s = Of(p[i], p[j]);
      for (std::size_t k = 0; k < j; ++k) {
        if (Holds(s, p[k])) continue;
        s = Circumscribed(p[i], p[j], p[k]);
        if (!s.valid) s = SmallestHolding({p[i], p[j], p[k]});  // on one line: rounding only
        for (std::size_t l = 0; l < k; ++l) {
          if (Holds(s, p[l])) continue;
          s = Circumscribed(p[i], p[j], p[k], p[l]);
          if (!s.valid) s = SmallestHolding({p[i], p[j], p[k], p[l]});
        }
      }
    }
  }
  return s;
}

}  // namespace enclosing_sphere

bool ComputeEnclosingSphere(const D3DXVECTOR3* points, std::size_t count, D3DXVECTOR3* centre, float* radius) {
  using namespace enclosing_sphere;
  if (!points || count == 0) return false;
  std::vector<Vec> p;
  p.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const D3DXVECTOR3& v = points[i];
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) return false;
    p.push_back({v.x, v.y, v.z});
  }
  const Sphere s = Smallest(p);
  if (!s.valid) return false;
  if (centre) *centre = D3DXVECTOR3(static_cast<float>(s.centre.x), static_cast<float>(s.centre.y),
                                     static_cast<float>(s.centre.z));
  if (radius) *radius = static_cast<float>(s.radius);
  return true;
}
