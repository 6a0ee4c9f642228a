// Vertex layouts of meshes: flexible-vertex-format bits and vertex declarations, with the
// numeric values that stored data and the device use.
#pragma once

#include <vector>

#include "platform/win_types.h"

namespace d3dx {

struct VertexElement {
  WORD Stream;
  WORD Offset;
  BYTE Type;
  BYTE Method;
  BYTE Usage;
  BYTE UsageIndex;
};

constexpr DWORD FVF_XYZ = 0x002;
constexpr DWORD FVF_XYZRHW = 0x004;
constexpr DWORD FVF_XYZB1 = 0x006;
constexpr DWORD FVF_XYZB5 = 0x00E;
constexpr DWORD FVF_XYZW = 0x4002;
constexpr DWORD FVF_POSITION_MASK = 0x400E;
constexpr DWORD FVF_NORMAL = 0x010;
constexpr DWORD FVF_PSIZE = 0x020;
constexpr DWORD FVF_DIFFUSE = 0x040;
constexpr DWORD FVF_SPECULAR = 0x080;
constexpr DWORD FVF_TEXCOUNT_MASK = 0xF00;
constexpr DWORD FVF_TEXCOUNT_SHIFT = 8;
constexpr DWORD FVF_TEX1 = 0x100;
constexpr DWORD FVF_LASTBETA_UBYTE4 = 0x1000;
constexpr DWORD FVF_LASTBETA_D3DCOLOR = 0x8000;

constexpr BYTE DECLTYPE_FLOAT1 = 0;
constexpr BYTE DECLTYPE_FLOAT2 = 1;
constexpr BYTE DECLTYPE_FLOAT3 = 2;
constexpr BYTE DECLTYPE_FLOAT4 = 3;
constexpr BYTE DECLTYPE_D3DCOLOR = 4;
constexpr BYTE DECLTYPE_UBYTE4 = 5;
constexpr BYTE DECLTYPE_UNUSED = 17;
constexpr BYTE DECLMETHOD_DEFAULT = 0;
constexpr BYTE DECLUSAGE_POSITION = 0;
constexpr BYTE DECLUSAGE_BLENDWEIGHT = 1;
constexpr BYTE DECLUSAGE_BLENDINDICES = 2;
constexpr BYTE DECLUSAGE_NORMAL = 3;
constexpr BYTE DECLUSAGE_PSIZE = 4;
constexpr BYTE DECLUSAGE_TEXCOORD = 5;
constexpr BYTE DECLUSAGE_POSITIONT = 9;
constexpr BYTE DECLUSAGE_COLOR = 10;

constexpr VertexElement kDeclEnd{0xFF, 0, DECLTYPE_UNUSED, 0, 0, 0};
// Room for a full declaration and its end marker.
constexpr unsigned kMaxDeclLength = 65;

inline bool IsDeclEnd(const VertexElement& e) { return e.Stream == 0xFF && e.Type == DECLTYPE_UNUSED; }

// Bytes of one element type; 0 for an unknown type.
UINT DeclTypeSize(BYTE type);
// The declaration of a vertex format, end marker included; false for formats a mesh cannot hold.
bool DeclFromFvf(DWORD fvf, std::vector<VertexElement>* decl);
// The vertex format a declaration spells, or 0 when it is not one.
DWORD FvfFromDecl(const VertexElement* decl);
// Bytes of one vertex of stream 0.
UINT DeclVertexSize(const VertexElement* decl);
// The offset of the element with that usage and index, or -1.
int FindElementOffset(const VertexElement* decl, BYTE usage, BYTE usageIndex);
// The element with that usage and index, or null.
const VertexElement* FindElement(const VertexElement* decl, BYTE usage, BYTE usageIndex);

}  // namespace d3dx
