// Turns a Mesh data object of an X file into a mesh (triangulated, vertices split where a
// position has several normals, faces sorted by material with an attribute table), its
// materials, its adjacency and, when it has skin weights, its skin.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "graphics/model/d3dx/hierarchy.h"

namespace d3dx {

struct LoadedMesh {
  std::shared_ptr<Mesh> mesh;
  std::vector<XMaterial> materials;
  std::vector<DWORD> adjacency;
  std::shared_ptr<SkinInfo> skin;
  // Children the loader does not interpret, for the caller's user-data reader.
  std::vector<const XData*> userChildren;
};

// S_FALSE (and no mesh) for a mesh without faces; a failure code and *error for bad data.
HRESULT BuildMeshFromX(const XData& object, DWORD options, LoadedMesh* out, std::string* error);

// The material a mesh without a material list gets.
XMaterial DefaultXMaterial();

}  // namespace d3dx
