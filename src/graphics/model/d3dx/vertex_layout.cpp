/*
 * Bridges the end-marked arrays that meshes keep and the conversions in platform::gpu, which take
 * lists without the marker: ElementsOf strips it on the way in, and DeclFromFvf appends it on the
 * way out. The searches walk the array in place.
 */
#include "graphics/model/d3dx/vertex_layout.h"

#include "platform/gpu/vertex_format.h"

namespace d3dx {

std::vector<VertexElement> ElementsOf(const VertexElement* decl) {
  std::vector<VertexElement> elements;
  // The count bound ends the walk even when no marker turns up.
  for (unsigned i = 0; i < MAXD3DDECLLENGTH && !IsDeclEnd(decl[i]); ++i) elements.push_back(decl[i]);
  return elements;
}

bool DeclFromFvf(DWORD fvf, std::vector<VertexElement>* decl) {
  *decl = platform::gpu::ElementsFromFvf(fvf);
  if (decl->empty()) return false;
  decl->push_back(D3DDECL_END());
  return true;
}

DWORD FvfFromDecl(const VertexElement* decl) { return platform::gpu::FvfFromElements(ElementsOf(decl)); }

UINT DeclVertexSize(const VertexElement* decl) { return platform::gpu::DeclVertexSize(ElementsOf(decl)); }

const VertexElement* FindElement(const VertexElement* decl, BYTE usage, BYTE usageIndex) {
  for (unsigned i = 0; i < MAXD3DDECLLENGTH && !IsDeclEnd(decl[i]); ++i)
    if (decl[i].Usage == usage && decl[i].UsageIndex == usageIndex) return &decl[i];
  return nullptr;
}

int FindElementOffset(const VertexElement* decl, BYTE usage, BYTE usageIndex) {
  const VertexElement* e = FindElement(decl, usage, usageIndex);
  // 0 is a valid offset, so absence needs -1.
  return e ? e->Offset : -1;
}

}  // namespace d3dx
