/*
 * Implements the vector, matrix, quaternion, plane and colour arithmetic declared in the header,
 * with nothing kept between calls. The free functions write through an out pointer and normally
 * return it, so calls can be nested; those that can have no answer, such as an inverse, return
 * null instead. Larger operations are assembled from smaller ones: projection combines matrices
 * and then transforms a point, and the general transformation builders multiply translations,
 * scalings and rotations in sequence. Because vectors are rows, the left factor of a product acts
 * first, and every composition here depends on that order. Results are generally completed in a
 * temporary before being stored, which is what lets callers pass the same object as input and
 * output.
 */
#include "platform/gpu/d3dx_math.h"

#include <algorithm>
#include <cmath>

// Takes the sixteen values row by row, so m41, m42 and m43 are the translation part under the
// row-vector convention.
D3DXMATRIX::D3DXMATRIX(float m11, float m12, float m13, float m14, float m21, float m22, float m23, float m24,
                       float m31, float m32, float m33, float m34, float m41, float m42, float m43, float m44)
    : D3DMATRIX{} {
  _11 = m11, _12 = m12, _13 = m13, _14 = m14;
  _21 = m21, _22 = m22, _23 = m23, _24 = m24;
  _31 = m31, _32 = m32, _33 = m33, _34 = m34;
  _41 = m41, _42 = m42, _43 = m43, _44 = m44;
}

// The product applies this matrix first and o second, so world * view * projection reads in the
// order a point passes through them.
D3DXMATRIX D3DXMATRIX::operator*(const D3DXMATRIX& o) const {
  D3DXMATRIX r;
  D3DXMatrixMultiply(&r, this, &o);
  return r;
}

// Compares exactly, with no tolerance: matrices that differ only by rounding are unequal, and one
// holding a NaN is not even equal to itself.
bool D3DXMATRIX::operator==(const D3DXMATRIX& o) const {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      if (m[i][j] != o.m[i][j]) return false;
  return true;
}

// Unpacks alpha from the top byte, then red, green and blue. For 0x80FF0000 this gives a =
// 128/255, about 0.502, r = 1 and g = b = 0.
D3DXCOLOR::D3DXCOLOR(D3DCOLOR c)
    : r(((c >> 16) & 0xFF) / 255.0f), g(((c >> 8) & 0xFF) / 255.0f), b((c & 0xFF) / 255.0f),
      a(((c >> 24) & 0xFF) / 255.0f) {}

D3DXCOLOR::operator D3DCOLOR() const {
  // The lambda returns DWORD so that shifting alpha left by 24 happens in unsigned arithmetic;
  // 0xFF << 24 would not fit a signed 32-bit int.
  auto q = [](float v) -> DWORD {
    // Clamping comes before scaling, since a channel above 1 would otherwise spill into its
    // neighbour's byte.
    if (v >= 1.0f) return 0xFF;
    if (v <= 0.0f) return 0;
    // Adding 0.5 turns truncation into rounding: 0.5 gives 127.5 + 0.5 = 128. It also brings n /
    // 255 back to n, so a packed colour survives the trip through floats.
    return static_cast<DWORD>(v * 255.0f + 0.5f);
  };
  return (q(a) << 24) | (q(r) << 16) | (q(g) << 8) | q(b);
}

// Vectors.

float D3DXVec2Length(const D3DXVECTOR2* v) { return std::sqrt(v->x * v->x + v->y * v->y); }
float D3DXVec2Dot(const D3DXVECTOR2* a, const D3DXVECTOR2* b) { return a->x * b->x + a->y * b->y; }
// The z component of the 3D cross product. It is positive when b lies counter-clockwise from a
// with y pointing up: (1,0) and (0,1) give 1, and swapping them gives -1.
float D3DXVec2CCW(const D3DXVECTOR2* a, const D3DXVECTOR2* b) { return a->x * b->y - a->y * b->x; }

D3DXVECTOR2* D3DXVec2Normalize(D3DXVECTOR2* out, const D3DXVECTOR2* v) {
  float len = D3DXVec2Length(v);
  // A zero vector has no direction, so it yields zero rather than the NaN that 0 / 0 would
  // produce.
  if (len == 0.0f) {
    *out = {0, 0};
  } else {
    *out = {v->x / len, v->y / len};
  }
  return out;
}

// Treats v as (x, y, 0, 1): the third matrix row drops out, the fourth is added whole, and w is
// returned without being divided out.
D3DXVECTOR4* D3DXVec2Transform(D3DXVECTOR4* out, const D3DXVECTOR2* v, const D3DXMATRIX* m) {
  D3DXVECTOR4 r(m->_11 * v->x + m->_21 * v->y + m->_41, m->_12 * v->x + m->_22 * v->y + m->_42,
                m->_13 * v->x + m->_23 * v->y + m->_43, m->_14 * v->x + m->_24 * v->y + m->_44);
  *out = r;
  return out;
}

D3DXVECTOR2* D3DXVec2TransformCoord(D3DXVECTOR2* out, const D3DXVECTOR2* v, const D3DXMATRIX* m) {
  // The w that the full transform would give. Dividing by it applies perspective; for an affine
  // matrix it is 1 and changes nothing. It is not tested, so the matrix must not map v to w = 0.
  float w = m->_14 * v->x + m->_24 * v->y + m->_44;
  D3DXVECTOR2 r((m->_11 * v->x + m->_21 * v->y + m->_41) / w, (m->_12 * v->x + m->_22 * v->y + m->_42) / w);
  *out = r;
  return out;
}

// Uses w = 0, so translation has no effect: a direction keeps its meaning when the object moves.
// The result is not renormalised, so scaling in the matrix shows in its length.
D3DXVECTOR2* D3DXVec2TransformNormal(D3DXVECTOR2* out, const D3DXVECTOR2* v, const D3DXMATRIX* m) {
  D3DXVECTOR2 r(m->_11 * v->x + m->_21 * v->y, m->_12 * v->x + m->_22 * v->y);
  *out = r;
  return out;
}

namespace {
// Steps through elements embedded in larger records. The stride counts bytes, not elements: with
// stride 20, element 3 starts 60 bytes after base. The byte type follows the constness of T, so
// read-only input stays read-only.
template <typename T>
T* At(T* base, UINT stride, UINT i) {
  using Byte = std::conditional_t<std::is_const_v<T>, const unsigned char, unsigned char>;
  // The widening to size_t comes before the multiplication, so where size_t is 64 bits a large
  // stride times index does not wrap at 32.
  return reinterpret_cast<T*>(reinterpret_cast<Byte*>(base) + static_cast<size_t>(stride) * i);
}
}  // namespace

D3DXVECTOR2* D3DXVec2TransformNormalArray(D3DXVECTOR2* out, UINT out_stride, const D3DXVECTOR2* v, UINT v_stride,
                                          const D3DXMATRIX* m, UINT n) {
  // Each element is fully read before it is written, so transforming in place works when both
  // strides are equal. With n = 0 nothing is touched.
  for (UINT i = 0; i < n; ++i) D3DXVec2TransformNormal(At(out, out_stride, i), At(v, v_stride, i), m);
  return out;
}

float D3DXVec3Length(const D3DXVECTOR3* v) { return std::sqrt(v->x * v->x + v->y * v->y + v->z * v->z); }
float D3DXVec3LengthSq(const D3DXVECTOR3* v) { return v->x * v->x + v->y * v->y + v->z * v->z; }
float D3DXVec3Dot(const D3DXVECTOR3* a, const D3DXVECTOR3* b) { return a->x * b->x + a->y * b->y + a->z * b->z; }

// The result is built in r because each component needs the others of a and b; writing straight to
// out would corrupt the inputs when out is one of them.
D3DXVECTOR3* D3DXVec3Cross(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b) {
  D3DXVECTOR3 r(a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x);
  *out = r;
  return out;
}

D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* out, const D3DXVECTOR3* v) {
  float len = D3DXVec3Length(v);
  // Squares of extremely small components can underflow to 0, so such a vector also ends up here
  // and becomes zero.
  if (len == 0.0f) {
    *out = D3DXVECTOR3(0, 0, 0);
  } else {
    *out = D3DXVECTOR3(v->x / len, v->y / len, v->z / len);
  }
  return out;
}

// s is not clamped: 0 gives a, 1 gives b, and values outside that range extrapolate. From 0 to 8
// with s = 0.25 the result is 2.
D3DXVECTOR3* D3DXVec3Lerp(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b, float s) {
  *out = D3DXVECTOR3(a->x + s * (b->x - a->x), a->y + s * (b->y - a->y), a->z + s * (b->z - a->z));
  return out;
}

// Works per component, so the result may be neither input. Folding it over a set of points,
// together with D3DXVec3Maximize, gives the corners of their bounding box.
D3DXVECTOR3* D3DXVec3Minimize(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b) {
  *out = D3DXVECTOR3(std::min(a->x, b->x), std::min(a->y, b->y), std::min(a->z, b->z));
  return out;
}

D3DXVECTOR3* D3DXVec3Maximize(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b) {
  *out = D3DXVECTOR3(std::max(a->x, b->x), std::max(a->y, b->y), std::max(a->z, b->z));
  return out;
}

// Takes v as a point with w = 1 and keeps the resulting w, which the caller needs for clipping or
// for dividing later.
D3DXVECTOR4* D3DXVec3Transform(D3DXVECTOR4* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) {
  D3DXVECTOR4 r(m->_11 * v->x + m->_21 * v->y + m->_31 * v->z + m->_41,
                m->_12 * v->x + m->_22 * v->y + m->_32 * v->z + m->_42,
                m->_13 * v->x + m->_23 * v->y + m->_33 * v->z + m->_43,
                m->_14 * v->x + m->_24 * v->y + m->_34 * v->z + m->_44);
  *out = r;
  return out;
}

// The same sums as D3DXVec3Transform, followed by the division by w. ProjectWith and UnprojectWith
// both rely on this division to get through a perspective matrix, so w must not be zero for the
// given point.
D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) {
  float w = m->_14 * v->x + m->_24 * v->y + m->_34 * v->z + m->_44;
  D3DXVECTOR3 r((m->_11 * v->x + m->_21 * v->y + m->_31 * v->z + m->_41) / w,
                (m->_12 * v->x + m->_22 * v->y + m->_32 * v->z + m->_42) / w,
                (m->_13 * v->x + m->_23 * v->y + m->_33 * v->z + m->_43) / w);
  *out = r;
  return out;
}

// Rotates and scales a direction but ignores the fourth row. Under non-uniform scaling a surface
// normal needs the inverse transpose passed as m to stay perpendicular to its surface.
D3DXVECTOR3* D3DXVec3TransformNormal(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) {
  D3DXVECTOR3 r(m->_11 * v->x + m->_21 * v->y + m->_31 * v->z, m->_12 * v->x + m->_22 * v->y + m->_32 * v->z,
                m->_13 * v->x + m->_23 * v->y + m->_33 * v->z);
  *out = r;
  return out;
}

D3DXVECTOR3* D3DXVec3TransformCoordArray(D3DXVECTOR3* out, UINT out_stride, const D3DXVECTOR3* v, UINT v_stride,
                                         const D3DXMATRIX* m, UINT n) {
  // Strides are in bytes and may differ, so positions can be pulled out of interleaved vertices
  // into a tight array.
  for (UINT i = 0; i < n; ++i) D3DXVec3TransformCoord(At(out, out_stride, i), At(v, v_stride, i), m);
  return out;
}

D3DXVECTOR3* D3DXVec3TransformNormalArray(D3DXVECTOR3* out, UINT out_stride, const D3DXVECTOR3* v, UINT v_stride,
                                          const D3DXMATRIX* m, UINT n) {
  for (UINT i = 0; i < n; ++i) D3DXVec3TransformNormal(At(out, out_stride, i), At(v, v_stride, i), m);
  return out;
}

namespace {

// Builds world * view * projection, leaving out any factor that is null.
D3DXMATRIX Combined(const D3DXMATRIX* projection, const D3DXMATRIX* view, const D3DXMATRIX* world) {
  D3DXMATRIX m;
  // A default-constructed matrix is all zeros, so without this a null world would wipe out the
  // whole product.
  D3DXMatrixIdentity(&m);
  if (world) m = *world;
  // Output and left operand are the same matrix here, which works because D3DXMatrixMultiply fills
  // a temporary first.
  if (view) D3DXMatrixMultiply(&m, &m, view);
  if (projection) D3DXMatrixMultiply(&m, &m, projection);
  return m;
}

// Maps clip-space x and y from -1..1 onto the viewport rectangle and z from 0..1 onto MinZ..MaxZ.
// In an 800 wide viewport at X = 0, r.x = 0 lands on 400.
void ProjectWith(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DVIEWPORT9* vp, const D3DXMATRIX& m) {
  D3DXVECTOR3 r;
  D3DXVec3TransformCoord(&r, v, &m);
  out->x = vp->X + (1.0f + r.x) * vp->Width / 2.0f;
  // The sign differs from x because screen y grows downwards: r.y = 1 is the top edge, vp->Y.
  out->y = vp->Y + (1.0f - r.y) * vp->Height / 2.0f;
  out->z = vp->MinZ + r.z * (vp->MaxZ - vp->MinZ);
}

// Undoes ProjectWith step by step, then applies the inverse matrix. With X = 0 and Width 800, x =
// 400 gives 2 * 400 / 800 - 1 = 0. The viewport needs a non-zero width and height, and MaxZ
// different from MinZ.
void UnprojectWith(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DVIEWPORT9* vp, const D3DXMATRIX& inverse) {
  D3DXVECTOR3 r(2.0f * (v->x - vp->X) / vp->Width - 1.0f, 1.0f - 2.0f * (v->y - vp->Y) / vp->Height,
                (v->z - vp->MinZ) / (vp->MaxZ - vp->MinZ));
  D3DXVec3TransformCoord(out, &r, &inverse);
}

}  // namespace

D3DXVECTOR3* D3DXVec3Project(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DVIEWPORT9* viewport,
                             const D3DXMATRIX* projection, const D3DXMATRIX* view, const D3DXMATRIX* world) {
  ProjectWith(out, v, viewport, Combined(projection, view, world));
  return out;
}

D3DXVECTOR3* D3DXVec3Unproject(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DVIEWPORT9* viewport,
                               const D3DXMATRIX* projection, const D3DXMATRIX* view, const D3DXMATRIX* world) {
  D3DXMATRIX m = Combined(projection, view, world);
  // Inverting in place is fine because the adjugate is held separately. On a singular matrix the
  // function returns null and leaves out untouched.
  if (!D3DXMatrixInverse(&m, nullptr, &m)) return nullptr;
  UnprojectWith(out, v, viewport, m);
  return out;
}

D3DXVECTOR3* D3DXVec3ProjectArray(D3DXVECTOR3* out, UINT out_stride, const D3DXVECTOR3* v, UINT v_stride,
                                  const D3DVIEWPORT9* viewport, const D3DXMATRIX* projection,
                                  const D3DXMATRIX* view, const D3DXMATRIX* world, UINT n) {
  // The matrices are combined once, outside the loop, so each point costs a single transform.
  D3DXMATRIX m = Combined(projection, view, world);
  for (UINT i = 0; i < n; ++i) ProjectWith(At(out, out_stride, i), At(v, v_stride, i), viewport, m);
  return out;
}

D3DXVECTOR3* D3DXVec3UnprojectArray(D3DXVECTOR3* out, UINT out_stride, const D3DXVECTOR3* v, UINT v_stride,
                                    const D3DVIEWPORT9* viewport, const D3DXMATRIX* projection,
                                    const D3DXMATRIX* view, const D3DXMATRIX* world, UINT n) {
  D3DXMATRIX m = Combined(projection, view, world);
  // The inverse is checked before the loop, so on failure no element has been written.
  if (!D3DXMatrixInverse(&m, nullptr, &m)) return nullptr;
  for (UINT i = 0; i < n; ++i) UnprojectWith(At(out, out_stride, i), At(v, v_stride, i), viewport, m);
  return out;
}

D3DXVECTOR4* D3DXVec4Transform(D3DXVECTOR4* out, const D3DXVECTOR4* v, const D3DXMATRIX* m) {
  D3DXVECTOR4 r(m->_11 * v->x + m->_21 * v->y + m->_31 * v->z + m->_41 * v->w,
                m->_12 * v->x + m->_22 * v->y + m->_32 * v->z + m->_42 * v->w,
                m->_13 * v->x + m->_23 * v->y + m->_33 * v->z + m->_43 * v->w,
                m->_14 * v->x + m->_24 * v->y + m->_34 * v->z + m->_44 * v->w);
  *out = r;
  return out;
}

// w counts towards the length like the other components; this is not a perspective divide.
D3DXVECTOR4* D3DXVec4Normalize(D3DXVECTOR4* out, const D3DXVECTOR4* v) {
  float len = std::sqrt(D3DXVec4Dot(v, v));
  if (len == 0.0f) {
    *out = D3DXVECTOR4(0, 0, 0, 0);
  } else {
    *out = D3DXVECTOR4(v->x / len, v->y / len, v->z / len, v->w / len);
  }
  return out;
}

float D3DXVec4Dot(const D3DXVECTOR4* a, const D3DXVECTOR4* b) {
  return a->x * b->x + a->y * b->y + a->z * b->z + a->w * b->w;
}

// Matrices.

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out) {
  *out = D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
  return out;
}

// Exact comparison: a matrix that should be the identity but carries rounding error from earlier
// products reports false.
bool D3DXMatrixIsIdentity(const D3DXMATRIX* m) {
  D3DXMATRIX i;
  D3DXMatrixIdentity(&i);
  return *m == i;
}

// Element (i, j) is row i of a times column j of b. The temporary r allows out to be a or b, which
// Combined depends on.
D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b) {
  D3DXMATRIX r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      r.m[i][j] = a->m[i][0] * b->m[0][j] + a->m[i][1] * b->m[1][j] + a->m[i][2] * b->m[2][j] +
                  a->m[i][3] * b->m[3][j];
  *out = r;
  return out;
}

// Gives the transpose of a * b, not the product of the two transposes, which would reverse the
// order.
D3DXMATRIX* D3DXMatrixMultiplyTranspose(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b) {
  D3DXMATRIX r;
  D3DXMatrixMultiply(&r, a, b);
  return D3DXMatrixTranspose(out, &r);
}

D3DXMATRIX* D3DXMatrixTranspose(D3DXMATRIX* out, const D3DXMATRIX* m) {
  // Swapping through a temporary keeps an in-place transpose from reading elements it has already
  // overwritten.
  D3DXMATRIX r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) r.m[i][j] = m->m[j][i];
  *out = r;
  return out;
}

namespace {

// Cofactor expansion; `inv` receives the adjugate when non-null.
float Adjugate(const D3DXMATRIX& m, D3DXMATRIX* inv) {
  // Views the matrix as sixteen consecutive floats, so a[4 * row + column] is an element; a[12] is
  // _41.
  const float* a = &m.m[0][0];
  float r[16];
  // Entries 0, 4, 8 and 12 come first because they are the signed cofactors of the first row,
  // which is all the determinant needs. They sit in the first column since the adjugate is the
  // transposed cofactor matrix.
  r[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
         a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
  r[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
         a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
  r[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
         a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
  r[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
          a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
  // Expansion along the first row. For a scaling by 2, 3 and 4, r[0] = 3 * 4 * 1 = 12 and det = 2
  // * 12 = 24.
  float det = a[0] * r[0] + a[1] * r[4] + a[2] * r[8] + a[3] * r[12];
  // A caller wanting just the determinant stops here and skips the other twelve cofactors.
  if (!inv) return det;
  r[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
         a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
  r[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
         a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
  r[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
         a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
  r[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
          a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
  r[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
         a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
  r[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
         a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
  r[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
          a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
  r[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
          a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
  r[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
         a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
  r[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
         a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
  r[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
          a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
  r[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
          a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
  std::copy(r, r + 16, &inv->m[0][0]);
  return det;
}

}  // namespace

float D3DXMatrixDeterminant(const D3DXMATRIX* m) { return Adjugate(*m, nullptr); }

// Divides the adjugate by the determinant. For the scaling by 2, 3 and 4, _11 becomes 12 / 24 =
// 0.5.
D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* out, float* determinant, const D3DXMATRIX* m) {
  D3DXMATRIX adj;
  float det = Adjugate(*m, &adj);
  // Stored before the singularity test, so the caller gets the value even when null is returned.
  if (determinant) *determinant = det;
  // Just an exact zero counts as singular; a nearly singular matrix is still inverted and gives
  // very large elements. out is not written on this path.
  if (det == 0.0f) return nullptr;
  float inv = 1.0f / det;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) out->m[i][j] = adj.m[i][j] * inv;
  return out;
}

// The offset goes into the fourth row, where a row vector with w = 1 picks it up: translating (1,
// 2, 3) by x = 10 gives (11, 2, 3).
D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* out, float x, float y, float z) {
  D3DXMatrixIdentity(out);
  out->_41 = x, out->_42 = y, out->_43 = z;
  return out;
}

D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* out, float x, float y, float z) {
  D3DXMatrixIdentity(out);
  out->_11 = x, out->_22 = y, out->_33 = z;
  return out;
}

// Angles are in radians. A positive angle turns +y towards +z: at 90 degrees the second row is (0,
// 0, 1).
D3DXMATRIX* D3DXMatrixRotationX(D3DXMATRIX* out, float a) {
  float c = std::cos(a), s = std::sin(a);
  *out = D3DXMATRIX(1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1);
  return out;
}

// A positive angle turns +z towards +x, which is why the minus sign sits in the first row here and
// not in the third.
D3DXMATRIX* D3DXMatrixRotationY(D3DXMATRIX* out, float a) {
  float c = std::cos(a), s = std::sin(a);
  *out = D3DXMATRIX(c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1);
  return out;
}

// A positive angle turns +x towards +y.
D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* out, float a) {
  float c = std::cos(a), s = std::sin(a);
  *out = D3DXMATRIX(c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
  return out;
}

// Axis-angle rotation, with t = 1 - cos. The formula holds for a unit axis, hence the normalising;
// the axis may have any length but needs a direction.
D3DXMATRIX* D3DXMatrixRotationAxis(D3DXMATRIX* out, const D3DXVECTOR3* axis, float angle) {
  D3DXVECTOR3 v;
  D3DXVec3Normalize(&v, axis);
  float c = std::cos(angle), s = std::sin(angle), t = 1.0f - c;
  *out = D3DXMATRIX(t * v.x * v.x + c, t * v.x * v.y + s * v.z, t * v.x * v.z - s * v.y, 0,
                    t * v.x * v.y - s * v.z, t * v.y * v.y + c, t * v.y * v.z + s * v.x, 0,
                    t * v.x * v.z + s * v.y, t * v.y * v.z - s * v.x, t * v.z * v.z + c, 0, 0, 0, 0, 1);
  return out;
}

// The product RotationZ(roll) * RotationX(pitch) * RotationY(yaw) written out. The third row is
// where +z ends up, (cp * sy, -sp, cp * cy), so positive pitch tips it towards -y.
D3DXMATRIX* D3DXMatrixRotationYawPitchRoll(D3DXMATRIX* out, float yaw, float pitch, float roll) {
  // Roll about z, then pitch about x, then yaw about y.
  float sy = std::sin(yaw), cy = std::cos(yaw), sp = std::sin(pitch), cp = std::cos(pitch), sr = std::sin(roll),
        cr = std::cos(roll);
  *out = D3DXMATRIX(cr * cy + sr * sp * sy, sr * cp, sr * sp * cy - cr * sy, 0,  //
                    cr * sp * sy - sr * cy, cr * cp, sr * sy + cr * sp * cy, 0,  //
                    cp * sy, -sp, cp * cy, 0,                                    //
                    0, 0, 0, 1);
  return out;
}

// Expects a unit quaternion; nothing is normalised here. For (0, 0, 0.7071, 0.7071) the first row
// comes out as (0, 1, 0), the same as a 90 degree RotationZ.
D3DXMATRIX* D3DXMatrixRotationQuaternion(D3DXMATRIX* out, const D3DXQUATERNION* q) {
  float x = q->x, y = q->y, z = q->z, w = q->w;
  *out = D3DXMATRIX(1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y + z * w), 2.0f * (x * z - y * w), 0,
                    2.0f * (x * y - z * w), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z + x * w), 0,
                    2.0f * (x * z + y * w), 2.0f * (y * z - x * w), 1.0f - 2.0f * (x * x + y * y), 0, 0, 0, 0, 1);
  return out;
}

// Builds the camera axes and stores them as columns, which is the transpose and so the inverse of
// the camera's rotation. The fourth row moves the eye to the origin: with eye (0, 0, -5) looking
// at the origin and up +y, the origin maps to (0, 0, 5).
D3DXMATRIX* D3DXMatrixLookAtLH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at,
                               const D3DXVECTOR3* up) {
  D3DXVECTOR3 z = *at - *eye, x, y;
  D3DXVec3Normalize(&z, &z);
  // up must not be parallel to the view direction, or this cross product is zero and the view has
  // no sideways axis. It need not be exactly perpendicular.
  D3DXVec3Cross(&x, up, &z);
  D3DXVec3Normalize(&x, &x);
  // No normalising needed, as z and x are already unit length and perpendicular.
  D3DXVec3Cross(&y, &z, &x);
  *out = D3DXMATRIX(x.x, y.x, z.x, 0, x.y, y.y, z.y, 0, x.z, y.z, z.z, 0, -D3DXVec3Dot(&x, eye),
                    -D3DXVec3Dot(&y, eye), -D3DXVec3Dot(&z, eye), 1);
  return out;
}

// fov_y is the full vertical angle in radians and aspect is width over height. The 1 in _34 copies
// view z into w, so the later divide makes distant things smaller. With zn = 1 and zf = 101, _33 =
// 1.01 and _43 = -1.01, so z = 1 maps to depth 0 and z = 101 to 1.
D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* out, float fov_y, float aspect, float zn, float zf) {
  float ys = 1.0f / std::tan(fov_y / 2.0f), xs = ys / aspect;
  *out = D3DXMATRIX(xs, 0, 0, 0, 0, ys, 0, 0, 0, 0, zf / (zf - zn), 1, 0, 0, -zn * zf / (zf - zn), 0);
  return out;
}

// Here w and h are the size of the view volume at the near plane, which is why zn appears in the x
// and y scales.
D3DXMATRIX* D3DXMatrixPerspectiveLH(D3DXMATRIX* out, float w, float h, float zn, float zf) {
  *out = D3DXMATRIX(2 * zn / w, 0, 0, 0, 0, 2 * zn / h, 0, 0, 0, 0, zf / (zf - zn), 1, 0, 0, zn * zf / (zn - zf), 0);
  return out;
}

// No perspective: w stays 1 and depth is linear, (z - zn) / (zf - zn).
D3DXMATRIX* D3DXMatrixOrthoLH(D3DXMATRIX* out, float w, float h, float zn, float zf) {
  *out = D3DXMATRIX(2 / w, 0, 0, 0, 0, 2 / h, 0, 0, 0, 0, 1 / (zf - zn), 0, 0, 0, zn / (zn - zf), 1);
  return out;
}

// Maps l to -1, r to 1, b to -1 and t to 1. With l = 0, r = 800, b = 600 and t = 0, pixel (0, 0)
// lands on (-1, 1), the top left corner.
D3DXMATRIX* D3DXMatrixOrthoOffCenterLH(D3DXMATRIX* out, float l, float r, float b, float t, float zn, float zf) {
  *out = D3DXMATRIX(2 / (r - l), 0, 0, 0, 0, 2 / (t - b), 0, 0, 0, 0, 1 / (zf - zn), 0, (l + r) / (l - r),
                    (t + b) / (b - t), zn / (zn - zf), 1);
  return out;
}

D3DXMATRIX* D3DXMatrixAffineTransformation(D3DXMATRIX* out, float scaling, const D3DXVECTOR3* rotation_center,
                                           const D3DXQUATERNION* rotation, const D3DXVECTOR3* translation) {
  D3DXMATRIX m;
  D3DXMatrixScaling(&m, scaling, scaling, scaling);
  if (rotation) {
    D3DXMATRIX r;
    D3DXMatrixRotationQuaternion(&r, rotation);
    // A centre matters just when there is a rotation, since the two translations would otherwise
    // cancel.
    if (rotation_center) {
      D3DXMATRIX t;
      D3DXMatrixTranslation(&t, -rotation_center->x, -rotation_center->y, -rotation_center->z);
      // Moves the centre to the origin, rotates, and then moves back. With centre (1, 0, 0) and 90
      // degrees about z, (2, 0, 0) becomes (1, 0, 0), then (0, 1, 0), then (1, 1, 0).
      m = m * t * r;
      D3DXMatrixTranslation(&t, rotation_center->x, rotation_center->y, rotation_center->z);
      m = m * t;
    } else {
      m = m * r;
    }
  }
  if (translation) {
    // Adding to the fourth row equals multiplying by a translation on the right, because the last
    // column of m is still 0, 0, 0, 1.
    m._41 += translation->x;
    m._42 += translation->y;
    m._43 += translation->z;
  }
  *out = m;
  return out;
}

// Multiplies, in order: move to the scaling centre, undo the scaling rotation, scale, redo it,
// move back, rotate about the rotation centre, translate. Scaling by 2 about x = 10 takes 12 to 2,
// 4 and then 14.
D3DXMATRIX* D3DXMatrixTransformation(D3DXMATRIX* out, const D3DXVECTOR3* scaling_center,
                                     const D3DXQUATERNION* scaling_rotation, const D3DXVECTOR3* scaling,
                                     const D3DXVECTOR3* rotation_center, const D3DXQUATERNION* rotation,
                                     const D3DXVECTOR3* translation) {
  D3DXMATRIX m, t;
  D3DXMatrixIdentity(&m);
  D3DXVECTOR3 sc = scaling_center ? *scaling_center : D3DXVECTOR3(0, 0, 0);
  D3DXMATRIX srot, srot_inv;
  D3DXMatrixIdentity(&srot);
  if (scaling_rotation) D3DXMatrixRotationQuaternion(&srot, scaling_rotation);
  // The transpose serves as the inverse, which holds for a pure rotation and therefore needs
  // scaling_rotation to be a unit quaternion.
  D3DXMatrixTranspose(&srot_inv, &srot);
  D3DXMatrixTranslation(&t, -sc.x, -sc.y, -sc.z);
  m = t * srot_inv;
  D3DXMATRIX s;
  D3DXMatrixScaling(&s, scaling ? scaling->x : 1, scaling ? scaling->y : 1, scaling ? scaling->z : 1);
  // Scaling between srot_inv and srot stretches along rotated axes instead of the coordinate axes.
  m = m * s * srot;
  D3DXMatrixTranslation(&t, sc.x, sc.y, sc.z);
  m = m * t;
  D3DXVECTOR3 rc = rotation_center ? *rotation_center : D3DXVECTOR3(0, 0, 0);
  if (rotation) {
    D3DXMATRIX r;
    D3DXMatrixRotationQuaternion(&r, rotation);
    D3DXMatrixTranslation(&t, -rc.x, -rc.y, -rc.z);
    m = m * t * r;
    D3DXMatrixTranslation(&t, rc.x, rc.y, rc.z);
    m = m * t;
  }
  if (translation) {
    D3DXMatrixTranslation(&t, translation->x, translation->y, translation->z);
    m = m * t;
  }
  *out = m;
  return out;
}

D3DXMATRIX* D3DXMatrixTransformation2D(D3DXMATRIX* out, const D3DXVECTOR2* scaling_center, float scaling_rotation,
                                       const D3DXVECTOR2* scaling, const D3DXVECTOR2* rotation_center,
                                       float rotation, const D3DXVECTOR2* translation) {
  D3DXVECTOR3 sc, s, rc, t;
  if (scaling_center) sc = D3DXVECTOR3(scaling_center->x, scaling_center->y, 0);
  // z keeps a scale of 1, so the result stays invertible when x and y are non-zero.
  s = scaling ? D3DXVECTOR3(scaling->x, scaling->y, 1) : D3DXVECTOR3(1, 1, 1);
  if (rotation_center) rc = D3DXVECTOR3(rotation_center->x, rotation_center->y, 0);
  if (translation) t = D3DXVECTOR3(translation->x, translation->y, 0);
  // A rotation about z as a quaternion uses half the angle; an angle of 0 gives (0, 0, 0, 1),
  // which rotates nothing.
  D3DXQUATERNION sr(0, 0, std::sin(scaling_rotation / 2), std::cos(scaling_rotation / 2));
  D3DXQUATERNION r(0, 0, std::sin(rotation / 2), std::cos(rotation / 2));
  return D3DXMatrixTransformation(out, &sc, &sr, &s, &rc, &r, &t);
}

// Expects scaling, then rotation, then translation, with no shear. Each of the first three rows is
// then a unit rotation row times its scale, so row (0, 2, 0) means a scale of 2 along (0, 1, 0).
HRESULT D3DXMatrixDecompose(D3DXVECTOR3* scale, D3DXQUATERNION* rotation, D3DXVECTOR3* translation,
                            const D3DXMATRIX* m) {
  D3DXVECTOR3 rows[3] = {{m->_11, m->_12, m->_13}, {m->_21, m->_22, m->_23}, {m->_31, m->_32, m->_33}};
  scale->x = D3DXVec3Length(&rows[0]);
  scale->y = D3DXVec3Length(&rows[1]);
  scale->z = D3DXVec3Length(&rows[2]);
  translation->x = m->_41, translation->y = m->_42, translation->z = m->_43;
  // A zero row has no direction to recover. By now scale and translation have been stored, while
  // rotation is left as it was.
  if (scale->x == 0.0f || scale->y == 0.0f || scale->z == 0.0f) return MakeHResult(0x8876086Cu);
  D3DXMATRIX r(rows[0].x / scale->x, rows[0].y / scale->x, rows[0].z / scale->x, 0, rows[1].x / scale->y,
               rows[1].y / scale->y, rows[1].z / scale->y, 0, rows[2].x / scale->z, rows[2].y / scale->z,
               rows[2].z / scale->z, 0, 0, 0, 0, 1);
  D3DXQuaternionRotationMatrix(rotation, &r);
  return S_OK;
}

// Quaternions.

D3DXQUATERNION* D3DXQuaternionIdentity(D3DXQUATERNION* out) {
  *out = D3DXQUATERNION(0, 0, 0, 1);
  return out;
}
float D3DXQuaternionLength(const D3DXQUATERNION* q) { return std::sqrt(D3DXQuaternionDot(q, q)); }
float D3DXQuaternionDot(const D3DXQUATERNION* a, const D3DXQUATERNION* b) {
  return a->x * b->x + a->y * b->y + a->z * b->z + a->w * b->w;
}

// A zero quaternion stays zero; it does not become the identity.
D3DXQUATERNION* D3DXQuaternionNormalize(D3DXQUATERNION* out, const D3DXQUATERNION* q) {
  float len = D3DXQuaternionLength(q);
  if (len == 0.0f) {
    *out = D3DXQUATERNION(0, 0, 0, 0);
  } else {
    *out = D3DXQUATERNION(q->x / len, q->y / len, q->z / len, q->w / len);
  }
  return out;
}

D3DXQUATERNION* D3DXQuaternionConjugate(D3DXQUATERNION* out, const D3DXQUATERNION* q) {
  *out = D3DXQUATERNION(-q->x, -q->y, -q->z, q->w);
  return out;
}

// Conjugate over squared length, so it also suits non-unit input: (0, 0, 0, 2) has n = 4 and gives
// w = 0.5. For a unit quaternion the conjugate is the same and cheaper.
D3DXQUATERNION* D3DXQuaternionInverse(D3DXQUATERNION* out, const D3DXQUATERNION* q) {
  float n = D3DXQuaternionDot(q, q);
  if (n == 0.0f) return nullptr;
  *out = D3DXQUATERNION(-q->x / n, -q->y / n, -q->z / n, q->w / n);
  return out;
}

D3DXQUATERNION* D3DXQuaternionMultiply(D3DXQUATERNION* out, const D3DXQUATERNION* a, const D3DXQUATERNION* b) {
  // b ⊗ a, so that the rotation of a is applied first.
  D3DXQUATERNION r(b->w * a->x + b->x * a->w + b->y * a->z - b->z * a->y,
                   b->w * a->y - b->x * a->z + b->y * a->w + b->z * a->x,
                   b->w * a->z + b->x * a->y - b->y * a->x + b->z * a->w,
                   b->w * a->w - b->x * a->x - b->y * a->y - b->z * a->z);
  *out = r;
  return out;
}

// Half the angle goes into the quaternion because a rotation applies it twice: 180 degrees about x
// is (1, 0, 0, 0), give or take rounding in w.
D3DXQUATERNION* D3DXQuaternionRotationAxis(D3DXQUATERNION* out, const D3DXVECTOR3* axis, float angle) {
  D3DXVECTOR3 v;
  D3DXVec3Normalize(&v, axis);
  float s = std::sin(angle / 2.0f);
  *out = D3DXQUATERNION(v.x * s, v.y * s, v.z * s, std::cos(angle / 2.0f));
  return out;
}

// Reads only the upper 3x3 part, which must be a pure rotation; D3DXMatrixDecompose removes the
// scale before calling.
D3DXQUATERNION* D3DXQuaternionRotationMatrix(D3DXQUATERNION* out, const D3DXMATRIX* m) {
  float trace = m->_11 + m->_22 + m->_33 + 1.0f;
  // For a rotation, trace equals 4w², so s is 4w. The identity has trace 4, s = 4 and w = 1. Small
  // traces go to the other branch, because dividing by a tiny w would magnify rounding error.
  if (trace > 1.0f) {
    float s = 2.0f * std::sqrt(trace);
    *out = D3DXQUATERNION((m->_23 - m->_32) / s, (m->_31 - m->_13) / s, (m->_12 - m->_21) / s, 0.25f * s);
    return out;
  }
  // Picks the largest diagonal element, which belongs to the largest of x, y and z, so the divisor
  // s stays well away from zero. A half turn about x has diagonal 1, -1, -1, giving s = 4 and x =
  // 1.
  int max = 0;
  for (int i = 1; i < 3; ++i)
    if (m->m[i][i] > m->m[max][max]) max = i;
  float s;
  switch (max) {
    case 0:
      s = 2.0f * std::sqrt(1.0f + m->_11 - m->_22 - m->_33);
      *out = D3DXQUATERNION(0.25f * s, (m->_12 + m->_21) / s, (m->_13 + m->_31) / s, (m->_23 - m->_32) / s);
      break;
    case 1:
      s = 2.0f * std::sqrt(1.0f + m->_22 - m->_11 - m->_33);
      *out = D3DXQUATERNION((m->_12 + m->_21) / s, 0.25f * s, (m->_23 + m->_32) / s, (m->_31 - m->_13) / s);
      break;
    default:
      s = 2.0f * std::sqrt(1.0f + m->_33 - m->_11 - m->_22);
      *out = D3DXQUATERNION((m->_13 + m->_31) / s, (m->_23 + m->_32) / s, 0.25f * s, (m->_12 - m->_21) / s);
      break;
  }
  return out;
}

// Matches D3DXMatrixRotationYawPitchRoll: roll is applied first, then pitch, then yaw, with the
// three half-angle quaternions multiplied out.
D3DXQUATERNION* D3DXQuaternionRotationYawPitchRoll(D3DXQUATERNION* out, float yaw, float pitch, float roll) {
  float sy = std::sin(yaw / 2), cy = std::cos(yaw / 2), sp = std::sin(pitch / 2), cp = std::cos(pitch / 2),
        sr = std::sin(roll / 2), cr = std::cos(roll / 2);
  *out = D3DXQUATERNION(cy * sp * cr + sy * cp * sr, sy * cp * cr - cy * sp * sr, cy * cp * sr - sy * sp * cr,
                        cy * cp * cr + sy * sp * sr);
  return out;
}

D3DXQUATERNION* D3DXQuaternionSlerp(D3DXQUATERNION* out, const D3DXQUATERNION* a, const D3DXQUATERNION* b,
                                    float t) {
  float dot = D3DXQuaternionDot(a, b), sign = 1.0f;
  // q and -q are the same rotation. Flipping b when the dot product is negative makes the blend
  // take the shorter way round.
  if (dot < 0.0f) dot = -dot, sign = -1.0f;
  float wa = 1.0f - t, wb = t;
  // For nearly equal inputs sin(theta) approaches 0, so the plain linear weights are kept. This
  // also keeps acos away from a dot product that rounding has pushed above 1.
  if (1.0f - dot > 0.001f) {
    float theta = std::acos(dot), s = std::sin(theta);
    // At t = 0.5 with dot = 0, theta is 90 degrees and both weights are sin(45°), about 0.707,
    // which keeps the result at unit length.
    wa = std::sin(wa * theta) / s;
    wb = std::sin(wb * theta) / s;
  }
  wb *= sign;
  *out = D3DXQUATERNION(wa * a->x + wb * b->x, wa * a->y + wb * b->y, wa * a->z + wb * b->z, wa * a->w + wb * b->w);
  return out;
}

// Planes and colours.

D3DXPLANE* D3DXPlaneFromPointNormal(D3DXPLANE* out, const D3DXVECTOR3* p, const D3DXVECTOR3* n) {
  *out = D3DXPLANE(n->x, n->y, n->z, -D3DXVec3Dot(p, n));
  return out;
}

// The normal is (b - a) × (c - a), so the order of the points picks the front side: (0,0,0),
// (1,0,0), (0,1,0) give +z. Points on one line leave a zero normal and a plane of zeros.
D3DXPLANE* D3DXPlaneFromPoints(D3DXPLANE* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b, const D3DXVECTOR3* c) {
  D3DXVECTOR3 e1 = *b - *a, e2 = *c - *a, n;
  D3DXVec3Cross(&n, &e1, &e2);
  D3DXVec3Normalize(&n, &n);
  return D3DXPlaneFromPointNormal(out, a, &n);
}

// The length comes from a, b and c alone, but d is divided too, so the plane stays in the same
// place.
D3DXPLANE* D3DXPlaneNormalize(D3DXPLANE* out, const D3DXPLANE* p) {
  float len = std::sqrt(p->a * p->a + p->b * p->b + p->c * p->c);
  if (len == 0.0f) {
    *out = D3DXPLANE(0, 0, 0, 0);
  } else {
    *out = D3DXPLANE(p->a / len, p->b / len, p->c / len, p->d / len);
  }
  return out;
}

float D3DXPlaneDotCoord(const D3DXPLANE* p, const D3DXVECTOR3* v) { return p->a * v->x + p->b * v->y + p->c * v->z + p->d; }
float D3DXPlaneDotNormal(const D3DXPLANE* p, const D3DXVECTOR3* v) { return p->a * v->x + p->b * v->y + p->c * v->z; }

D3DXVECTOR3* D3DXPlaneIntersectLine(D3DXVECTOR3* out, const D3DXPLANE* p, const D3DXVECTOR3* a,
                                    const D3DXVECTOR3* b) {
  D3DXVECTOR3 d = *b - *a;
  float denom = D3DXPlaneDotNormal(p, &d);
  // The line runs parallel to the plane, or a equals b; out is left unwritten.
  if (denom == 0.0f) return nullptr;
  // t is not limited to 0..1, so the hit may lie beyond the segment. For plane (0, 0, 1, -5), a =
  // (0, 0, 0) and b = (0, 0, 1), t = 5 and the hit is (0, 0, 5).
  float t = -D3DXPlaneDotCoord(p, a) / denom;
  *out = *a + d * t;
  return out;
}

// Multiplies the four coefficients as a row vector and does no inverting itself. The result is not
// normalised.
D3DXPLANE* D3DXPlaneTransform(D3DXPLANE* out, const D3DXPLANE* p, const D3DXMATRIX* m) {
  D3DXVECTOR4 v(p->a, p->b, p->c, p->d), r;
  D3DXVec4Transform(&r, &v, m);
  *out = D3DXPLANE(r.x, r.y, r.z, r.w);
  return out;
}

// Alpha is blended like the other channels, and s is not clamped.
D3DXCOLOR* D3DXColorLerp(D3DXCOLOR* out, const D3DXCOLOR* a, const D3DXCOLOR* b, float s) {
  *out = D3DXCOLOR(a->r + s * (b->r - a->r), a->g + s * (b->g - a->g), a->b + s * (b->b - a->b),
                   a->a + s * (b->a - a->a));
  return out;
}

// Channel by channel, so white with alpha 1 leaves the other colour unchanged.
D3DXCOLOR* D3DXColorModulate(D3DXCOLOR* out, const D3DXCOLOR* a, const D3DXCOLOR* b) {
  *out = D3DXCOLOR(a->r * b->r, a->g * b->g, a->b * b->b, a->a * b->a);
  return out;
}
