// Flexible vertex formats and vertex declarations: the elements an FVF code stands for,
// element and vertex sizes, and the FVF code of a declaration when there is one.
#pragma once

#include <vector>

#include "platform/gpu/d3d9_types.h"

namespace platform::gpu {

UINT DeclTypeSize(BYTE type);  // 0 for D3DDECLTYPE_UNUSED or unknown types
// The elements of stream 0 that an FVF code describes (no end marker); empty when invalid.
std::vector<D3DVERTEXELEMENT9> ElementsFromFvf(DWORD fvf);
UINT FvfVertexSize(DWORD fvf);
// Size of one vertex of `stream` (the furthest element end).
UINT DeclVertexSize(const std::vector<D3DVERTEXELEMENT9>& elements, WORD stream = 0);
// The FVF code of a declaration, or 0 when it has none.
DWORD FvfFromElements(const std::vector<D3DVERTEXELEMENT9>& elements);
// Number of vertices `count` primitives of `type` use; 0 for unknown types. (Inline: every
// draw call asks.)
inline UINT VertexCountOf(D3DPRIMITIVETYPE type, UINT count) {
  switch (type) {
    case D3DPT_POINTLIST: return count;
    case D3DPT_LINELIST: return count * 2;
    case D3DPT_LINESTRIP: return count ? count + 1 : 0;
    case D3DPT_TRIANGLELIST: return count * 3;
    case D3DPT_TRIANGLESTRIP: case D3DPT_TRIANGLEFAN: return count ? count + 2 : 0;
    default: return 0;
  }
}

}  // namespace platform::gpu
