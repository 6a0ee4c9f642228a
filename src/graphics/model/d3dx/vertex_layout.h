// Vertex declarations as meshes keep them: arrays ending in the end marker. The element
// vocabulary and the format conversions are the device's; these helpers walk the arrays.
#pragma once

#include <vector>

#include "platform/gpu/d3d9_types.h"

namespace d3dx {

using VertexElement = D3DVERTEXELEMENT9;

// Room for a full declaration and its end marker.
constexpr unsigned kMaxDeclLength = MAXD3DDECLLENGTH + 1;

inline bool IsDeclEnd(const VertexElement& e) { return e.Stream == 0xFF && e.Type == D3DDECLTYPE_UNUSED; }

// The elements before the end marker (at most MAXD3DDECLLENGTH).
std::vector<VertexElement> ElementsOf(const VertexElement* decl);
// The declaration of a vertex format, end marker included; false for formats a mesh cannot hold.
bool DeclFromFvf(DWORD fvf, std::vector<VertexElement>* decl);
// The vertex format a declaration spells, or 0 when it is not one.
DWORD FvfFromDecl(const VertexElement* decl);
// Bytes of one vertex of stream 0.
UINT DeclVertexSize(const VertexElement* decl);
// The element with that usage and index, or null; its offset, or -1.
const VertexElement* FindElement(const VertexElement* decl, BYTE usage, BYTE usageIndex);
int FindElementOffset(const VertexElement* decl, BYTE usage, BYTE usageIndex);

}  // namespace d3dx
