/*
 * Answers ray and box queries and builds per-vertex normals and tangent frames from mesh faces.
 * The box and triangle tests work on plain values, and the subset test runs the triangle test on
 * the faces that carry the wanted attribute. The subset, normal and tangent routines share a
 * scoped lock that holds vertices and indices together and checks a face's corners before its
 * vertices are read. The normal and tangent routines add up face vectors in temporary arrays and
 * write the normalised totals only after the last face.
 */
#include "graphics/model/d3dx/mesh_geometry.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/result_codes.h"

namespace d3dx {

namespace {

// Below this magnitude a value counts as zero: a ray component parallel to a box side, the
// determinant of a ray parallel to a triangle, or the texture area of a face.
constexpr float kEpsilon = 1e-7f;

Vector3 Sub(const Vector3& a, const Vector3& b) { return Vector3(a.x - b.x, a.y - b.y, a.z - b.z); }
Vector3 Cross(const Vector3& a, const Vector3& b) {
  return Vector3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// A zero vector stays zero instead of being divided by its length, so a degenerate face adds
// nothing to a sum.
Vector3 Normalized(const Vector3& v) {
  const float length = std::sqrt(Dot(v, v));
  return length > 0 ? Vector3(v.x / length, v.y / length, v.z / length) : Vector3(0, 0, 0);
}

// The locked bytes of a mesh's vertices and indices, released on every path.
class LockedMesh {
 public:
  // Either both locks are held or neither is: when the index lock fails, the vertex lock is undone
  // and vertices_ returns to null, which ok() and the destructor read as nothing held.
  LockedMesh(Mesh* mesh, DWORD flags) : mesh_(mesh) {
    if (FAILED(mesh->LockVertexBuffer(flags, reinterpret_cast<void**>(&vertices_)))) return;
    if (FAILED(mesh->LockIndexBuffer(D3DLOCK_READONLY, &indices_))) {
      mesh->UnlockVertexBuffer();
      vertices_ = nullptr;
    }
  }
  ~LockedMesh() {
    if (!vertices_) return;
    mesh_->UnlockIndexBuffer();
    mesh_->UnlockVertexBuffer();
  }
  bool ok() const { return vertices_ != nullptr; }
  std::uint8_t* vertex(DWORD i) const { return vertices_ + std::size_t{i} * mesh_->GetNumBytesPerVertex(); }
  // Indices are stored as 16 or 32 bits depending on MESH_32BIT. Corner 1 of face 4 is entry 13 in
  // both cases.
  DWORD index(DWORD face, int corner) const {
    const std::size_t at = std::size_t{face} * 3 + static_cast<std::size_t>(corner);
    if (mesh_->GetOptions() & MESH_32BIT) return static_cast<const DWORD*>(indices_)[at];
    return static_cast<const WORD*>(indices_)[at];
  }
  // The three corners of a face, false when one lies outside the vertices.
  bool corners(DWORD face, DWORD out[3]) const {
    for (int k = 0; k < 3; ++k) {
      out[k] = index(face, k);
      if (out[k] >= mesh_->GetNumVertices()) return false;
    }
    return true;
  }

 private:
  Mesh* mesh_;
  std::uint8_t* vertices_ = nullptr;
  void* indices_ = nullptr;
};

// Copies the bytes because a vertex element is raw buffer data; this relies on x, y and z lying
// next to each other in Vector3.
Vector3 Read3(const std::uint8_t* at) {
  Vector3 v;
  std::memcpy(&v.x, at, sizeof(float) * 3);
  return v;
}
void Write3(std::uint8_t* at, const Vector3& v) { std::memcpy(at, &v.x, sizeof(float) * 3); }

// The offset of a FLOAT3 element (or FLOAT2 for texture coordinates), -1 when absent or of
// another type.
int ElementOffset(const Mesh& mesh, BYTE usage, BYTE usageIndex, BYTE type) {
  // Only stream 0 qualifies, since LockedMesh reaches a single vertex buffer. An offset of 0 is
  // valid, so callers test for a negative result.
  const VertexElement* e = FindElement(mesh.Declaration(), usage, usageIndex);
  return e && e->Stream == 0 && e->Type == type ? e->Offset : -1;
}

}  // namespace

HRESULT ComputeBoundingBox(const Vector3* first, DWORD count, DWORD stride, Vector3* minimum, Vector3* maximum) {
  if (!minimum || !maximum || (count && !first)) return D3DERR_INVALIDCALL;
  *minimum = Vector3(FLT_MAX, FLT_MAX, FLT_MAX);
  *maximum = Vector3(-FLT_MAX, -FLT_MAX, -FLT_MAX);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(first);
  for (DWORD i = 0; i < count; ++i) {
    const Vector3 p = Read3(bytes + std::size_t{i} * stride);
    // The bounds start inverted, so the first position replaces both. fmin and fmax return the
    // other operand for a NaN, so such a coordinate leaves the box unchanged.
    minimum->x = std::fmin(minimum->x, p.x), minimum->y = std::fmin(minimum->y, p.y), minimum->z = std::fmin(minimum->z, p.z);
    maximum->x = std::fmax(maximum->x, p.x), maximum->y = std::fmax(maximum->y, p.y), maximum->z = std::fmax(maximum->z, p.z);
  }
  return S_OK;
}

// Narrows the stretch of the ray between near and far by the two planes of each axis in turn; the
// box is met if something remains. near starts at 0, so a box behind the origin fails and an
// origin inside passes. With planes at 2 and 4, origin 0 and direction 2, the stretch is 1 to 2.
bool BoxBoundProbe(const Vector3& minimum, const Vector3& maximum, const Vector3& origin, const Vector3& direction) {
  float near = 0, far = FLT_MAX;
  const float lo[3] = {minimum.x, minimum.y, minimum.z}, hi[3] = {maximum.x, maximum.y, maximum.z};
  const float o[3] = {origin.x, origin.y, origin.z}, d[3] = {direction.x, direction.y, direction.z};
  for (int axis = 0; axis < 3; ++axis) {
    // A ray parallel to these planes never crosses them, so only the origin's place between them
    // matters, and the division below is avoided.
    if (std::fabs(d[axis]) < kEpsilon) {
      if (o[axis] < lo[axis] || o[axis] > hi[axis]) return false;
      continue;
    }
    float t0 = (lo[axis] - o[axis]) / d[axis], t1 = (hi[axis] - o[axis]) / d[axis];
    // With a negative direction the ray enters through the high plane, so the two crossings change
    // places.
    if (t0 > t1) std::swap(t0, t1);
    near = std::fmax(near, t0);
    far = std::fmin(far, t1);
    if (near > far) return false;
  }
  return true;
}

// Solves origin + distance * direction = p0 + u * (p1 - p0) + v * (p2 - p0) with cross products,
// leaving as soon as one unknown is out of range. The outputs may be null and are written only on
// a hit.
bool IntersectTri(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& origin,
                  const Vector3& direction, float* u, float* v, float* distance) {
  const Vector3 e1 = Sub(p1, p0), e2 = Sub(p2, p0);
  const Vector3 p = Cross(direction, e2);
  const float det = Dot(e1, p);
  // Only the size of the determinant is tested, because its sign merely tells which side the ray
  // comes from.
  if (std::fabs(det) < kEpsilon) return false;
  const float inverse = 1.0f / det;
  const Vector3 t = Sub(origin, p0);
  const float a = Dot(t, p) * inverse;
  if (a < 0 || a > 1) return false;
  const Vector3 q = Cross(t, e1);
  const float b = Dot(direction, q) * inverse;
  // The sum must be checked too: weights 0.7 and 0.4 are each in range but lie beyond the edge
  // from p1 to p2.
  if (b < 0 || a + b > 1) return false;
  const float along = Dot(e2, q) * inverse;
  if (along < 0) return false;
  if (u) *u = a;
  if (v) *v = b;
  if (distance) *distance = along;
  return true;
}

HRESULT IntersectSubset(Mesh* mesh, DWORD attribute, const Vector3& origin, const Vector3& direction, bool* hit,
                        IntersectInfo* nearest) {
  if (!mesh || !hit) return D3DERR_INVALIDCALL;
  *hit = false;
  DWORD* attributes = nullptr;
  HRESULT hr = mesh->LockAttributeBuffer(D3DLOCK_READONLY, &attributes);
  if (FAILED(hr)) return hr;
  {
    // The inner scope releases the vertex and index locks before the attribute buffer is unlocked.
    LockedMesh locked(mesh, D3DLOCK_READONLY);
    if (!locked.ok()) {
      mesh->UnlockAttributeBuffer();
      return D3DERR_INVALIDCALL;
    }
    IntersectInfo best{0, 0, 0, FLT_MAX};
    for (DWORD f = 0; f < mesh->GetNumFaces(); ++f) {
      DWORD c[3];
      // A face with a corner outside the vertices is passed over here, whereas the normal and
      // tangent routines fail the whole call.
      if (attributes[f] != attribute || !locked.corners(f, c)) continue;
      IntersectInfo found{f, 0, 0, 0};
      if (!IntersectTri(Read3(locked.vertex(c[0])), Read3(locked.vertex(c[1])), Read3(locked.vertex(c[2])), origin,
                        direction, &found.u, &found.v, &found.distance))
        continue;
      // The strict comparison keeps the lowest face number when two faces are equally far away.
      if (!*hit || found.distance < best.distance) best = found;
      *hit = true;
    }
    if (*hit && nearest) *nearest = best;
  }
  mesh->UnlockAttributeBuffer();
  return S_OK;
}

HRESULT ComputeNormals(Mesh* mesh) {
  if (!mesh) return D3DERR_INVALIDCALL;
  const int position = ElementOffset(*mesh, D3DDECLUSAGE_POSITION, 0, D3DDECLTYPE_FLOAT3);
  const int normal = ElementOffset(*mesh, D3DDECLUSAGE_NORMAL, 0, D3DDECLTYPE_FLOAT3);
  if (position < 0 || normal < 0) return D3DERR_INVALIDCALL;
  LockedMesh locked(mesh, 0);
  if (!locked.ok()) return D3DERR_INVALIDCALL;
  std::vector<Vector3> sums(mesh->GetNumVertices(), Vector3(0, 0, 0));
  for (DWORD f = 0; f < mesh->GetNumFaces(); ++f) {
    DWORD c[3];
    // Returning here leaves the vertices untouched, since normals are written only after the last
    // face; the destructor of locked releases the buffers.
    if (!locked.corners(f, c)) return D3DERR_INVALIDCALL;
    const Vector3 p0 = Read3(locked.vertex(c[0]) + position), p1 = Read3(locked.vertex(c[1]) + position),
                  p2 = Read3(locked.vertex(c[2]) + position);
    // Normalising before adding gives large and small faces equal say. The order of the two edges
    // decides which way the normal points.
    const Vector3 n = Normalized(Cross(Sub(p1, p0), Sub(p2, p0)));
    for (DWORD i : c) sums[i] = Vector3(sums[i].x + n.x, sums[i].y + n.y, sums[i].z + n.z);
  }
  for (DWORD i = 0; i < mesh->GetNumVertices(); ++i) Write3(locked.vertex(i) + normal, Normalized(sums[i]));
  return S_OK;
}

HRESULT ComputeTangent(Mesh* mesh, DWORD texStage, bool wrap) {
  if (!mesh || texStage > 7) return D3DERR_INVALIDCALL;
  const int position = ElementOffset(*mesh, D3DDECLUSAGE_POSITION, 0, D3DDECLTYPE_FLOAT3);
  const int uv = ElementOffset(*mesh, D3DDECLUSAGE_TEXCOORD, static_cast<BYTE>(texStage), D3DDECLTYPE_FLOAT2);
  const int tangent = ElementOffset(*mesh, D3DDECLUSAGE_TANGENT, 0, D3DDECLTYPE_FLOAT3);
  const int binormal = ElementOffset(*mesh, D3DDECLUSAGE_BINORMAL, 0, D3DDECLTYPE_FLOAT3);
  if (position < 0 || uv < 0 || tangent < 0 || binormal < 0) return D3DERR_INVALIDCALL;
  LockedMesh locked(mesh, 0);
  if (!locked.ok()) return D3DERR_INVALIDCALL;
  const DWORD n = mesh->GetNumVertices();
  std::vector<Vector3> tangents(n, Vector3(0, 0, 0)), binormals(n, Vector3(0, 0, 0));
  // Takes the short way round the texture edge: from 0.9 to 0.1 the difference of -0.8 becomes
  // 0.2.
  auto delta = [wrap](float d) {
    if (wrap && d > 0.5f) return d - 1.0f;
    if (wrap && d < -0.5f) return d + 1.0f;
    return d;
  };
  for (DWORD f = 0; f < mesh->GetNumFaces(); ++f) {
    DWORD c[3];
    if (!locked.corners(f, c)) return D3DERR_INVALIDCALL;
    Vector3 p[3];
    float s[3], t[3];
    for (int k = 0; k < 3; ++k) {
      p[k] = Read3(locked.vertex(c[k]) + position);
      std::memcpy(&s[k], locked.vertex(c[k]) + uv, sizeof(float));
      std::memcpy(&t[k], locked.vertex(c[k]) + uv + 4, sizeof(float));
    }
    const Vector3 e1 = Sub(p[1], p[0]), e2 = Sub(p[2], p[0]);
    float s1 = delta(s[1] - s[0]), s2 = delta(s[2] - s[0]);
    float t1 = delta(t[1] - t[0]), t2 = delta(t[2] - t[0]);
    // This is twice the signed area of the face in texture space, and the divisor for both vectors
    // below.
    float r = s1 * t2 - s2 * t1;
    // A face that spans the whole texture (0 to 1) is not a seam: wrapping would fold it flat.
    if (std::fabs(r) < kEpsilon && wrap) {
      s1 = s[1] - s[0], s2 = s[2] - s[0], t1 = t[1] - t[0], t2 = t[2] - t[0];
      r = s1 * t2 - s2 * t1;
    }
    // Without texture area the face has no defined tangent direction, so it contributes nothing.
    if (std::fabs(r) < kEpsilon) continue;
    // Solves e1 = s1 * tu + t1 * tv and e2 = s2 * tu + t2 * tv. With s1 and t2 at 1 and s2 and t1
    // at 0, tu is e1 and tv is e2. Neither is normalised before it is added, so their lengths act
    // as weights.
    const Vector3 tu((e1.x * t2 - e2.x * t1) / r, (e1.y * t2 - e2.y * t1) / r, (e1.z * t2 - e2.z * t1) / r);
    const Vector3 tv((e2.x * s1 - e1.x * s2) / r, (e2.y * s1 - e1.y * s2) / r, (e2.z * s1 - e1.z * s2) / r);
    for (DWORD i : c) {
      tangents[i] = Vector3(tangents[i].x + tu.x, tangents[i].y + tu.y, tangents[i].z + tu.z);
      binormals[i] = Vector3(binormals[i].x + tv.x, binormals[i].y + tv.y, binormals[i].z + tv.z);
    }
  }
  for (DWORD i = 0; i < n; ++i) {
    Write3(locked.vertex(i) + tangent, Normalized(tangents[i]));
    Write3(locked.vertex(i) + binormal, Normalized(binormals[i]));
  }
  return S_OK;
}

}  // namespace d3dx
