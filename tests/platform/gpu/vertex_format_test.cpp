/*
 * Checks how packed FVF codes expand into vertex elements, and how many vertices a primitive type
 * and count need. One loop takes each table row through the expansion, the size helpers and a
 * round trip by way of a declaration. The vertex counts are tested apart and share no state with
 * the table.
 */
#include <gtest/gtest.h>

#include "platform/gpu/d3dx_texture.h"
#include "platform/gpu/vertex_format.h"

namespace {

using platform::gpu::ElementsFromFvf;

TEST(VertexFormat, TheEngineFormatsExpandToTheirElements) {
  struct Case {
    DWORD fvf;
    // Bytes per vertex, the last offset plus that element's own size: for 0x144, 20 + 8 = 28.
    UINT size;
    // In vertex order; a usage listed twice is told apart by its position and offset.
    std::vector<std::pair<BYTE, WORD>> usage_offsets;
  } cases[] = {
      {0x144, 28, {{D3DDECLUSAGE_POSITIONT, 0}, {D3DDECLUSAGE_COLOR, 16}, {D3DDECLUSAGE_TEXCOORD, 20}}},
      {0x244, 36, {{D3DDECLUSAGE_POSITIONT, 0}, {D3DDECLUSAGE_COLOR, 16}, {D3DDECLUSAGE_TEXCOORD, 20},
                   {D3DDECLUSAGE_TEXCOORD, 28}}},
      {0x44, 20, {{D3DDECLUSAGE_POSITIONT, 0}, {D3DDECLUSAGE_COLOR, 16}}},
      {0x112, 32, {{D3DDECLUSAGE_POSITION, 0}, {D3DDECLUSAGE_NORMAL, 12}, {D3DDECLUSAGE_TEXCOORD, 24}}},
      {0x1C2, 28, {{D3DDECLUSAGE_POSITION, 0}, {D3DDECLUSAGE_COLOR, 12}, {D3DDECLUSAGE_COLOR, 16},
                   {D3DDECLUSAGE_TEXCOORD, 20}}},
      // Skinned: three blend weights and UBYTE4 indices.
      {D3DFVF_XYZB4 | D3DFVF_LASTBETA_UBYTE4 | D3DFVF_NORMAL, 40,
       {{D3DDECLUSAGE_POSITION, 0}, {D3DDECLUSAGE_BLENDWEIGHT, 12}, {D3DDECLUSAGE_BLENDINDICES, 24},
        {D3DDECLUSAGE_NORMAL, 28}}},
      // A three-component texture coordinate set.
      {D3DFVF_XYZ | D3DFVF_TEX1 | D3DFVF_TEXCOORDSIZE3(0), 24,
       {{D3DDECLUSAGE_POSITION, 0}, {D3DDECLUSAGE_TEXCOORD, 12}}},
  };
  for (const auto& c : cases) {
    auto e = ElementsFromFvf(c.fvf);
    // Stops here on a mismatch, because the loop below indexes the expected list by the actual
    // count.
    ASSERT_EQ(e.size(), c.usage_offsets.size()) << std::hex << c.fvf;
    for (size_t i = 0; i < e.size(); ++i) {
      EXPECT_EQ(e[i].Usage, c.usage_offsets[i].first) << std::hex << c.fvf << " element " << i;
      EXPECT_EQ(e[i].Offset, c.usage_offsets[i].second) << std::hex << c.fvf << " element " << i;
    }
    EXPECT_EQ(D3DXGetFVFVertexSize(c.fvf), c.size) << std::hex << c.fvf;
    // Declarations made from a code give the code back.
    D3DVERTEXELEMENT9 decl[MAXD3DDECLLENGTH];
    ASSERT_EQ(D3DXDeclaratorFromFVF(c.fvf, decl), D3D_OK);
    DWORD back = 0;
    EXPECT_EQ(D3DXFVFFromDeclarator(decl, &back), D3D_OK);
    EXPECT_EQ(back, c.fvf);
    EXPECT_EQ(D3DXGetDeclVertexSize(decl, 0), c.size);
  }
  EXPECT_TRUE(ElementsFromFvf(0x900).empty());  // nine texture sets
}

TEST(VertexFormat, PrimitiveVertexCounts) {
  using platform::gpu::VertexCountOf;
  EXPECT_EQ(VertexCountOf(D3DPT_TRIANGLESTRIP, 2), 4u);
  EXPECT_EQ(VertexCountOf(D3DPT_TRIANGLELIST, 2), 6u);
  EXPECT_EQ(VertexCountOf(D3DPT_TRIANGLEFAN, 3), 5u);
  EXPECT_EQ(VertexCountOf(D3DPT_LINESTRIP, 1), 2u);
  // Zero primitives need no vertices, though the strip rule of count + 2 would give 2.
  EXPECT_EQ(VertexCountOf(D3DPT_TRIANGLESTRIP, 0), 0u);
  // 99 is no primitive type, so the count comes back as 0.
  EXPECT_EQ(VertexCountOf(99, 2), 0u);
}

}  // namespace
