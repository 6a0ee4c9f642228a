// A frame of a model's hierarchy: the loader's frame with the matrix it ends up at in the
// model (its transformation times its parent's combined matrix) and a share count.
#pragma once

#include "graphics/model/d3dx/hierarchy.h"

struct D3DFrame : d3dx::Frame {
  int shareCount = 1;
  d3dx::Matrix combined = d3dx::MatrixIdentity();

  // A deep copy of the frame, its containers and its whole subtree and sibling chain
  // (meshes, skins, materials and names copied; textures shared). Null when out of memory.
  static D3DFrame* Clone(const D3DFrame* source);
};

// Destroys a hierarchy made by the model loader or by D3DFrame::Clone.
void DestroyFrameTree(D3DFrame* root);
