// The subset set-up of field maps: material settings to draw groups, flags, handlers and
// features; the device's abilities; vertex formats; water; animation frame names.
#include <cmath>

#include "field/draw_groups.h"
#include "field/field_map_fixture.h"
#include "field/field_map_material.h"
#include "field/field_map_setup.h"

namespace {

// Writes small models of flat quads with "@material" entries, loads them as maps and checks the
// subset records, vertex buffers and shared render state that result. The map tests first choose
// the device's abilities, because the same entry can give other flags on a plain device. They then
// load through the fixture and read back subset records, mesh data or the state from
// GetFieldRenderState(). That state is shared by the maps alive at one time, so load order matters
// in the water tests. The animation name test stands apart and needs neither map nor device.
class FieldMapSetupTest : public FieldMapTest {
 protected:
  void TearDown() override {
    // The tests pass addresses of their own locals, which are gone by the time this runs. Null
    // replaces them before the base teardown starts.
    SetFieldDeviceAbilitiesForTest(nullptr);
    FieldMapTest::TearDown();
  }
  // The record of subset `i` of the map's only container.
  SModelSubsetInfo& Subset(CFieldMap* map, int i) {
    // The container may hang on the root frame itself or on its first child. One of the two must
    // carry it, and `i` must be a valid subset index.
    D3DMesh* c = static_cast<D3DMesh*>(map->model->object->rootFrame->pMeshContainer);
    if (!c) c = static_cast<D3DMesh*>(static_cast<D3DFrame*>(map->model->object->rootFrame->pFrameFirstChild)->pMeshContainer);
    return (*c->subsetInfo)[static_cast<std::size_t>(i)];
  }
};

using Handler = SubsetDrawHandler;

// Runs each entry through a full load and compares the whole record. Flags add up over a common
// 0x3000: "@poket @trans" gives 0x3000 + 0x2 + 0x8 = 0x300A. Most special settings replace the
// ordinary bit 0x1, while water, reflection and multi texture keep it, as in 0x3021 for
// "@reflect". Features need not mirror the flags: "@poket @trans" reports 0x8 alone.
TEST_F(FieldMapSetupTest, MaterialSettingsBecomeGroupsFlagsAndHandlers) {
  const FieldDeviceAbilities full{true, true, true}, plain{false, false, false};
  // One row is one entry on one device. Rows that repeat an entry with `plain` show what is lost
  // there: "@reflect" falls back to an ordinary 0x3001, and normal-mapped water drops 0x100 but
  // keeps its water bit 0x10.
  struct Case {
    const char* material;
    const FieldDeviceAbilities* device;
    int group;
    std::uint32_t flags;
    Handler draw;
    bool fades;
    std::uint32_t features;  // what the map adds besides the bits of every map
  } cases[] = {
      {"", &full, 1, 0x3001, DrawFieldSubset, false, 0},
      {"@blend add", &full, 13, 0x3001, DrawFieldSubset, false, 0},
      {"@blend alpha @poket", &full, 1, 0x3002, DrawFieldSubset, false, 0x2},
      {"@poket", &plain, 1, 0x3000, DrawFieldSubset, false, 0},  // no stencil: matches no mask
      {"@blend alpha @clip", &full, 1, 0x3004, DrawSubsetPlain, false, 0x4},
      {"@trans 0 102", &full, 1, 0x3008, DrawSeeThroughSubset, true, 0x8},
      {"@poket @trans", &full, 1, 0x300A, DrawSeeThroughSubset, true, 0x8},
      {"@water @normalmap n.png", &full, 1, 0x4003111, DrawFieldSubset, false, 0x4000110},
      {"@water 0.1 0 @normalmap n.png", &full, 1, 0x3111, DrawFieldSubset, false, 0x110},
      {"@water @normalmap n.png", &plain, 1, 0x3011, DrawFieldSubset, false, 0x10},
      {"@reflect", &full, 1, 0x3021, DrawFieldSubset, false, 0x20},
      {"@reflect", &plain, 1, 0x3001, DrawFieldSubset, false, 0},
      {"@multi second.png 2 3", &plain, 1, 0x3041, DrawFieldSubset, false, 0x40},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.material);
    SetFieldDeviceAbilitiesForTest(c.device);
    // Each case gets its own file, map0.x to map12.x. A repeated name would make the later map a
    // second map of the same file, which is set up differently where water is concerned.
    const std::string name = "map" + std::to_string(n++) + ".x";
    CFieldMap* map = LoadMap({{0, 0, 0}}, std::string("@material m0 ") + c.material + "\n", name.c_str());
    ASSERT_NE(map->model, nullptr);
    SModelSubsetInfo& s = Subset(map, 0);
    EXPECT_EQ(s.drawGroup, c.group);
    EXPECT_EQ(s.flags, c.flags);
    EXPECT_EQ(s.draw, c.draw);
    // An update handler is expected just for the "@trans" rows, the subsets that fade.
    EXPECT_EQ(s.update != nullptr, c.fades);
    ASSERT_NE(s.material, nullptr);
    // The material keeps the group chosen at load beside the record's current one; right after
    // loading both must agree.
    EXPECT_EQ(s.material->baseGroup, c.group);
    EXPECT_EQ(GetFieldRenderState().features, c.features | field_feature::kEveryMap);
    // The map goes inside the loop and its pointer leaves `maps_` with it. The features comparison
    // above is exact, so a map left over from one case would add its bits to the next.
    map->Release();
    maps_.clear();
    EXPECT_TRUE(GetFieldRenderState().maps.empty());
  }
}

TEST_F(FieldMapSetupTest, ASeeThroughSubsetKeepsItsBoxAndMaterialAlpha) {
  const FieldDeviceAbilities full{true, true, true};
  SetFieldDeviceAbilitiesForTest(&full);
  std::vector<QuadSpec> quads = {{2, 1, 5}};
  CFieldMap* map = LoadMap(quads, "@material m0 @trans 0 102\n");
  SModelSubsetInfo& s = Subset(map, 0);
  ASSERT_NE(s.material, nullptr);
  // The second number of "@trans" is an alpha out of 255: 102 / 255 = 0.4.
  EXPECT_FLOAT_EQ(s.material->minAlpha, 0.4f);
  EXPECT_FLOAT_EQ(s.material->materialAlpha, 1.0f);
  // The box follows from a unit quad centred at (2, 1, 5): x starts at 2 - 0.5 = 1.5, y ends at 1
  // + 0.5 = 1.5, and z stays 5 because the quad is flat.
  EXPECT_FLOAT_EQ(s.material->boundsMin.x, 1.5f);
  EXPECT_FLOAT_EQ(s.material->boundsMax.y, 1.5f);
  EXPECT_FLOAT_EQ(s.material->boundsMax.z, 5.0f);
}

TEST_F(FieldMapSetupTest, NormalMappedSubsetsGetAFrameAndMultiSubsetsScaledSecondCoordinates) {
  const FieldDeviceAbilities full{true, true, true};
  SetFieldDeviceAbilitiesForTest(&full);
  // Two materials with different needs share one mesh, so its single vertex format must serve
  // both: the tangent frame for m0 and the second coordinates for m1.
  CFieldMap* map = LoadMap({{0, 0, 0}, {3, 0, 0}}, "@material m0 @normalmap n.png\n@material m1 @multi s.png 2 3\n");
  D3DMesh* c = nullptr;
  // The callback hands the container back through its user pointer. The model has one mesh, so
  // there is just one container to keep.
  D3D_EnumMeshContainers(nullptr, map->model->object->rootFrame,
                         [](void*, D3DFrame*, D3DMesh* m, void* user) {
                           *static_cast<D3DMesh**>(user) = m;
                           return 0;
                         },
                         &c);
  ASSERT_NE(c, nullptr);
  d3dx::Mesh* mesh = c->MeshData.pMesh.get();
  // A negative offset means the element is absent from the vertex format.
  for (BYTE usage : {D3DDECLUSAGE_COLOR, D3DDECLUSAGE_NORMAL, D3DDECLUSAGE_TANGENT, D3DDECLUSAGE_BINORMAL})
    EXPECT_GE(D3D_FindMeshVertexElementOffset(mesh, usage, 0), 0) << int(usage);
  const int t0 = D3D_FindMeshVertexElementOffset(mesh, D3DDECLUSAGE_TEXCOORD, 0);
  const int t1 = D3D_FindMeshVertexElementOffset(mesh, D3DDECLUSAGE_TEXCOORD, 1);
  const int colour = D3D_FindMeshVertexElementOffset(mesh, D3DDECLUSAGE_COLOR, 0);
  ASSERT_GE(t0, 0);
  ASSERT_GE(t1, 0);
  void* data = nullptr;
  // Between lock and unlock there are EXPECT checks alone: a failing ASSERT would return from the
  // test with the buffer still locked.
  ASSERT_EQ(mesh->LockVertexBuffer(d3dx::D3DLOCK_READONLY, &data), S_OK);
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  // Vertices 4 to 7 belong to m1: their second coordinates are the first scaled by (2, 3).
  for (DWORD v = 0; v < 8; ++v) {
    float uv0[2], uv1[2];
    std::uint32_t argb;
    // Elements are found by vertex stride plus element offset and copied out, 8 bytes for two
    // floats, so the test depends on neither the order nor the alignment of the format.
    std::memcpy(uv0, bytes + v * mesh->GetNumBytesPerVertex() + t0, 8);
    std::memcpy(uv1, bytes + v * mesh->GetNumBytesPerVertex() + t1, 8);
    std::memcpy(&argb, bytes + v * mesh->GetNumBytesPerVertex() + colour, 4);
    // The source file has no vertex colours, so the added element must be opaque white, for the
    // vertices of both materials.
    EXPECT_EQ(argb, 0xFFFFFFFFu);
    if (v >= 4) {
      EXPECT_FLOAT_EQ(uv1[0], uv0[0] * 2);
      EXPECT_FLOAT_EQ(uv1[1], uv0[1] * 3);
    }
  }
  mesh->UnlockVertexBuffer();
}

TEST_F(FieldMapSetupTest, WithoutPixelShadersAMultiSubsetStillGetsItsSecondCoordinates) {
  const FieldDeviceAbilities plain{false, false, false};
  SetFieldDeviceAbilitiesForTest(&plain);
  CFieldMap* map = LoadMap({{0, 0, 0}}, "@material m0 @multi s.png 2 3\n");
  D3DMesh* c = nullptr;
  D3D_EnumMeshContainers(nullptr, map->model->object->rootFrame,
                         [](void*, D3DFrame*, D3DMesh* m, void* user) {
                           *static_cast<D3DMesh**>(user) = m;
                           return 0;
                         },
                         &c);
  ASSERT_NE(c, nullptr);
  d3dx::Mesh* mesh = c->MeshData.pMesh.get();
  // The two-stage draw reads a second set: the clone carries one, filled from the first.
  const int t0 = D3D_FindMeshVertexElementOffset(mesh, D3DDECLUSAGE_TEXCOORD, 0);
  const int t1 = D3D_FindMeshVertexElementOffset(mesh, D3DDECLUSAGE_TEXCOORD, 1);
  ASSERT_GE(t0, 0);
  ASSERT_GE(t1, 0);
  // The colour element is expected even on a device with every ability off.
  EXPECT_GE(D3D_FindMeshVertexElementOffset(mesh, D3DDECLUSAGE_COLOR, 0), 0);
  void* data = nullptr;
  ASSERT_EQ(mesh->LockVertexBuffer(d3dx::D3DLOCK_READONLY, &data), S_OK);
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  for (DWORD v = 0; v < 4; ++v) {
    float uv0[2], uv1[2];
    std::memcpy(uv0, bytes + v * mesh->GetNumBytesPerVertex() + t0, 8);
    std::memcpy(uv1, bytes + v * mesh->GetNumBytesPerVertex() + t1, 8);
    EXPECT_FLOAT_EQ(uv1[0], uv0[0] * 2);
    EXPECT_FLOAT_EQ(uv1[1], uv0[1] * 3);
  }
  mesh->UnlockVertexBuffer();
}

TEST_F(FieldMapSetupTest, TheFirstMapOfAFileGivesTheWaterPlane) {
  const FieldDeviceAbilities full{true, true, true};
  SetFieldDeviceAbilitiesForTest(&full);
  // A vertical water quad at z = 2, centre (1, 0.5, 2): its plane faces along z.
  CFieldMap* first = LoadMap({{1, 0.5f, 2}}, "@material m0 @water\n", "water.x");
  FieldRenderState& state = GetFieldRenderState();
  // The upper and lower points are the middles of the quad's top and bottom edges: y is 0.5 + 0.5
  // = 1 and 0.5 - 0.5 = 0, with x and z those of the centre.
  EXPECT_FLOAT_EQ(state.waterUpperPoint.x, 1.0f);
  EXPECT_FLOAT_EQ(state.waterUpperPoint.y, 1.0f);
  EXPECT_FLOAT_EQ(state.waterLowerPoint.y, 0.0f);
  EXPECT_FLOAT_EQ(state.waterLowerPoint.z, 2.0f);
  // The sign of the normal depends on the winding of the quad, and the sign of d follows it, so
  // both are compared by absolute value. The plane z = 2 lies 2 from the origin.
  EXPECT_FLOAT_EQ(std::fabs(state.waterNormal.z), 1.0f);
  EXPECT_NEAR(std::fabs(state.waterPlane.d), 2.0f, 1e-5f);
  // A second map of the same file adds nothing.
  state.waterUpperPoint = D3DXVECTOR3(9, 9, 9);
  // Loaded directly, so the existing water.x is used again. The 9 set above is a marker: averaging
  // this map in would turn it into (9 + 1) / 2 = 5.
  auto* second = new CFieldMap;
  maps_.push_back(second);
  ASSERT_NE(second->LoadFromFile(folder_.File("water.x").c_str(), nullptr, nullptr, nullptr, false), nullptr);
  EXPECT_FLOAT_EQ(state.waterUpperPoint.x, 9.0f);
  // The lookup ignores case, and with two maps of one file alive it returns the one loaded first.
  EXPECT_EQ(FindFieldMapByModelFile("WATER.X"), first);
}

TEST_F(FieldMapSetupTest, WaterOfAnotherFileIsAveragedIntoTheWaterState) {
  const FieldDeviceAbilities full{true, true, true};
  SetFieldDeviceAbilitiesForTest(&full);
  LoadMap({{1, 0.5f, 2}}, "@material m0 @water\n", "water.x");
  FieldRenderState& state = GetFieldRenderState();
  // Copied by value, because `state` refers to the live state that the next load changes.
  const D3DXVECTOR3 normal = state.waterNormal;
  // Upper (3, 2, 2) and lower (3, 1, 2) of its own: each point halfway to the first map's.
  LoadMap({{3, 1.5f, 2}}, "@material m0 @water\n", "lake.x");
  // Halfway between the two maps' points: x (1 + 3) / 2 = 2, upper y (1 + 2) / 2 = 1.5, lower y (0
  // + 1) / 2 = 0.5. Both quads lie in z = 2, so normal and plane distance stay.
  EXPECT_FLOAT_EQ(state.waterUpperPoint.x, 2.0f);
  EXPECT_FLOAT_EQ(state.waterUpperPoint.y, 1.5f);
  EXPECT_FLOAT_EQ(state.waterLowerPoint.y, 0.5f);
  EXPECT_FLOAT_EQ(state.waterLowerPoint.z, 2.0f);
  EXPECT_FLOAT_EQ(state.waterNormal.z, normal.z);
  EXPECT_NEAR(std::fabs(state.waterPlane.d), 2.0f, 1e-5f);
  // A map without water changes nothing.
  LoadMap({{0, 0, 0}}, "@material m0\n", "dry.x");
  EXPECT_FLOAT_EQ(state.waterUpperPoint.x, 2.0f);
}

// A field model as exporters write it: the mesh is named apart from its frame ("Ground" in
// "Field") and names its materials itself, inline or by reference to a material of the file's
// top level. The "@material" entries reach each of them.
TEST_F(FieldMapSetupTest, MaterialEntriesReachTheMaterialsTheMeshNamesItself) {
  const FieldDeviceAbilities full{true, true, true};
  SetFieldDeviceAbilitiesForTest(&full);
  std::string x = QuadsX({{0, 0, 0}, {2, 0, 0}, {4, 0, 0}});
  // Must match the material line of QuadsX character for character, indent and line end included;
  // the ASSERT in the loop stops the test if the two drift apart.
  const std::string unnamed = "   Material { 1.0;1.0;1.0;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; }\n";
  const std::string named[] = {"   Material Grass { 1.0;1.0;1.0;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; }\n",
                               "   { Stone }\n",
                               "   Material Pond { 1.0;1.0;1.0;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; }\n"};
  std::size_t at = 0;
  // Each pass replaces the next unnamed block, so entry i of `named` becomes the material of quad
  // i and thus of subset i.
  for (const std::string& material : named) {
    at = x.find(unnamed, at);
    ASSERT_NE(at, std::string::npos);
    x.replace(at, unnamed.size(), material);
    at += material.size();
  }
  // Inserted straight after the header line, which puts Stone at top level and ahead of the mesh
  // that refers to it.
  x.insert(x.find('\n') + 1, "Material Stone { 0.5;0.5;0.5;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; }\n");
  const std::string path = folder_.File("exported.x");
  ScratchFolder::Write(path, x);
  // "stone" and "POND" differ in case from the names in the model, so the match has to ignore
  // case.
  ScratchFolder::Write(folder_.File("exported.txt"),
                       "@material Grass @blend alpha\n@material stone @trans\n@material POND @water @reflect\n");
  CXFileExtend* extend = LoadXFileExtend(path.c_str());
  ASSERT_NE(extend, nullptr);
  auto* map = new CFieldMap;
  maps_.push_back(map);
  ASSERT_NE(map->LoadFromFile(path.c_str(), extend, nullptr, nullptr, false), nullptr);
  // The test owns `extend` and deletes it before the checks, so they read what the map has kept
  // for itself.
  delete extend;
  EXPECT_EQ(Subset(map, 0).drawGroup, field_group::kAlpha);
  // The mask takes in bit 0x1 as well: a see-through subset must have its own bit set and the
  // ordinary one clear.
  EXPECT_EQ(Subset(map, 1).flags & (field_feature::kSeeThrough | 1u), field_feature::kSeeThrough);
  EXPECT_EQ(Subset(map, 2).flags & (field_feature::kWater | field_feature::kReflect),
            field_feature::kWater | field_feature::kReflect);
  EXPECT_NE(GetFieldRenderState().features & field_feature::kReflect, 0u);
}

TEST(AnimationFrameNamesTest, TrailingDigitsGiveTheFirstNumberAndTheWidth) {
  // The width is a minimum, not a limit: "07" keeps two digits, while "9" grows to "10". A name
  // without digits counts from 0, and digits elsewhere in the name, like the 100 before "%s01",
  // stay as they are.
  struct Case {
    const char* texture;
    std::vector<std::string> names;
  } cases[] = {
      {"map\\water07.png", {"map\\water07.png", "map\\water08.png", "map\\water09.png"}},
      {"map\\lava.png", {"map\\lava0.png", "map\\lava1.png", "map\\lava2.png"}},
      {"map\\w9.png", {"map\\w9.png", "map\\w10.png", "map\\w11.png"}},
      // A "%" in the title is text, not a format; a kanji ending in 0x5C stays in the name.
      {"map\\100%s01.png", {"map\\100%s01.png", "map\\100%s02.png", "map\\100%s03.png"}},
      {"map\\\x95\x5C" "1.png", {"map\\\x95\x5C" "1.png", "map\\\x95\x5C" "2.png", "map\\\x95\x5C" "3.png"}},
  };
  for (const auto& c : cases) EXPECT_EQ(AnimationFrameNames(c.texture, 3), c.names) << c.texture;
}

}  // namespace
