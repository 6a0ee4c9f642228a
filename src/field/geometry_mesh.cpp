/*
 * Measures vertex positions of meshes through read-only buffer locks. For a subset,
 * CollectSubsetVertices first turns its faces into a sorted index list, which GetSubsetBounds
 * reduces to a box and GetSubsetCentre to a midpoint. The list can be kept and reused as long as
 * the mesh's vertices keep their numbering. Positions are read as the first three floats of each
 * vertex, and each successful lock is released before the function returns.
 */
#include "field/geometry_mesh.h"

#include <algorithm>
#include <cfloat>
#include <cstring>

#include "graphics/model/d3dx/mesh_geometry.h"
#include "platform/result_codes.h"

HRESULT ComputeBoundingBoxInWorld(d3dx::Mesh* mesh, D3DXVECTOR3* minimum, D3DXVECTOR3* maximum,
                                  const D3DXMATRIX* matrix) {
  if (!mesh || !minimum || !maximum) return D3DERR_INVALIDCALL;
  std::uint8_t* bytes = nullptr;
  HRESULT hr = mesh->LockVertexBuffer(d3dx::D3DLOCK_READONLY, reinterpret_cast<void**>(&bytes));
  if (FAILED(hr)) return hr;
  const DWORD count = mesh->GetNumVertices(), stride = mesh->GetNumBytesPerVertex();
  if (!matrix) {
    hr = d3dx::ComputeBoundingBox(reinterpret_cast<const D3DXVECTOR3*>(bytes), count, stride, minimum, maximum);
  } else {
    *minimum = D3DXVECTOR3(FLT_MAX, FLT_MAX, FLT_MAX);
    *maximum = D3DXVECTOR3(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    // Each vertex is transformed, not the corners of an untransformed box, so the result fits
    // tightly under rotation. A mesh without vertices leaves minimum at FLT_MAX and maximum at
    // -FLT_MAX.
    for (DWORD i = 0; i < count; ++i) {
      D3DXVECTOR3 p;
      std::memcpy(&p.x, bytes + std::size_t{i} * stride, sizeof(float) * 3);
      D3DXVec3TransformCoord(&p, &p, matrix);
      D3DXVec3Minimize(minimum, minimum, &p);
      D3DXVec3Maximize(maximum, maximum, &p);
    }
  }
  mesh->UnlockVertexBuffer();
  return hr;
}

HRESULT CollectSubsetVertices(std::vector<DWORD>* out, D3DMesh* container, DWORD subset) {
  if (!out) return D3DERR_INVALIDCALL;
  // Cleared before the other checks, so a failed call leaves an empty list and not the previous
  // subset's.
  out->clear();
  if (!container || !container->MeshData.pMesh) return D3DERR_INVALIDCALL;
  d3dx::Mesh& mesh = *container->MeshData.pMesh;
  // Works on a copy: filling in a missing table from the mesh does not alter the container. The
  // mesh is asked twice, first for the count and then for the entries.
  std::vector<d3dx::AttributeRange> table = container->attributeTable;
  if (table.empty()) {
    DWORD count = 0;
    mesh.GetAttributeTable(nullptr, &count);
    table.resize(count);
    mesh.GetAttributeTable(table.data(), &count);
  }
  void* indices = nullptr;
  const HRESULT hr = mesh.LockIndexBuffer(d3dx::D3DLOCK_READONLY, &indices);
  if (FAILED(hr)) return hr;
  const bool wide = (mesh.GetOptions() & d3dx::MESH_32BIT) != 0;
  const DWORD faces = mesh.GetNumFaces();
  for (const d3dx::AttributeRange& r : table) {
    // Several ranges may name the same subset, so the loop does not stop at the first match.
    // Skipping a start at or past the face count also keeps the unsigned subtraction below from
    // wrapping.
    if (r.AttribId != subset || r.FaceStart >= faces) continue;
    // A damaged table never reads past the last face.
    const DWORD end = r.FaceStart + std::min(r.FaceCount, faces - r.FaceStart);
    // Three indices per face: with 12 faces, a range starting at 10 with count 5 ends at 12 and
    // reads indices 30 to 35.
    for (std::size_t i = std::size_t{r.FaceStart} * 3; i < std::size_t{end} * 3; ++i)
      out->push_back(wide ? static_cast<const DWORD*>(indices)[i] : static_cast<const WORD*>(indices)[i]);
  }
  mesh.UnlockIndexBuffer();
  // Neighbouring faces share vertices. The sort must come first because unique only removes equal
  // neighbours.
  std::sort(out->begin(), out->end());
  out->erase(std::unique(out->begin(), out->end()), out->end());
  return S_OK;
}

HRESULT GetSubsetBounds(const std::vector<DWORD>& vertices, D3DXVECTOR3* minimum, D3DXVECTOR3* maximum,
                        D3DMesh* container) {
  if (!minimum || !maximum || !container || !container->MeshData.pMesh) return D3DERR_INVALIDCALL;
  *minimum = D3DXVECTOR3(FLT_MAX, FLT_MAX, FLT_MAX);
  *maximum = D3DXVECTOR3(-FLT_MAX, -FLT_MAX, -FLT_MAX);
  d3dx::Mesh& mesh = *container->MeshData.pMesh;
  std::uint8_t* bytes = nullptr;
  HRESULT hr = mesh.LockVertexBuffer(d3dx::D3DLOCK_READONLY, reinterpret_cast<void**>(&bytes));
  if (FAILED(hr)) return hr;
  const DWORD stride = mesh.GetNumBytesPerVertex();
  for (DWORD i : vertices) {
    // Leaves the loop instead of returning, so the buffer is still unlocked. The corners then hold
    // the box of the vertices before the bad index and must not be used.
    if (i >= mesh.GetNumVertices()) {
      hr = D3DERR_INVALIDCALL;
      break;
    }
    D3DXVECTOR3 p;
    std::memcpy(&p.x, bytes + std::size_t{i} * stride, sizeof(float) * 3);
    D3DXVec3Minimize(minimum, minimum, &p);
    D3DXVec3Maximize(maximum, maximum, &p);
  }
  mesh.UnlockVertexBuffer();
  return hr;
}

// An empty list succeeds and gives (0, 0, 0), so the result code alone does not tell it from a
// real centre. On failure the corners may never have been written; the test keeps them from being
// read.
HRESULT GetSubsetCentre(D3DMesh* container, const std::vector<DWORD>& vertices, D3DXVECTOR3* centre) {
  if (!centre) return D3DERR_INVALIDCALL;
  D3DXVECTOR3 lo, hi;
  const HRESULT hr = GetSubsetBounds(vertices, &lo, &hi, container);
  *centre = FAILED(hr) || vertices.empty() ? D3DXVECTOR3(0, 0, 0)
                                           : D3DXVECTOR3((lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2);
  return hr;
}
