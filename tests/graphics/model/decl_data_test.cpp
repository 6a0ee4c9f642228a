// Per-vertex data from the standard DeclData child of a mesh: elements the other children do
// not give join the vertex layout; skinned and coloured meshes keep working with that layout.
#include <cstring>

#include "graphics/model/d3dx/mesh_from_x.h"
#include "graphics/model/d3dx/x_document.h"
#include "graphics/model/model_fixture.h"
#include "platform/result_codes.h"

namespace {

// Four positions on two faces; position 2 carries a different normal on each face, so the
// mesh gets a fifth vertex copied from it. DeclData gives a tangent (new) and a normal (the
// layout has one from MeshNormals already) for each of the four file positions.
std::string QuadFile(const std::string& declData) {
  return "xof 0303txt 0032\n"
         "Mesh Quad { 4; 0;0;0;, 1;0;0;, 1;1;0;, 0;1;0;; 2; 3;0,1,2;, 3;0,2,3;;\n"
         " MeshNormals { 2; 0;0;1;, 0;1;0;; 2; 3;0,0,0;, 3;0,1,0;; }\n" +
         declData + "}\n";
}

const std::string kTangents =
    " DeclData { 2; 2;0;6;0;, 2;0;3;0;; 24;\n"
    "  1065353216,0,0, 0,0,0,  0,1065353216,0, 0,0,0,  0,0,1065353216, 0,0,0,  1073741824,0,0, 0,0,0; }\n";

HRESULT Build(const std::string& text, d3dx::LoadedMesh* out, std::string* error, d3dx::XDocument* doc) {
  HRESULT hr = d3dx::ParseXFile(text.data(), text.size(), d3dx::StandardXTemplates(), doc, error);
  if (FAILED(hr)) return hr;
  return d3dx::BuildMeshFromX(*doc->topLevel[0], d3dx::MESH_MANAGED, out, error);
}

}  // namespace

TEST(DeclData, NewElementsJoinTheLayoutWithEachVertexsValues) {
  d3dx::XDocument doc;
  d3dx::LoadedMesh m;
  std::string error;
  ASSERT_EQ(Build(QuadFile(kTangents), &m, &error, &doc), S_OK) << error;
  const d3dx::Mesh& mesh = *m.mesh;
  ASSERT_EQ(mesh.GetNumVertices(), 5u);
  const int normalAt = d3dx::FindElementOffset(mesh.Declaration(), D3DDECLUSAGE_NORMAL, 0);
  const int tangentAt = d3dx::FindElementOffset(mesh.Declaration(), D3DDECLUSAGE_TANGENT, 0);
  ASSERT_EQ(normalAt, 12);
  ASSERT_EQ(tangentAt, 24);
  EXPECT_EQ(mesh.GetNumBytesPerVertex(), 36u);
  EXPECT_EQ(mesh.GetFVF(), 0u);  // no vertex format spells a tangent
  auto vec = [&](DWORD vertex, int at) {
    float v[3];
    std::memcpy(v, mesh.VertexBytes() + vertex * mesh.GetNumBytesPerVertex() + at, sizeof v);
    return std::vector<float>(v, v + 3);
  };
  EXPECT_EQ(vec(0, tangentAt), (std::vector<float>{1, 0, 0}));
  EXPECT_EQ(vec(3, tangentAt), (std::vector<float>{2, 0, 0}));
  // The copy of position 2 has its own normal and position 2's tangent.
  EXPECT_EQ(vec(4, tangentAt), (std::vector<float>{0, 0, 1}));
  EXPECT_EQ(vec(4, normalAt), (std::vector<float>{0, 1, 0}));
  EXPECT_EQ(vec(2, normalAt), (std::vector<float>{0, 0, 1}));  // MeshNormals', not DeclData's zeros
}

// A colour that only DeclData brings (no MeshVertexColors) comes from DeclData's values.
TEST(DeclData, AColourOnlyInDeclDataIsTakenFromIt) {
  d3dx::XDocument doc;
  d3dx::LoadedMesh m;
  std::string error;
  const std::string colours =
      " DeclData { 2; 2;0;6;0;, 4;0;10;0;; 16;\n"
      "  1065353216,0,0,4294967295, 0,1065353216,0,255, 0,0,1065353216,65280, 1073741824,0,0,16711680; }\n";
  ASSERT_EQ(Build(QuadFile(colours), &m, &error, &doc), S_OK) << error;
  const d3dx::Mesh& mesh = *m.mesh;
  const int colorAt = d3dx::FindElementOffset(mesh.Declaration(), D3DDECLUSAGE_COLOR, 0);
  ASSERT_GE(colorAt, 0);
  std::uint32_t colour = 0;
  std::memcpy(&colour, mesh.VertexBytes() + 1 * mesh.GetNumBytesPerVertex() + colorAt, 4);
  EXPECT_EQ(colour, 255u);
}

TEST(DeclData, DataThatDoesNotFitTheVerticesIsRefused) {
  const struct {
    const char* name;
    std::string decl;
    const char* message;
  } cases[] = {
      {"too few values", " DeclData { 1; 2;0;6;0;; 5; 1,2,3,4,5; }\n", "DeclData holds 5 values for 4 vertices of 3"},
      {"unknown type", " DeclData { 1; 17;0;6;0;; 4; 1,2,3,4; }\n", "DeclData element 0 of an unknown kind"},
      {"unknown usage", " DeclData { 1; 0;0;14;0;; 4; 1,2,3,4; }\n", "DeclData element 0 of an unknown kind"},
  };
  for (const auto& c : cases) {
    d3dx::XDocument doc;
    d3dx::LoadedMesh m;
    std::string error;
    EXPECT_EQ(Build(QuadFile(c.decl), &m, &error, &doc), D3DXFERR_BADVALUE) << c.name;
    EXPECT_EQ(error, c.message) << c.name;
  }
}

using DeclDataModel = ModelTest;

TEST_F(DeclDataModel, SkinnedMeshWithTangentsSkinsAndTakesVertexAlpha) {
  const std::string text = "xof 0303txt 0032\n"
                           "Frame Root { Frame Bone { FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;; } }\n"
                           "Mesh Quad { 4; 0;0;0;, 1;0;0;, 1;1;0;, 0;1;0;; 2; 3;0,1,2;, 3;0,2,3;;\n" +
                           kTangents.substr(0, kTangents.find("2;0;3;0")) + "2;0;6;1;; 24;" +
                           kTangents.substr(kTangents.find("24;") + 3) +
                           " SkinWeights { \"Bone\"; 4; 0,1,2,3; 1,1,1,1; 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;; }\n"
                           "} }\n";
  D3DObject* m = LoadText(text);
  ASSERT_NE(m, nullptr) << Log();
  auto* quad = static_cast<D3DMesh*>(m->rootFrame->pMeshContainer);
  ASSERT_TRUE(quad && quad->pSkinInfo && quad->skinSource);
  EXPECT_GE(d3dx::FindElementOffset(quad->MeshData.pMesh->Declaration(), D3DDECLUSAGE_TANGENT, 1), 0);
  EXPECT_EQ(quad->attributeRangeCount, 1u);
  auto* bone = static_cast<D3DFrame*>(d3dx::FrameFind(m->rootFrame, "Bone"));
  bone->TransformationMatrix = d3dx::MatrixTranslation(0, 0, 3);
  m->Update(0);
  ASSERT_EQ(D3DMesh::UpdateSkin(quad), S_OK);
  float z;
  std::memcpy(&z, quad->MeshData.pMesh->VertexBytes() + 2 * quad->MeshData.pMesh->GetNumBytesPerVertex() + 8, 4);
  EXPECT_FLOAT_EQ(z, 3.0f);
  // Without shaders a colour element still joins a layout that no vertex format spells.
  ASSERT_EQ(D3DMesh::SetAlpha(quad, 128), S_OK) << Log();
  EXPECT_GE(D3D_FindMeshVertexElementOffset(quad->skinSource.get(), D3DDECLUSAGE_COLOR, 0), 0);
  EXPECT_GE(d3dx::FindElementOffset(quad->skinSource->Declaration(), D3DDECLUSAGE_TANGENT, 0), 0);
  m->Release();
}
