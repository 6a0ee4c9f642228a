// Vector, matrix, quaternion, plane and colour maths with the conventions the graphics
// code is written for: left-handed coordinates, row vectors (v × M), depth 0..1, and the
// same formulas (and so the same float results) as the utility library it expects.
#pragma once

#include "platform/gpu/d3d9_types.h"

// Single precision, so angles built from it match the float arithmetic of the functions below.
constexpr float D3DX_PI = 3.141592654f;
// The factor in brackets is formed first, and being constexpr the whole conversion can be done at
// compile time for a constant angle. The functions below take radians.
constexpr float D3DXToRadian(float degree) { return degree * (D3DX_PI / 180.0f); }
constexpr float D3DXToDegree(float radian) { return radian * (180.0f / D3DX_PI); }

// A plain pair of floats, also used for 2D points and directions; the transform functions decide
// which of the two it is.
struct D3DXVECTOR2 {
  float x = 0, y = 0;
  D3DXVECTOR2() = default;
  D3DXVECTOR2(float x_, float y_) : x(x_), y(y_) {}
  D3DXVECTOR2 operator+(const D3DXVECTOR2& o) const { return {x + o.x, y + o.y}; }
  D3DXVECTOR2 operator-(const D3DXVECTOR2& o) const { return {x - o.x, y - o.y}; }
  D3DXVECTOR2 operator*(float s) const { return {x * s, y * s}; }
  // The comma expression updates the members from left to right and finally yields *this, so the
  // operator can be chained.
  D3DXVECTOR2& operator+=(const D3DXVECTOR2& o) { return x += o.x, y += o.y, *this; }
  D3DXVECTOR2& operator-=(const D3DXVECTOR2& o) { return x -= o.x, y -= o.y, *this; }
  // Exact comparison, so values reached by different calculations may differ in the last bit. The
  // same holds for the other vector and quaternion comparisons.
  bool operator==(const D3DXVECTOR2& o) const { return x == o.x && y == o.y; }
};

// Adds operators but no data to D3DVECTOR, so a D3DXVECTOR3 can be handed to code that takes the
// base type.
struct D3DXVECTOR3 : D3DVECTOR {
  // Sets nothing itself: the starting values are whatever D3DVECTOR gives its members.
  D3DXVECTOR3() = default;
  D3DXVECTOR3(float x_, float y_, float z_) { x = x_, y = y_, z = z_; }
  // Being implicit, this lets a D3DVECTOR result go straight into the arithmetic below.
  D3DXVECTOR3(const D3DVECTOR& v) : D3DVECTOR(v) {}  // NOLINT: implicit like its model
  D3DXVECTOR3 operator+(const D3DXVECTOR3& o) const { return {x + o.x, y + o.y, z + o.z}; }
  D3DXVECTOR3 operator-(const D3DXVECTOR3& o) const { return {x - o.x, y - o.y, z - o.z}; }
  D3DXVECTOR3 operator-() const { return {-x, -y, -z}; }
  D3DXVECTOR3 operator*(float s) const { return {x * s, y * s, z * s}; }
  // There is no test for s = 0; the components then become infinite or NaN, so callers check first
  // or use D3DXVec3Normalize.
  D3DXVECTOR3 operator/(float s) const { return {x / s, y / s, z / s}; }
  D3DXVECTOR3& operator+=(const D3DXVECTOR3& o) { return x += o.x, y += o.y, z += o.z, *this; }
  D3DXVECTOR3& operator-=(const D3DXVECTOR3& o) { return x -= o.x, y -= o.y, z -= o.z, *this; }
  D3DXVECTOR3& operator*=(float s) { return x *= s, y *= s, z *= s, *this; }
  bool operator==(const D3DXVECTOR3& o) const { return x == o.x && y == o.y && z == o.z; }
};
// Lets the scalar stand on the left; the member operator covers just v * s.
inline D3DXVECTOR3 operator*(float s, const D3DXVECTOR3& v) { return v * s; }

struct D3DXVECTOR4 {
  // w starts at 0, not 1, so a default-constructed value behaves as a direction under
  // D3DXVec4Transform until w is set.
  float x = 0, y = 0, z = 0, w = 0;
  D3DXVECTOR4() = default;
  D3DXVECTOR4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  bool operator==(const D3DXVECTOR4& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
};

// Stored by rows: m[row][column] and the _11 to _44 names reach the same elements, and translation
// lives in _41, _42 and _43. Data beyond the base D3DMATRIX is not added.
struct D3DXMATRIX : D3DMATRIX {
  // Starts as all zeros, not as the identity; call D3DXMatrixIdentity before using a fresh matrix
  // as a neutral factor.
  D3DXMATRIX() : D3DMATRIX{} {}
  D3DXMATRIX(const D3DMATRIX& m) : D3DMATRIX(m) {}  // NOLINT: implicit like its model
  D3DXMATRIX(float m11, float m12, float m13, float m14, float m21, float m22, float m23, float m24, float m31,
             float m32, float m33, float m34, float m41, float m42, float m43, float m44);
  // Indices start at 0 and are not range checked: (3, 0) is the element named _41.
  float& operator()(int row, int column) { return m[row][column]; }
  float operator()(int row, int column) const { return m[row][column]; }
  D3DXMATRIX operator*(const D3DXMATRIX& o) const;
  // Appends o after the transformations already in this matrix. m *= m also works, since the
  // product is finished before it is assigned.
  D3DXMATRIX& operator*=(const D3DXMATRIX& o) { return *this = *this * o; }
  bool operator==(const D3DXMATRIX& o) const;
};

// x, y and z hold the axis times the sine of half the angle, and w the cosine. The rotation
// functions expect unit length.
struct D3DXQUATERNION {
  float x = 0, y = 0, z = 0, w = 0;
  // All zeros, which is not a rotation; D3DXQuaternionIdentity sets w to 1.
  D3DXQUATERNION() = default;
  D3DXQUATERNION(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  bool operator==(const D3DXQUATERNION& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
};

// The points where a*x + b*y + c*z + d = 0, with (a, b, c) as the normal. Distances measured from
// it are true distances when that normal has unit length.
struct D3DXPLANE {
  float a = 0, b = 0, c = 0, d = 0;
  D3DXPLANE() = default;
  D3DXPLANE(float a_, float b_, float c_, float d_) : a(a_), b(b_), c(c_), d(d_) {}
};

// Float channels with no limit on their range, so intermediate results may exceed 1. Members run
// r, g, b, a, whereas the packed D3DCOLOR has alpha in its top byte.
struct D3DXCOLOR {
  float r = 0, g = 0, b = 0, a = 0;
  D3DXCOLOR() = default;
  D3DXCOLOR(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}
  // Explicit, so that an ordinary integer is not silently taken for a packed colour.
  explicit D3DXCOLOR(D3DCOLOR argb);
  D3DXCOLOR(const D3DCOLORVALUE& c) : r(c.r), g(c.g), b(c.b), a(c.a) {}  // NOLINT
  // Clamps each channel to 0..1 and rounds to 8 bits, so values outside that range are lost in the
  // implicit conversion.
  operator D3DCOLOR() const;                                            // NOLINT
  // Hands over the floats as they are, without clamping.
  operator D3DCOLORVALUE() const { return {r, g, b, a}; }              // NOLINT
};

// Vectors.
float D3DXVec2Length(const D3DXVECTOR2* v);
float D3DXVec2Dot(const D3DXVECTOR2* a, const D3DXVECTOR2* b);
// The sign tells on which side of a the vector b lies; it is 0 when they are parallel or one of
// them is zero.
float D3DXVec2CCW(const D3DXVECTOR2* a, const D3DXVECTOR2* b);
D3DXVECTOR2* D3DXVec2Normalize(D3DXVECTOR2* out, const D3DXVECTOR2* v);
// Three treatments of a 2D input follow: this one keeps w, TransformCoord divides by w, and
// TransformNormal leaves out translation.
D3DXVECTOR4* D3DXVec2Transform(D3DXVECTOR4* out, const D3DXVECTOR2* v, const D3DXMATRIX* m);
D3DXVECTOR2* D3DXVec2TransformCoord(D3DXVECTOR2* out, const D3DXVECTOR2* v, const D3DXMATRIX* m);
D3DXVECTOR2* D3DXVec2TransformNormal(D3DXVECTOR2* out, const D3DXVECTOR2* v, const D3DXMATRIX* m);
// Strides are byte distances between consecutive elements, so out and v may sit inside larger
// vertex structures. n counts elements.
D3DXVECTOR2* D3DXVec2TransformNormalArray(D3DXVECTOR2* out, UINT out_stride, const D3DXVECTOR2* v, UINT v_stride,
                                          const D3DXMATRIX* m, UINT n);

float D3DXVec3Length(const D3DXVECTOR3* v);
// Saves the square root; enough for comparing distances, provided the other side is squared too.
float D3DXVec3LengthSq(const D3DXVECTOR3* v);
float D3DXVec3Dot(const D3DXVECTOR3* a, const D3DXVECTOR3* b);
// Swapping a and b reverses the result. out may be the same object as either input.
D3DXVECTOR3* D3DXVec3Cross(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b);
D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* out, const D3DXVECTOR3* v);
D3DXVECTOR3* D3DXVec3Lerp(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b, float s);
D3DXVECTOR3* D3DXVec3Minimize(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b);
D3DXVECTOR3* D3DXVec3Maximize(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b);
D3DXVECTOR4* D3DXVec3Transform(D3DXVECTOR4* out, const D3DXVECTOR3* v, const D3DXMATRIX* m);
D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m);
D3DXVECTOR3* D3DXVec3TransformNormal(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m);
// out may equal v when the strides match, as each point is read in full before it is written.
D3DXVECTOR3* D3DXVec3TransformCoordArray(D3DXVECTOR3* out, UINT out_stride, const D3DXVECTOR3* v, UINT v_stride,
                                         const D3DXMATRIX* m, UINT n);
D3DXVECTOR3* D3DXVec3TransformNormalArray(D3DXVECTOR3* out, UINT out_stride, const D3DXVECTOR3* v, UINT v_stride,
                                          const D3DXMATRIX* m, UINT n);
// Null matrices count as identity.
D3DXVECTOR3* D3DXVec3Project(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DVIEWPORT9* viewport,
                             const D3DXMATRIX* projection, const D3DXMATRIX* view, const D3DXMATRIX* world);
// Takes viewport coordinates, with z between MinZ and MaxZ, back through the inverse of world *
// view * projection. Returns null when that product cannot be inverted. Unprojecting one pixel at
// both depth ends gives a picking ray.
D3DXVECTOR3* D3DXVec3Unproject(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DVIEWPORT9* viewport,
                               const D3DXMATRIX* projection, const D3DXMATRIX* view, const D3DXMATRIX* world);
D3DXVECTOR3* D3DXVec3ProjectArray(D3DXVECTOR3* out, UINT out_stride, const D3DXVECTOR3* v, UINT v_stride,
                                  const D3DVIEWPORT9* viewport, const D3DXMATRIX* projection,
                                  const D3DXMATRIX* view, const D3DXMATRIX* world, UINT n);
// One inverse serves all n points. On null no output element has been changed.
D3DXVECTOR3* D3DXVec3UnprojectArray(D3DXVECTOR3* out, UINT out_stride, const D3DXVECTOR3* v, UINT v_stride,
                                    const D3DVIEWPORT9* viewport, const D3DXMATRIX* projection,
                                    const D3DXMATRIX* view, const D3DXMATRIX* world, UINT n);
D3DXVECTOR4* D3DXVec4Transform(D3DXVECTOR4* out, const D3DXVECTOR4* v, const D3DXMATRIX* m);
D3DXVECTOR4* D3DXVec4Normalize(D3DXVECTOR4* out, const D3DXVECTOR4* v);
float D3DXVec4Dot(const D3DXVECTOR4* a, const D3DXVECTOR4* b);

// Matrices.
D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out);
// Uses exact equality, so it suits skipping work for untouched matrices more than testing computed
// ones.
bool D3DXMatrixIsIdentity(const D3DXMATRIX* m);
// Applies a first, then b. out may be a or b.
D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b);
D3DXMATRIX* D3DXMatrixMultiplyTranspose(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b);
D3DXMATRIX* D3DXMatrixTranspose(D3DXMATRIX* out, const D3DXMATRIX* m);
// Zero means there is no inverse; a negative value means the matrix mirrors.
float D3DXMatrixDeterminant(const D3DXMATRIX* m);
// Null when the matrix cannot be inverted.
D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* out, float* determinant, const D3DXMATRIX* m);
// The builders from here on overwrite out completely; to add to an existing transform, multiply
// the result.
D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* out, float x, float y, float z);
D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* out, float x, float y, float z);
D3DXMATRIX* D3DXMatrixRotationX(D3DXMATRIX* out, float angle);
D3DXMATRIX* D3DXMatrixRotationY(D3DXMATRIX* out, float angle);
D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* out, float angle);
D3DXMATRIX* D3DXMatrixRotationAxis(D3DXMATRIX* out, const D3DXVECTOR3* axis, float angle);
// The parameter order is not the order of application, which is roll, pitch, yaw.
D3DXMATRIX* D3DXMatrixRotationYawPitchRoll(D3DXMATRIX* out, float yaw, float pitch, float roll);
D3DXMATRIX* D3DXMatrixRotationQuaternion(D3DXMATRIX* out, const D3DXQUATERNION* q);
// at must differ from eye, and up must not point along the line between them.
D3DXMATRIX* D3DXMatrixLookAtLH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at, const D3DXVECTOR3* up);
// zn must be above 0 and differ from zf; depth runs from 0 at zn to 1 at zf.
D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* out, float fov_y, float aspect, float zn, float zf);
D3DXMATRIX* D3DXMatrixPerspectiveLH(D3DXMATRIX* out, float width, float height, float zn, float zf);
D3DXMATRIX* D3DXMatrixOrthoLH(D3DXMATRIX* out, float width, float height, float zn, float zf);
// Passing a bottom larger than top flips y, which suits pixel coordinates that grow downwards.
D3DXMATRIX* D3DXMatrixOrthoOffCenterLH(D3DXMATRIX* out, float left, float right, float bottom, float top, float zn,
                                       float zf);
// Scaling, then rotation about the centre, then translation; null arguments are skipped.
D3DXMATRIX* D3DXMatrixAffineTransformation(D3DXMATRIX* out, float scaling, const D3DXVECTOR3* rotation_center,
                                           const D3DXQUATERNION* rotation, const D3DXVECTOR3* translation);
// Unlike the affine version, scaling may differ per axis, have its own centre and act along axes
// turned by scaling_rotation. Each pointer argument may be null, and then has no effect.
D3DXMATRIX* D3DXMatrixTransformation(D3DXMATRIX* out, const D3DXVECTOR3* scaling_center,
                                     const D3DXQUATERNION* scaling_rotation, const D3DXVECTOR3* scaling,
                                     const D3DXVECTOR3* rotation_center, const D3DXQUATERNION* rotation,
                                     const D3DXVECTOR3* translation);
// Angles are in radians about z. The points are lifted to z = 0 and passed to
// D3DXMatrixTransformation.
D3DXMATRIX* D3DXMatrixTransformation2D(D3DXMATRIX* out, const D3DXVECTOR2* scaling_center, float scaling_rotation,
                                       const D3DXVECTOR2* scaling, const D3DXVECTOR2* rotation_center,
                                       float rotation, const D3DXVECTOR2* translation);
// Check the result before using rotation: it is not set when one of the scales is zero. Scales are
// row lengths and so never negative.
HRESULT D3DXMatrixDecompose(D3DXVECTOR3* scale, D3DXQUATERNION* rotation, D3DXVECTOR3* translation,
                            const D3DXMATRIX* m);

// Quaternions (multiplication order as the matrices: a then b).
D3DXQUATERNION* D3DXQuaternionIdentity(D3DXQUATERNION* out);
float D3DXQuaternionLength(const D3DXQUATERNION* q);
float D3DXQuaternionDot(const D3DXQUATERNION* a, const D3DXQUATERNION* b);
D3DXQUATERNION* D3DXQuaternionNormalize(D3DXQUATERNION* out, const D3DXQUATERNION* q);
D3DXQUATERNION* D3DXQuaternionConjugate(D3DXQUATERNION* out, const D3DXQUATERNION* q);
// Returns null for a zero quaternion, leaving out unchanged.
D3DXQUATERNION* D3DXQuaternionInverse(D3DXQUATERNION* out, const D3DXQUATERNION* q);
D3DXQUATERNION* D3DXQuaternionMultiply(D3DXQUATERNION* out, const D3DXQUATERNION* a, const D3DXQUATERNION* b);
D3DXQUATERNION* D3DXQuaternionRotationAxis(D3DXQUATERNION* out, const D3DXVECTOR3* axis, float angle);
// The matrix must hold a rotation without scaling; its fourth row and column are ignored.
D3DXQUATERNION* D3DXQuaternionRotationMatrix(D3DXQUATERNION* out, const D3DXMATRIX* m);
D3DXQUATERNION* D3DXQuaternionRotationYawPitchRoll(D3DXQUATERNION* out, float yaw, float pitch, float roll);
// t = 0 gives a and t = 1 gives b, possibly negated, which is the same rotation. Both inputs
// should be unit length.
D3DXQUATERNION* D3DXQuaternionSlerp(D3DXQUATERNION* out, const D3DXQUATERNION* a, const D3DXQUATERNION* b, float t);

// Planes and colours.
D3DXPLANE* D3DXPlaneFromPointNormal(D3DXPLANE* out, const D3DXVECTOR3* point, const D3DXVECTOR3* normal);
D3DXPLANE* D3DXPlaneFromPoints(D3DXPLANE* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b, const D3DXVECTOR3* c);
D3DXPLANE* D3DXPlaneNormalize(D3DXPLANE* out, const D3DXPLANE* p);
// Positive on the side the normal points to, negative behind, 0 on the plane.
float D3DXPlaneDotCoord(const D3DXPLANE* p, const D3DXVECTOR3* v);
// Leaves out d, so it measures a direction against the normal: 0 means parallel to the plane.
float D3DXPlaneDotNormal(const D3DXPLANE* p, const D3DXVECTOR3* v);
// a and b define an endless line, not a segment; null means it never crosses the plane at a single
// point.
D3DXVECTOR3* D3DXPlaneIntersectLine(D3DXVECTOR3* out, const D3DXPLANE* p, const D3DXVECTOR3* a, const D3DXVECTOR3* b);
// The plane under the inverse-transpose `m` (callers pass it, as with the model).
D3DXPLANE* D3DXPlaneTransform(D3DXPLANE* out, const D3DXPLANE* p, const D3DXMATRIX* m);
D3DXCOLOR* D3DXColorLerp(D3DXCOLOR* out, const D3DXCOLOR* a, const D3DXCOLOR* b, float s);
D3DXCOLOR* D3DXColorModulate(D3DXCOLOR* out, const D3DXCOLOR* a, const D3DXCOLOR* b);
