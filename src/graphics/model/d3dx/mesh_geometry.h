// The geometric mesh routines: the box of a run of positions, ray tests against a box, a
// triangle and the faces of one attribute, and vertex normals and tangent frames computed
// from the faces. Positions are the first three floats of each vertex.
#pragma once

#include "graphics/model/d3dx/mesh.h"
#include "graphics/model/d3dx/xmath.h"

namespace d3dx {

// Box of `count` positions `stride` bytes apart; D3DERR_INVALIDCALL for no positions.
HRESULT ComputeBoundingBox(const Vector3* first, DWORD count, DWORD stride, Vector3* minimum, Vector3* maximum);
// Whether the ray (origin, direction; any length) meets the box.
bool BoxBoundProbe(const Vector3& minimum, const Vector3& maximum, const Vector3& origin, const Vector3& direction);
// Whether the ray meets the triangle (both sides); u and v are the barycentric weights of p1
// and p2, distance is along the direction in units of its length.
bool IntersectTri(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& origin,
                  const Vector3& direction, float* u, float* v, float* distance);

struct IntersectInfo {
  DWORD face;
  float u, v, distance;
};
// The nearest face of the attribute's ranges that the ray meets (hit false when none).
HRESULT IntersectSubset(Mesh* mesh, DWORD attribute, const Vector3& origin, const Vector3& direction, bool* hit,
                        IntersectInfo* nearest);

// Vertex normals: the normalised sum of the face normals (clockwise front faces) of the faces
// that use the vertex. D3DERR_INVALIDCALL when the mesh has no normal element.
HRESULT ComputeNormals(Mesh* mesh);
// Tangents and binormals (usage index 0) from texture coordinate set `texStage`, per vertex
// the normalised sum over its faces; with `wrap` coordinates that jump by more than half
// wrap around (unless that folds the face flat, as a face spanning the whole texture would).
// D3DERR_INVALIDCALL when an element is missing.
HRESULT ComputeTangent(Mesh* mesh, DWORD texStage, bool wrap);

}  // namespace d3dx
