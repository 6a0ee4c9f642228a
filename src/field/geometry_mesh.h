// Bounding boxes of meshes and of subsets, the vertex list of a subset, and its centre: the
// mesh routines that the field model runs when it prepares a container.
#pragma once

#include <vector>

#include "graphics/model/d3d_mesh.h"
#include "platform/gpu/d3dx_math.h"

// The box of the mesh's positions, transformed by the matrix when one is given.
HRESULT ComputeBoundingBoxInWorld(d3dx::Mesh* mesh, D3DXVECTOR3* minimum, D3DXVECTOR3* maximum,
                                  const D3DXMATRIX* matrix);
// The distinct vertex indices of the faces of every attribute range of the container that
// names the subset, ascending; empty when no range names it. Reads 16- and 32-bit indices.
HRESULT CollectSubsetVertices(std::vector<DWORD>* out, D3DMesh* container, DWORD subset);
// Minimum and maximum of the listed vertices' positions (FLT_MAX / -FLT_MAX for an empty
// list); D3DERR_INVALIDCALL when an index lies outside the mesh.
HRESULT GetSubsetBounds(const std::vector<DWORD>& vertices, D3DXVECTOR3* minimum, D3DXVECTOR3* maximum,
                        D3DMesh* container);
// The centre of GetSubsetBounds; (0, 0, 0) when it fails.
HRESULT GetSubsetCentre(D3DMesh* container, const std::vector<DWORD>& vertices, D3DXVECTOR3* centre);
