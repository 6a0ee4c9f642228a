/*
 * Loads models from prop.x, a binary file and short texts written to the scratch folder, and
 * checks what the loader made of them: frames, matrices, materials, names, sorted faces, colours
 * and skins. A test usually goes from the loaded object through Find to a frame and through MeshOf
 * to its mesh, reads the fields there, and releases the object. Texture loads and draws are not
 * carried out but listed in services_, and log lines are read back through Log. After each test
 * the fixture checks that no texture or sound reference is left, so a wrong count in loading,
 * copying or releasing fails there even when the test's own checks pass.
 */
#include <cmath>
#include <cstring>

#include "graphics/model/allocate_hierarchy.h"
#include "graphics/model/model_fixture.h"
#include "graphics/model/model_registry.h"
#include "platform/result_codes.h"

namespace {

D3DFrame* Find(D3DObject* m, const char* name) { return static_cast<D3DFrame*>(d3dx::FrameFind(m->rootFrame, name)); }
// Gives the first mesh of the frame only; further ones hang on its pNextMeshContainer.
D3DMesh* MeshOf(D3DFrame* f) { return static_cast<D3DMesh*>(f->pMeshContainer); }

// The tolerance is absolute and for each element. The result is a plain bool, so a failure does
// not tell which element differs.
bool Near(const d3dx::Matrix& a, const d3dx::Matrix& b) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      if (std::fabs(a.m[i][j] - b.m[i][j]) > 1e-5f) return false;
  return true;
}

}  // namespace

using ModelLoad = ModelTest;

TEST_F(ModelLoad, PropHasItsHierarchyMatricesAndBaseTransform) {
  D3DObject* m = Load(ModelDataPath("prop.x"));
  ASSERT_NE(m, nullptr) << Log();
  EXPECT_EQ(m->name, "prop.x");
  EXPECT_EQ(m->controller, nullptr);
  D3DFrame* crate = Find(m, "Crate");
  D3DFrame* lid = Find(m, "Lid");
  ASSERT_TRUE(crate && lid);
  EXPECT_EQ(m->rootFrame, crate);
  EXPECT_EQ(crate->pFrameFirstChild, lid);
  m->Update(0);
  // The lid's own (0, 1, 0) joins the crate's (0, 0, 5). The base transform has no part in it yet,
  // because kRootPoseChanged is not set at this point.
  EXPECT_TRUE(Near(lid->combined, d3dx::MatrixTranslation(0, 1, 5)));
  const d3dx::Matrix base = d3dx::MatrixMultiply(
      d3dx::MatrixMultiply(d3dx::MatrixScaling(2, 2, 2), d3dx::MatrixRotationY(90 * 0.017453292f)),
      d3dx::MatrixTranslation(1, 0, 0));
  EXPECT_TRUE(Near(m->baseMatrix, base));
  // With the flag set, the next Update brings the base matrix and the position into the root.
  m->flags |= D3DObject::kRootPoseChanged;
  m->position[1] = 3;
  m->Update(0);
  // The order matters: the crate's own offset comes first, then the base, then the position. The
  // base therefore doubles the offset of 5, while the 3 set as position is added afterwards and
  // stays 3.
  EXPECT_TRUE(Near(crate->combined, d3dx::MatrixMultiply(d3dx::MatrixTranslation(0, 0, 5),
                                                          d3dx::MatrixMultiply(base, d3dx::MatrixTranslation(0, 3, 0)))));
  m->Release();
}

TEST_F(ModelLoad, MaterialsTakeTexturesNamesAndFlagsFromTheirSources) {
  D3DObject* m = Load(ModelDataPath("prop.x"));
  ASSERT_NE(m, nullptr) << Log();
  D3DMesh* crate = MeshOf(Find(m, "Crate"));
  ASSERT_EQ(crate->NumMaterials, 4u);
  const std::string folder = ModelDataPath("");
  // Texture paths sit beside the model; "stone#floor.png" loads stone.png, "#glass.png" nothing.
  EXPECT_EQ(services_.texturePaths[0], folder + "wood.png");
  EXPECT_EQ(services_.texturePaths[1], folder + "stone.png");
  // The list counts load calls, not material slots. Slot 2 loads nothing, so this third path
  // belongs to a later material, and "@" stays in the path where "#" and the word after it are
  // taken out.
  EXPECT_EQ(services_.texturePaths[2], folder + "@water.png");
  EXPECT_NE(crate->textures[0], nullptr);
  EXPECT_EQ(crate->textures[2], nullptr);
  EXPECT_EQ(crate->materialFlags, (std::vector<int>{0, 0, 0, 1}));
  // Names: the pre-pass gives the frame's named materials, the texture name the unnamed one.
  EXPECT_EQ(crate->materialNames[0], "Wood");
  EXPECT_EQ(crate->materialNames[1], "floor");
  EXPECT_EQ(crate->materialNames[2], "Glass");
  // A material without any name holds no value at all, which differs from an empty string.
  EXPECT_EQ(crate->materialNames[3], std::nullopt);
  const D3DMATERIAL9& wood = crate->Materials[0].MatD3D;
  // A Material in an X file has no ambient colour, so the loader fills it from the diffuse one.
  EXPECT_FLOAT_EQ(wood.Ambient.g, wood.Diffuse.g);
  EXPECT_FLOAT_EQ(wood.Diffuse.g, 0.6f);
  EXPECT_FLOAT_EQ(wood.Power, 8.0f);
  // The texture of slot 0 is held in crate->textures, and the material record does not claim one
  // itself.
  EXPECT_FALSE(crate->Materials[0].HasTexture);
  // The program's template names the lid's two materials; its third name has no material.
  D3DMesh* lid = MeshOf(Find(m, "Lid"));
  ASSERT_EQ(lid->NumMaterials, 2u);
  EXPECT_EQ(lid->materialNames[0], "lidTop");
  EXPECT_EQ(lid->materialNames[1], "lidSide");
  m->Release();
}

TEST_F(ModelLoad, MeshIsTriangulatedSplitAndSortedByMaterial) {
  D3DObject* m = Load(ModelDataPath("prop.x"));
  ASSERT_NE(m, nullptr) << Log();
  D3DMesh* crate = MeshOf(Find(m, "Crate"));
  d3dx::Mesh& mesh = *crate->MeshData.pMesh;
  // Two quads of two triangles each and one single triangle.
  EXPECT_EQ(mesh.GetNumFaces(), 5u);
  // Vertex 0 carries two normals, so it is there twice.
  EXPECT_EQ(mesh.GetNumVertices(), 9u);
  EXPECT_EQ(mesh.GetFVF(), D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1);
  // One place for each of the four materials is enough. Material 1 has no faces and gets no range,
  // so count is 3.
  d3dx::AttributeRange table[4];
  DWORD count = 0;
  mesh.GetAttributeTable(table, &count);
  ASSERT_EQ(count, 3u);
  // Each row is attribute, first face and face count. The ranges follow one another without gaps:
  // faces 0-1, 2-3 and 4.
  const DWORD expected[3][3] = {{0, 0, 2}, {2, 2, 2}, {3, 4, 1}};
  for (DWORD i = 0; i < count; ++i) {
    EXPECT_EQ(table[i].AttribId, expected[i][0]);
    EXPECT_EQ(table[i].FaceStart, expected[i][1]);
    EXPECT_EQ(table[i].FaceCount, expected[i][2]);
  }
  // The last face (0,1,5) uses the copy of vertex 0 with the second normal.
  EXPECT_EQ(mesh.Index(4, 0), 8u);
  const auto* v = reinterpret_cast<const float*>(mesh.VertexBytes() + 8 * mesh.GetNumBytesPerVertex());
  EXPECT_FLOAT_EQ(v[0], -1.0f);
  // Floats 0 to 2 are the position and 3 to 5 the normal, so this is the normal's z.
  EXPECT_FLOAT_EQ(v[5], 1.0f);
  // Adjacency: the two triangles of each quad share their diagonal.
  ASSERT_EQ(crate->Adjacency.size(), 15u);
  auto neighbours = [&](DWORD a, DWORD b) {
    for (int e = 0; e < 3; ++e)
      if (crate->Adjacency[a * 3 + e] == b) return true;
    return false;
  };
  EXPECT_TRUE(neighbours(0, 1) && neighbours(1, 0));
  EXPECT_TRUE(neighbours(2, 3) && neighbours(3, 2));
  m->Release();
}

TEST_F(ModelLoad, DrawWithAKeyDrawsOnlySubsetsOfThatFlag) {
  D3DObject* m = Load(ModelDataPath("prop.x"));
  ASSERT_NE(m, nullptr);
  D3DMesh* crate = MeshOf(Find(m, "Crate"));
  const struct {
    int key;
    std::vector<DWORD> drawn;
  } cases[] = {{-1, {0, 1, 2, 3}}, {1, {3}}, {0, {0, 1, 2}}};
  // The key is compared with materialFlags, which are 0, 0, 0, 1 for this mesh; -1 draws
  // everything, whereas 0 is a real filter. Subset 1 is asked for although it has no faces, so the
  // drawing goes by materials and not by the attribute table.
  for (const auto& c : cases) {
    services_.drawn.clear();
    EXPECT_EQ(D3DMesh::Draw(crate, c.key), S_OK);
    EXPECT_EQ(services_.drawn, c.drawn) << "key " << c.key;
  }
  services_.drawn.clear();
  EXPECT_EQ(m->Render(), S_OK);
  EXPECT_EQ(services_.drawn.size(), 6u);  // four crate subsets, two lid subsets
  m->Release();
}

TEST_F(ModelLoad, SetAlphaAddsColoursAndScalesTheirAlpha) {
  for (bool shaders : {false, true}) {
    // Set before the load, so that the model lives wholly under one of the two ways of adding a
    // colour.
    services_.shaders = shaders;
    D3DObject* m = Load(ModelDataPath("prop.x"));
    ASSERT_NE(m, nullptr);
    D3DMesh* crate = MeshOf(Find(m, "Crate"));
    EXPECT_EQ(D3D_FindMeshVertexElementOffset(crate->MeshData.pMesh.get(), D3DDECLUSAGE_COLOR, 0), -1);
    // Values above 255 are clamped. This first call also adds the colour element, so the offset
    // must be looked up after it; before, it was -1.
    EXPECT_EQ(D3DMesh::SetAlpha(crate, 300), S_OK);
    EXPECT_EQ(crate->alpha, 255u);
    d3dx::Mesh& mesh = *crate->MeshData.pMesh;
    // The vertex format puts the colour before the texture coordinates; the shader path appends it.
    const int at = D3D_FindMeshVertexElementOffset(&mesh, D3DDECLUSAGE_COLOR, 0);
    // Position and normal take 24 bytes and the texture coordinates 8 more, which puts the colour
    // at 24 or, when appended, at 32.
    EXPECT_EQ(at, shaders ? 32 : 24);
    ASSERT_EQ(crate->baseColors.size(), 9u);
    // Changing the stored base colour, and not the vertex, shows that SetAlpha computes from the
    // base each time, so repeated calls do not fade a mesh further and further.
    crate->baseColors[1] = 0x80FF0000;
    EXPECT_EQ(D3DMesh::SetAlpha(crate, 128), S_OK);
    std::uint32_t colors[2];
    for (int i = 0; i < 2; ++i) std::memcpy(&colors[i], mesh.VertexBytes() + i * mesh.GetNumBytesPerVertex() + at, 4);
    // White at full alpha gets 255 * 128 / 255 = 128, or 0x80. The second vertex has 128 * 128 /
    // 255 = 64.25, cut to 64, or 0x40. The other channels stay as they are.
    EXPECT_EQ(colors[0], 0x80FFFFFFu);
    EXPECT_EQ(colors[1], 0x40FF0000u);
    int alpha = 0;
    // The callback reads its argument as a pointer to int. The lid is a child of the crate, so its
    // zero alpha shows that the walk goes down into child frames.
    EXPECT_TRUE(D3D_EnumMeshContainers(nullptr, m->rootFrame, D3D_SetAlphaCallback, &alpha));
    EXPECT_EQ(MeshOf(Find(m, "Lid"))->alpha, 0u);
    m->Release();
  }
}

TEST_F(ModelLoad, MeshesWithoutFramesTakeTheFirstEntrysNames) {
  const std::string text = R"(xof 0303txt 0032
Mesh Loose {
  3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;;
  MeshMaterialList {
    2; 1; 1;;
    Material First { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; }
    Material Second { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; }
  }
}
)";
  D3DObject* m = LoadText(text);
  ASSERT_NE(m, nullptr) << Log();
  auto* loose = static_cast<D3DMesh*>(m->rootFrame->pMeshContainer);
  ASSERT_NE(loose, nullptr);
  // A file without frames still gets a root frame, with an empty name, to carry the loose mesh.
  EXPECT_EQ(m->rootFrame->Name, "");
  EXPECT_EQ(loose->Name, "Loose");
  EXPECT_EQ(loose->materialNames[0], "First");
  EXPECT_EQ(loose->materialNames[1], "Second");
  m->Release();
}

// Meshes named apart from their frame (as exporters name them), two in one frame: each keeps
// the names of its own materials, inline or referenced, not those of the file's top level
// (which the first entry of the pre-pass holds) nor of its frame's other mesh.
TEST_F(ModelLoad, MaterialsNamedInTheFileKeepTheirNamesWhateverTheMeshIsCalled) {
  // The top level has two materials, as many as each mesh has, so names taken from there by
  // mistake would fit in number and show up as "Shared" and "Unused".
  const std::string text = R"(xof 0303txt 0032
Material Shared { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; }
Material Unused { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; }
Frame Holder {
  Mesh Body {
    3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;;
    MeshMaterialList { 2; 1; 1;; Material Skin { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; } { Shared } }
  }
  Mesh Cloak {
    3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;;
    MeshMaterialList { 2; 1; 0;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; TextureFilename { "cloth#hem.png"; } }
                       Material Lining { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; } }
  }
}
)";
  D3DObject* m = LoadText(text);
  ASSERT_NE(m, nullptr) << Log();
  auto* body = static_cast<D3DMesh*>(m->rootFrame->pMeshContainer);
  ASSERT_NE(body, nullptr);
  // Both meshes belong to one frame, chained in the order of the file.
  auto* cloak = static_cast<D3DMesh*>(body->pNextMeshContainer);
  ASSERT_NE(cloak, nullptr);
  EXPECT_EQ(body->Name, "Body");
  EXPECT_EQ(body->materialNames, (std::vector<std::optional<std::string>>{"Skin", "Shared"}));
  // An unnamed material keeps the name its texture name gives it.
  EXPECT_EQ(cloak->materialNames, (std::vector<std::optional<std::string>>{"hem", "Lining"}));
  m->Release();
}

TEST_F(ModelLoad, MaterialNameTemplateWithMoreNamesThanMaterialsFillsOnlyTheMaterials) {
  // The text declares the template itself, because the load does not know MeshMaterialName and
  // refuses a file that uses it undeclared.
  const std::string text = R"(xof 0303txt 0032
template MeshMaterialName { <DC475F64-B932-4f21-95D2-9254B8D0157D> DWORD nMaterials; array STRING names[nMaterials]; }
Frame F {
  Mesh Named {
    3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;;
    MeshMaterialList { 1; 1; 0;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; } }
    MeshMaterialName { 5; "only", "b", "c", "d", "e"; }
  }
}
)";
  D3DObject* m = LoadText(text);
  ASSERT_NE(m, nullptr) << Log();
  auto* named = static_cast<D3DMesh*>(m->rootFrame->pMeshContainer);
  // The four surplus names must neither lengthen the list nor be written past its end.
  ASSERT_EQ(named->materialNames.size(), 1u);
  EXPECT_EQ(named->materialNames[0], "only");
  m->Release();
}

TEST_F(ModelLoad, BadFilesAreRefusedWithALogLineAndLeaveNothingBehind) {
  const struct {
    const char* name;
    std::string text;
    const char* logged;
  } cases[] = {
      {"syntax", "xof 0303txt 0032\nFrame F { Header { 1; 0; 1; }", "D3DXFERR_PARSEERROR"},
      {"face index", "xof 0303txt 0032\nMesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,9;; }", "bad faces"},
      {"material index",
       "xof 0303txt 0032\nMesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; MeshMaterialList { 1; 1; 4;; } }",
       "material index 4 out of range"},
      {"bone without frame",
       "xof 0303txt 0032\nFrame F { Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; SkinWeights { \"Nobody\"; 1; 0; 1.0; "
       "1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;; } } }",
       "bone \"Nobody\" has no frame"},
      {"skin weight vertex",
       "xof 0303txt 0032\nFrame F { Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; SkinWeights { \"F\"; 1; 7; 1.0; "
       "1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;; } } }",
       "names vertex 7"},
      {"empty", "xof 0303txt 0032\n", "no frames and no meshes"},
      // The material names are read with the program's template, the load without it.
      {"material names without their template",
       "xof 0303txt 0032\nMesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; MeshMaterialName { 1; \"a\"; } }",
       "X file: line 2: unknown template \"MeshMaterialName\""},
  };
  for (const auto& c : cases) {
    // Cleared for each case, so that a message left by an earlier one cannot satisfy the search
    // below.
    ClearLog();
    EXPECT_EQ(LoadText(c.text), nullptr) << c.name;
    const std::string log = Log();
    EXPECT_NE(log.find(c.logged), std::string::npos) << c.name << ":\n" << log;
    EXPECT_NE(log.find("D3DObject::Load: "), std::string::npos) << c.name;
    // Both registries are read under the model lock. It is held to the end of this round only and
    // is free again before the next load.
    std::lock_guard<std::recursive_mutex> lock(ModelLock());
    EXPECT_TRUE(LiveObjects().empty()) << c.name;
    EXPECT_TRUE(LiveMeshes().empty()) << c.name;
  }
  ClearLog();
  EXPECT_EQ(Load(folder_.File("missing.x")), nullptr);
  // A file that cannot be opened is reported by LoadObject with the full path, not by the message
  // prefix looked for in the cases above.
  EXPECT_NE(Log().find("D3DObject::LoadObject: E_FAIL \"" + folder_.File("missing.x") + "\""), std::string::npos);
}

TEST_F(ModelLoad, FindIgnoresCaseDuplicateIsIndependent) {
  D3DObject* a = Load(ModelDataPath("prop.x"));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(D3D_FindObject("PROP.X"), a);
  D3DObject* b = a->Duplicate();
  ASSERT_NE(b, nullptr);
  // Both objects now have the same name, and the search returns the older one until it is
  // released.
  EXPECT_EQ(D3D_FindObject("prop.x"), a);  // the first match
  D3DMesh* original = MeshOf(Find(a, "Crate"));
  D3DMesh* copy = MeshOf(Find(b, "Crate"));
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, original);
  // Each object has its own geometry, so rewriting colours or skinned vertices in one leaves the
  // other alone.
  EXPECT_NE(copy->MeshData.pMesh, original->MeshData.pMesh);
  // The handles are the same, so the copy needs its own references: releasing the source must not
  // take the textures from it, and the fixture's count has to come back to zero.
  EXPECT_EQ(copy->textures, original->textures);  // shared by reference
  EXPECT_EQ(copy->materialNames, original->materialNames);
  a->Release();
  EXPECT_EQ(D3D_FindObject("prop.x"), b);
  // Drawn after the source is gone, to show that the copy depends on nothing the source owned.
  EXPECT_EQ(D3DMesh::Draw(copy, -1), S_OK);
  b->Release();
  EXPECT_EQ(D3D_FindObject("prop.x"), nullptr);
}

TEST_F(ModelLoad, BinaryModelLoadsWithSkinAndAnimation) {
  D3DObject* m = Load(ModelDataPath("swaying_quad.x"));
  ASSERT_NE(m, nullptr) << Log();
  ASSERT_NE(m->controller, nullptr);
  EXPECT_EQ(m->animationIndex.at("sway"), 0);
  auto* quad = MeshOf(m->rootFrame);
  ASSERT_TRUE(quad && quad->pSkinInfo);
  EXPECT_EQ(quad->materialNames[0], "red");
  EXPECT_EQ(services_.texturePaths, std::vector<std::string>{ModelDataPath("skin.png")});
  EXPECT_EQ(quad->MeshData.pMesh->GetNumFaces(), 2u);
  // The first zero is the transition and the second the index, which is that of "sway".
  ASSERT_EQ(m->SetAnimation(0, 0), S_OK);
  m->Update(1.0 / 3);
  EXPECT_EQ(m->Render(), S_OK);
  m->Release();
}
