#include "graphics/model/d3dx/vertex_layout.h"

namespace d3dx {

namespace {

constexpr unsigned kMaxElements = 64;

void Add(std::vector<VertexElement>* decl, WORD* offset, BYTE type, BYTE usage, BYTE index) {
  decl->push_back({0, *offset, type, DECLMETHOD_DEFAULT, usage, index});
  *offset = static_cast<WORD>(*offset + DeclTypeSize(type));
}

BYTE TexCoordType(DWORD fvf, unsigned set) {
  switch ((fvf >> (16 + set * 2)) & 3) {
    case 1: return DECLTYPE_FLOAT3;
    case 2: return DECLTYPE_FLOAT4;
    case 3: return DECLTYPE_FLOAT1;
    default: return DECLTYPE_FLOAT2;
  }
}

}  // namespace

UINT DeclTypeSize(BYTE type) {
  static constexpr BYTE kSizes[] = {4, 8, 12, 16, 4, 4, 4, 8, 4, 4, 8, 4, 8, 4, 4, 4, 8};
  return type < sizeof kSizes ? kSizes[type] : 0;
}

bool DeclFromFvf(DWORD fvf, std::vector<VertexElement>* decl) {
  decl->clear();
  WORD offset = 0;
  const DWORD position = fvf & FVF_POSITION_MASK;
  if (position == FVF_XYZRHW) {
    Add(decl, &offset, DECLTYPE_FLOAT4, DECLUSAGE_POSITIONT, 0);
  } else if (position == FVF_XYZW) {
    Add(decl, &offset, DECLTYPE_FLOAT4, DECLUSAGE_POSITION, 0);
  } else if (position == FVF_XYZ) {
    Add(decl, &offset, DECLTYPE_FLOAT3, DECLUSAGE_POSITION, 0);
  } else if (position >= FVF_XYZB1 && position <= FVF_XYZB5) {
    Add(decl, &offset, DECLTYPE_FLOAT3, DECLUSAGE_POSITION, 0);
    int betas = static_cast<int>((position - FVF_XYZB1) / 2 + 1);
    const bool lastIndices = (fvf & (FVF_LASTBETA_UBYTE4 | FVF_LASTBETA_D3DCOLOR)) != 0;
    if (lastIndices) --betas;
    if (betas > 0) Add(decl, &offset, static_cast<BYTE>(DECLTYPE_FLOAT1 + betas - 1), DECLUSAGE_BLENDWEIGHT, 0);
    if (lastIndices)
      Add(decl, &offset, (fvf & FVF_LASTBETA_UBYTE4) ? DECLTYPE_UBYTE4 : DECLTYPE_D3DCOLOR, DECLUSAGE_BLENDINDICES,
          0);
  } else if (position != 0) {
    return false;
  }
  if (fvf & FVF_NORMAL) Add(decl, &offset, DECLTYPE_FLOAT3, DECLUSAGE_NORMAL, 0);
  if (fvf & FVF_PSIZE) Add(decl, &offset, DECLTYPE_FLOAT1, DECLUSAGE_PSIZE, 0);
  if (fvf & FVF_DIFFUSE) Add(decl, &offset, DECLTYPE_D3DCOLOR, DECLUSAGE_COLOR, 0);
  if (fvf & FVF_SPECULAR) Add(decl, &offset, DECLTYPE_D3DCOLOR, DECLUSAGE_COLOR, 1);
  const unsigned texCount = (fvf & FVF_TEXCOUNT_MASK) >> FVF_TEXCOUNT_SHIFT;
  if (texCount > 8) return false;
  for (unsigned i = 0; i < texCount; ++i) Add(decl, &offset, TexCoordType(fvf, i), DECLUSAGE_TEXCOORD, static_cast<BYTE>(i));
  decl->push_back(kDeclEnd);
  return true;
}

DWORD FvfFromDecl(const VertexElement* decl) {
  // Rebuild the format from the elements and accept it only when it spells the same layout.
  DWORD fvf = 0;
  unsigned texCount = 0;
  for (unsigned i = 0; i < kMaxElements && !IsDeclEnd(decl[i]); ++i) {
    const VertexElement& e = decl[i];
    switch (e.Usage) {
      case DECLUSAGE_POSITION: fvf |= e.Type == DECLTYPE_FLOAT4 ? FVF_XYZW : FVF_XYZ; break;
      case DECLUSAGE_POSITIONT: fvf |= FVF_XYZRHW; break;
      case DECLUSAGE_NORMAL: fvf |= FVF_NORMAL; break;
      case DECLUSAGE_PSIZE: fvf |= FVF_PSIZE; break;
      case DECLUSAGE_COLOR: fvf |= e.UsageIndex == 0 ? FVF_DIFFUSE : FVF_SPECULAR; break;
      case DECLUSAGE_TEXCOORD: {
        static constexpr DWORD kBits[] = {3, 0, 1, 2};
        if (e.Type > DECLTYPE_FLOAT4 || e.UsageIndex != texCount) return 0;
        fvf |= kBits[e.Type] << (16 + texCount * 2);
        ++texCount;
        break;
      }
      default: return 0;
    }
  }
  fvf |= texCount << FVF_TEXCOUNT_SHIFT;
  std::vector<VertexElement> spelled;
  if (!DeclFromFvf(fvf, &spelled)) return 0;
  for (std::size_t i = 0; i < spelled.size(); ++i) {
    const VertexElement& a = spelled[i];
    const VertexElement& b = decl[i];
    if (a.Stream != b.Stream || a.Offset != b.Offset || a.Type != b.Type || a.Usage != b.Usage ||
        a.UsageIndex != b.UsageIndex)
      return 0;
  }
  return fvf;
}

UINT DeclVertexSize(const VertexElement* decl) {
  UINT size = 0;
  for (unsigned i = 0; i < kMaxElements && !IsDeclEnd(decl[i]); ++i)
    if (decl[i].Stream == 0 && decl[i].Offset + DeclTypeSize(decl[i].Type) > size)
      size = decl[i].Offset + DeclTypeSize(decl[i].Type);
  return size;
}

const VertexElement* FindElement(const VertexElement* decl, BYTE usage, BYTE usageIndex) {
  for (unsigned i = 0; i < kMaxElements && !IsDeclEnd(decl[i]); ++i)
    if (decl[i].Usage == usage && decl[i].UsageIndex == usageIndex) return &decl[i];
  return nullptr;
}

int FindElementOffset(const VertexElement* decl, BYTE usage, BYTE usageIndex) {
  const VertexElement* e = FindElement(decl, usage, usageIndex);
  return e ? e->Offset : -1;
}

}  // namespace d3dx
