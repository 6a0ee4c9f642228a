/*
 * Translates between FVF codes and vertex declarations and measures both. ElementsFromFvf is the
 * reference: it lays elements out in FVF order, FvfVertexSize measures its result, and
 * FvfFromElements guesses a code and accepts it only if expanding that code reproduces the
 * declaration. A change to the layout rules in one direction therefore has to be matched in the
 * other.
 */
#include "platform/gpu/vertex_format.h"

#include <algorithm>

namespace platform::gpu {

UINT DeclTypeSize(BYTE type) {
  switch (type) {
    case D3DDECLTYPE_FLOAT1: return 4;
    case D3DDECLTYPE_FLOAT2: return 8;
    case D3DDECLTYPE_FLOAT3: return 12;
    case D3DDECLTYPE_FLOAT4: return 16;
    case D3DDECLTYPE_D3DCOLOR: case D3DDECLTYPE_UBYTE4: case D3DDECLTYPE_SHORT2: case D3DDECLTYPE_UBYTE4N:
    case D3DDECLTYPE_SHORT2N: case D3DDECLTYPE_USHORT2N: case D3DDECLTYPE_UDEC3: case D3DDECLTYPE_DEC3N:
    case D3DDECLTYPE_FLOAT16_2:
      return 4;
    case D3DDECLTYPE_SHORT4: case D3DDECLTYPE_SHORT4N: case D3DDECLTYPE_USHORT4N: case D3DDECLTYPE_FLOAT16_4:
      return 8;
    default: return 0;
  }
}

std::vector<D3DVERTEXELEMENT9> ElementsFromFvf(DWORD fvf) {
  std::vector<D3DVERTEXELEMENT9> out;
  WORD offset = 0;
  // Each element starts where the previous one ended, so the order of the add calls is the memory
  // layout. Position, normal and one two-float texture set land at 0, 12 and 24.
  auto add = [&](BYTE type, BYTE usage, BYTE index) {
    out.push_back({0, offset, type, D3DDECLMETHOD_DEFAULT, usage, index});
    offset = static_cast<WORD>(offset + DeclTypeSize(type));
  };
  DWORD position = fvf & D3DFVF_POSITION_MASK;
  switch (position) {
    case 0: break;
    case D3DFVF_XYZ: add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0); break;
    case D3DFVF_XYZRHW: add(D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITIONT, 0); break;
    case D3DFVF_XYZW: add(D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITION, 0); break;
    case D3DFVF_XYZB1: case D3DFVF_XYZB2: case D3DFVF_XYZB3: case D3DFVF_XYZB4: case D3DFVF_XYZB5: {
      add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0);
      // The blended position codes are 6, 8, 10, 12 and 14 for one to five betas, hence the
      // subtraction and halving.
      int betas = static_cast<int>(position - 4) / 2;
      bool last_indices = (fvf & (D3DFVF_LASTBETA_UBYTE4 | D3DFVF_LASTBETA_D3DCOLOR)) != 0;
      // When the last beta holds the matrix indices, one weight fewer remains. XYZB4 with
      // LASTBETA_UBYTE4 gives a FLOAT3 of weights and then a UBYTE4; XYZB1 with it gives indices
      // alone.
      int weights = last_indices ? betas - 1 : betas;
      if (weights > 0) add(static_cast<BYTE>(D3DDECLTYPE_FLOAT1 + weights - 1), D3DDECLUSAGE_BLENDWEIGHT, 0);
      if (last_indices)
        add((fvf & D3DFVF_LASTBETA_UBYTE4) ? D3DDECLTYPE_UBYTE4 : D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_BLENDINDICES, 0);
      break;
    }
    default: return {};
  }
  if (fvf & D3DFVF_NORMAL) add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL, 0);
  if (fvf & D3DFVF_PSIZE) add(D3DDECLTYPE_FLOAT1, D3DDECLUSAGE_PSIZE, 0);
  if (fvf & D3DFVF_DIFFUSE) add(D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0);
  if (fvf & D3DFVF_SPECULAR) add(D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 1);
  int sets = static_cast<int>((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT);
  // The count field can hold up to 15, but a vertex has at most 8 texture sets.
  if (sets > 8) return {};
  for (int i = 0; i < sets; ++i) {
    // Each set has a 2-bit size code from bit 16 upwards. Code 0 means two floats, so a code that
    // leaves these bits clear gets ordinary 2D coordinates.
    static constexpr BYTE kTypes[4] = {D3DDECLTYPE_FLOAT2, D3DDECLTYPE_FLOAT3, D3DDECLTYPE_FLOAT4,
                                       D3DDECLTYPE_FLOAT1};
    add(kTypes[(fvf >> (16 + 2 * i)) & 3], D3DDECLUSAGE_TEXCOORD, static_cast<BYTE>(i));
  }
  return out;
}

// An invalid code expands to nothing and so has size 0.
UINT FvfVertexSize(DWORD fvf) { return DeclVertexSize(ElementsFromFvf(fvf)); }

UINT DeclVertexSize(const std::vector<D3DVERTEXELEMENT9>& elements, WORD stream) {
  UINT size = 0;
  for (const auto& e : elements)
    if (e.Stream == stream) size = std::max(size, static_cast<UINT>(e.Offset + DeclTypeSize(e.Type)));
  return size;
}

// The list must come without an end marker, since the expansion has none and the counts would
// differ.
DWORD FvfFromElements(const std::vector<D3DVERTEXELEMENT9>& elements) {
  // Try the codes the elements could stand for and compare their expansions.
  DWORD fvf = 0;
  // The highest texture index decides the count, so a skipped set makes the expansion longer than
  // the declaration and ends in 0.
  int sets = 0;
  for (const auto& e : elements) {
    switch (e.Usage) {
      case D3DDECLUSAGE_POSITION: fvf |= e.Type == D3DDECLTYPE_FLOAT4 ? D3DFVF_XYZW : D3DFVF_XYZ; break;
      case D3DDECLUSAGE_POSITIONT: fvf |= D3DFVF_XYZRHW; break;
      case D3DDECLUSAGE_NORMAL: fvf |= D3DFVF_NORMAL; break;
      case D3DDECLUSAGE_PSIZE: fvf |= D3DFVF_PSIZE; break;
      case D3DDECLUSAGE_COLOR: fvf |= e.UsageIndex == 0 ? D3DFVF_DIFFUSE : D3DFVF_SPECULAR; break;
      case D3DDECLUSAGE_TEXCOORD: {
        // The inverse of kTypes in ElementsFromFvf; the type check before its use keeps the index
        // within the four entries.
        static constexpr DWORD kSize[4] = {3, 0, 1, 2};  // FLOAT1..FLOAT4 → size code
        if (e.Type > D3DDECLTYPE_FLOAT4) return 0;
        fvf |= kSize[e.Type] << (16 + 2 * e.UsageIndex);
        sets = std::max(sets, e.UsageIndex + 1);
        break;
      }
      case D3DDECLUSAGE_BLENDWEIGHT: case D3DDECLUSAGE_BLENDINDICES: break;
      default: return 0;
    }
  }
  fvf |= static_cast<DWORD>(sets) << D3DFVF_TEXCOUNT_SHIFT;
  int weights = 0;
  bool indices = false;
  BYTE index_type = 0;
  for (const auto& e : elements) {
    // Blend data waits for this second pass because the position code it modifies may come from a
    // later element.
    if (e.Usage == D3DDECLUSAGE_BLENDWEIGHT) weights = e.Type + 1;
    if (e.Usage == D3DDECLUSAGE_BLENDINDICES) indices = true, index_type = e.Type;
  }
  int betas = weights + (indices ? 1 : 0);
  if (betas > 0) {
    if ((fvf & D3DFVF_POSITION_MASK) != D3DFVF_XYZ || betas > 5) return 0;
    // Three weights plus indices make 4 betas and the code 4 + 2 * 4 = 12, which is XYZB4. Only a
    // plain XYZ position can be blended, and five betas is the most a code expresses.
    fvf = (fvf & ~D3DFVF_POSITION_MASK) | static_cast<DWORD>(4 + 2 * betas);
    if (indices) fvf |= index_type == D3DDECLTYPE_UBYTE4 ? D3DFVF_LASTBETA_UBYTE4 : D3DFVF_LASTBETA_D3DCOLOR;
  }
  auto expanded = ElementsFromFvf(fvf);
  // The first pass ignores offsets, streams and order and is loose about types; this comparison
  // rejects whatever the guessed code does not describe exactly.
  if (expanded.size() != elements.size()) return 0;
  for (size_t i = 0; i < expanded.size(); ++i) {
    const auto &a = expanded[i], &b = elements[i];
    if (a.Stream != b.Stream || a.Offset != b.Offset || a.Type != b.Type || a.Usage != b.Usage ||
        a.UsageIndex != b.UsageIndex)
      return 0;
  }
  return fvf;
}

}  // namespace platform::gpu
