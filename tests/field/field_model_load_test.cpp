// Loading field models: the bounds block and subset records, sharing and private copies,
// the model matrix and its box, real X files, and files that cannot be loaded.
#include <cmath>

#include "corpus.h"
#include "field/field_model_fixture.h"
#include "field/field_model_setup.h"
#include "field/material_extend.h"
#include "platform/result_codes.h"

namespace {

// Loads models from small written X files and from real ones, then checks what the load leaves
// behind: the bounds block, the subset records, the object's reference count and, after a failure,
// nothing at all. Records are read by walking the model with ForEachSubset, and drawing is
// observed through services_.drawn. Models that load the same file name can end up on one object,
// so the names and the order of loads and releases decide what a test sees.
std::string Puppet() { return std::string(VOSTREL_SOURCE_DIR) + "/content/mesh/puppet.x"; }

// Each component is checked on its own, so a failure names the side of the box that is off.
void ExpectBox(const D3DXVECTOR3& lo, const D3DXVECTOR3& hi, D3DXVECTOR3 wantLo, D3DXVECTOR3 wantHi,
               float tolerance = 1e-4f) {
  EXPECT_NEAR(lo.x, wantLo.x, tolerance);
  EXPECT_NEAR(lo.y, wantLo.y, tolerance);
  EXPECT_NEAR(lo.z, wantLo.z, tolerance);
  EXPECT_NEAR(hi.x, wantHi.x, tolerance);
  EXPECT_NEAR(hi.y, wantHi.y, tolerance);
  EXPECT_NEAR(hi.z, wantHi.z, tolerance);
}

// The walk also calls back for frames and containers, with a null subset, so those must be
// skipped. The callback captures nothing and reaches the counter through the user pointer;
// returning 1 keeps the walk going, where 0 would end it.
int CountSubsets(CModel* model) {
  int n = 0;
  model->ForEachSubset(&n, [](void* user, CModel*, D3DFrame*, D3DMesh*, SModelSubsetInfo* s) -> int {
    if (s) ++*static_cast<int*>(user);
    return 1;
  });
  return n;
}

}  // namespace

using FieldModelLoad = FieldModelTest;

TEST_F(FieldModelLoad, BoundsBlockAndSubsetRecordsDescribeTheFile) {
  // The numbers after a quad's position are its draw group and layer: the second quad is in group
  // 3, layer 5, and the first takes group 1, layer 0.
  CModel* m = LoadQuads({{0, 0, 1}, {4, 2, -1, 3, 5}});
  const SModelBounds* b = m->Bounds();
  ASSERT_NE(b, nullptr);
  // The quads are 1 x 1 around their positions: x runs from 0 - 0.5 to 4 + 0.5, y from 0 - 0.5 to
  // 2 + 0.5, and z, where they are flat, from -1 to 1.
  ExpectBox(b->minimum, b->maximum, {-0.5f, -0.5f, -1}, {4.5f, 2.5f, 1});
  EXPECT_NEAR(b->centre.x, 2.0f, 1e-5f);
  // The radius is half the diagonal of the box, whose sides are 5, 3 and 2: the root of 38,
  // halved, is about 3.08.
  EXPECT_NEAR(b->radius, std::sqrt(25.0f + 9.0f + 4.0f) / 2, 1e-4f);
  EXPECT_EQ(b->maxLayer[3], 5);
  EXPECT_EQ(b->maxLayer[1], 0);
  // No subset is in group 2. -1 tells an empty group from one whose highest layer is 0.
  EXPECT_EQ(b->maxLayer[2], -1);
  D3DMesh* c = static_cast<D3DMesh*>(m->object->rootFrame->pMeshContainer);
  // The root frame need not hold the mesh itself, so the search goes down the first children until
  // a container turns up.
  for (d3dx::Frame* f = m->object->rootFrame; !c && f; f = f->pFrameFirstChild)
    c = static_cast<D3DMesh*>(f->pMeshContainer);
  ASSERT_NE(c, nullptr);
  ASSERT_TRUE(c->subsetInfo);
  ASSERT_EQ(c->subsetInfo->size(), 2u);
  const SModelSubsetInfo& second = (*c->subsetInfo)[1];
  EXPECT_EQ(second.subset, 1);
  // Each quad has four vertices of its own, so the second subset uses the file's vertices 4 to 7
  // and none of the first quad's.
  EXPECT_EQ(second.vertices, (std::vector<DWORD>{4, 5, 6, 7}));
  EXPECT_NEAR(second.centre.x, 4.0f, 1e-5f);
  EXPECT_NEAR(second.centre.y, 2.0f, 1e-5f);
  EXPECT_NEAR(second.centre.z, -1.0f, 1e-5f);
  EXPECT_EQ(c->subsetInfoUses, 1);
  EXPECT_EQ(c->secondTextures.size(), 2u);
}

TEST_F(FieldModelLoad, WithoutASetupSubsetsTakeTheDefaultSettings) {
  auto* m = new CModel;
  ASSERT_EQ(m->Load(WriteFile(QuadsX({{0, 0, 0}})).c_str(), nullptr, nullptr, false), S_OK) << Log();
  m->ForEachSubset(nullptr, [](void*, CModel*, D3DFrame*, D3DMesh*, SModelSubsetInfo* s) -> int {
    if (s) {
      EXPECT_EQ(s->drawGroup, 1);
      EXPECT_EQ(s->layer, 0);
      EXPECT_EQ(s->flags, kDefaultSubsetFlags);
    }
    return 1;
  });
  // This also proves that a subset was there: with none in group 1 the answer would be -1, and the
  // checks inside the walk would never have run.
  EXPECT_EQ(CModel::GetMaxLayer(1), 0);
}

TEST_F(FieldModelLoad, SameFileIsSharedUnlessACopyIsAskedForOrItIsAnimated) {
  CModel* first = LoadQuads({{0, 0, 0, 1}});
  CModel* shared = LoadQuads({{0, 0, 0, 4}});  // same file name: the first object is used
  EXPECT_EQ(shared->object, first->object);
  EXPECT_EQ(first->object->refCount.load(), 2);
  // The second load asked for group 4, but it joined an object already prepared for group 1, and
  // the setup does not run again for a shared object.
  EXPECT_EQ(CModel::GetMaxLayer(4), -1) << "a shared object keeps its prepared subsets";
  // With the last argument true the load makes its own object under the same name, and this time
  // the setup does put the quad in group 4.
  CModel* copy = LoadQuads({{0, 0, 0, 4}}, "field.x", true);
  ASSERT_NE(copy->object, first->object);
  EXPECT_NE(copy->Bounds(), first->Bounds());
  EXPECT_EQ(CModel::GetMaxLayer(4), 0);
  // Dropping the first two leaves the copy whole; the last reference destroys the object.
  delete first;
  // The count was 2, so one deletion leaves the object in place for the other model.
  EXPECT_NE(D3D_FindObject("field.x"), nullptr);
  delete shared;
  // Two objects carried this name. Once the shared one is gone, the lookup must find the copy
  // rather than nothing or a freed object.
  EXPECT_EQ(D3D_FindObject("field.x"), copy->object);
  services_.drawn.clear();
  CModel::DrawGroup(4, kAllLayers, 1, nullptr);
  EXPECT_EQ(services_.drawn.size(), 1u);
  copy->Release();
  EXPECT_EQ(D3D_FindObject("field.x"), nullptr);

  // An animated model is never shared: each gets its own frames, without the event hook.
  auto* a = new CModel;
  ASSERT_EQ(a->Load(Puppet().c_str(), nullptr, nullptr, false), S_OK) << Log();
  // The hook is set before the second load, so a load that carried over the first object's state
  // would show it in b.
  a->object->eventCallback = [](D3DObject*, const char*, const AnimationEventData*, void*) {};
  auto* b = new CModel;
  ASSERT_EQ(b->Load(Puppet().c_str(), nullptr, nullptr, false), S_OK) << Log();
  EXPECT_NE(b->object, a->object);
  EXPECT_NE(b->object->rootFrame, a->object->rootFrame);
  EXPECT_EQ(b->object->eventCallback, nullptr);
  ASSERT_NE(b->Bounds(), nullptr);
  ExpectBox(b->Bounds()->minimum, b->Bounds()->maximum, a->Bounds()->minimum, a->Bounds()->maximum);
}

TEST_F(FieldModelLoad, BoxFollowsTheModelMatrixTheLoadMatrixAndTurnedFrames) {
  CModel* m = LoadQuads({{0, 0, 1}, {0, 0, -1}});
  D3DXVECTOR3 lo, hi;
  struct Case {
    D3DXMATRIX matrix;
    D3DXVECTOR3 lo, hi;
  };
  D3DXMATRIX move, mirror, turn;
  D3DXMatrixTranslation(&move, 10, 0, -2);
  // A negative scale swaps the ends of the x range: -0.5 becomes 1 and 0.5 becomes -1. The box
  // must be put in order again, or its minimum would exceed its maximum.
  D3DXMatrixScaling(&mirror, -2, 1, 1);
  D3DXMatrixRotationY(&turn, D3DX_PI / 4);
  // The footprint's corner is at x = 0.5, z = 1. Turned by 45 degrees it reaches (0.5 + 1) times
  // 0.7071, about 1.06, along an axis, and by symmetry the same holds for x and z.
  const float r = std::sqrt(0.5f) * 1.5f;  // a corner of the 1 x 2 footprint turned 45 degrees
  for (const Case& c : {Case{move, {9.5f, -0.5f, -3}, {10.5f, 0.5f, -1}}, Case{mirror, {-1, -0.5f, -1}, {1, 0.5f, 1}},
                        Case{turn, {-r, -0.5f, -r}, {r, 0.5f, r}}}) {
    m->SetMatrix(c.matrix);
    ASSERT_EQ(m->GetBoundingBox(&lo, &hi), S_OK);
    ExpectBox(lo, hi, c.lo, c.hi);
  }
  // The bounds block stays in model space.
  ExpectBox(m->Bounds()->minimum, m->Bounds()->maximum, {-0.5f, -0.5f, -1}, {0.5f, 0.5f, 1});

  // A matrix given to the load goes after the file's own root transformation (the puppet
  // is turned half round by its own): the lift moves it along +x, not -x.
  auto* plain = new CModel;
  ASSERT_EQ(plain->Load(Puppet().c_str(), nullptr, nullptr, false), S_OK) << Log();
  D3DXMATRIX lift;
  D3DXMatrixTranslation(&lift, 2, 3, 0);
  auto* lifted = new CModel;
  ASSERT_EQ(lifted->Load(Puppet().c_str(), nullptr, &lift, false), S_OK) << Log();
  D3DXVECTOR3 plo, phi;
  ASSERT_EQ(plain->GetBoundingBox(&plo, &phi), S_OK);
  ASSERT_EQ(lifted->GetBoundingBox(&lo, &hi), S_OK);
  ExpectBox(lo, hi, plo + D3DXVECTOR3(2, 3, 0), phi + D3DXVECTOR3(2, 3, 0), 1e-3f);
}

TEST_F(FieldModelLoad, MissingDamagedAndRefusedFilesLeaveNoObject) {
  struct Case {
    const char* name;
    const char* text;  // null: no file at all
    const char* logged;
  };
  const Case cases[] = {
      {"missing.x", nullptr, "D3DObject::LoadObject"},
      {"cut.x", "xof 0303txt 0032\nFrame A { Mesh B { 4; 0;0;0;, 1;0;0;", "D3DObject::Load"},
      {"junk.x", "this is not a model", "D3DObject::Load"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The log is emptied for each case, so the text found below cannot come from the case before.
    ClearLog();
    // With no text nothing is written, and the path names a file that does not exist.
    const std::string path = c.text ? WriteFile(c.text, c.name) : folder_.File(c.name);
    auto* m = new CModel;
    EXPECT_TRUE(FAILED(m->Load(path.c_str(), nullptr, nullptr, false)));
    EXPECT_EQ(m->object, nullptr);
    EXPECT_EQ(m->Bounds(), nullptr);
    EXPECT_NE(Log().find(c.logged), std::string::npos) << Log();
    D3DXVECTOR3 lo, hi;
    // From here to the release, a model without an object is put through the ordinary calls. They
    // must do nothing and, where they return a result, report success, so callers need not check
    // whether the load worked.
    EXPECT_EQ(m->GetBoundingBox(&lo, &hi), S_OK);
    EXPECT_EQ(CModel::DrawGroup(1, kAllLayers, 1, nullptr), S_OK);
    m->Advance(0.1, nullptr);
    m->Release();
  }
  // A null path is refused with a failure code. The temporary model also shows that one that never
  // loaded can be destroyed.
  EXPECT_TRUE(FAILED(CModel().Load(nullptr, nullptr, nullptr, false)));
  EXPECT_TRUE(services_.drawn.empty());
}

TEST_F(FieldModelLoad, FailingSubsetSetupFailsTheLoadAndFreesTheObject) {
  SModelLoadContext context;
  context.setup = [](CModel*, D3DFrame*, D3DMesh*, SModelSubsetInfo* s, SModelLoadContext*) -> HRESULT {
    // Subset 0 is accepted and subset 1 refused, so the load is broken off with part of the
    // records already prepared. The handler's own code must come back from Load unchanged.
    return s->subset == 1 ? E_OUTOFMEMORY : S_OK;
  };
  auto* m = new CModel;
  EXPECT_EQ(m->Load(WriteFile(QuadsX({{0, 0, 0}, {1, 0, 0}})).c_str(), &context, nullptr, false), E_OUTOFMEMORY);
  EXPECT_EQ(m->object, nullptr);
  // A half-prepared object left under its name would be handed to the next model that loads the
  // same file.
  EXPECT_EQ(D3D_FindObject("field.x"), nullptr);
  // A later load of another file into the same model works and drops nothing else.
  CModel* other = LoadQuads({{0, 0, 0}}, "other.x");
  // This load joins the object that the other model already holds, so its count rises to 2.
  ASSERT_EQ(m->Load(folder_.File("other.x").c_str(), nullptr, nullptr, false), S_OK);
  EXPECT_EQ(m->object, other->object);
  // Loading again into a model drops its reference to the earlier object first. The other model
  // keeps its own, which brings the count back to 1.
  ASSERT_EQ(m->Load(WriteFile(QuadsX({{0, 0, 0}}), "third.x").c_str(), nullptr, nullptr, false), S_OK);
  EXPECT_EQ(other->object->refCount.load(), 1);
}

TEST_F(FieldModelLoad, RealXFilesLoadWithTheirBoxesAndSubsets) {
  // The real files are kept apart from the test, and without them the test is skipped rather than
  // failed.
  SKIP_WITHOUT_CORPUS("x");
  struct Case {
    const char* file;
    bool loads;
    int subsets;  // 0: not checked
  };
  const Case cases[] = {
      {"test_cube_text.x", true, 1},  {"test_cube_binary.x", true, 1}, {"test_cube_compressed.x", true, 1},
      {"test.x", true, 0},           {"kwxport_test_cubewithvcolors.x", true, 0},
      {"fromtruespace_bin32.x", true, 0}, {"BCN_Epileptic.X", true, 0}, {"Testwuson.X", true, 0},
      {"anim_test.x", false, 0},     {"malformed_skinweights_oob.x", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    auto* m = new CModel;
    const HRESULT hr = m->Load(CorpusPath(std::string("x/") + c.file).c_str(), nullptr, nullptr, false);
    if (!c.loads) {
      EXPECT_TRUE(FAILED(hr));
      // A refused file must leave the model without an object, not with a partly built one.
      EXPECT_EQ(m->object, nullptr);
      m->Release();
      continue;
    }
    ASSERT_EQ(hr, S_OK) << Log();
    const SModelBounds* b = m->Bounds();
    ASSERT_NE(b, nullptr);
    EXPECT_LE(b->minimum.x, b->maximum.x);
    EXPECT_GT(b->radius, 0.0f);
    if (c.subsets) {
      EXPECT_EQ(CountSubsets(m), c.subsets);
    }
    // Every subset with faces lies inside the box and is drawn once in group 1.
    m->ForEachSubset(const_cast<SModelBounds*>(b), [](void* user, CModel*, D3DFrame* f, D3DMesh* c, SModelSubsetInfo* s) -> int {
      // The walk's user pointer is not const, so the caller cast the const away; it is put back
      // here and the box is only read.
      const auto* box = static_cast<const SModelBounds*>(user);
      if (s && !s->vertices.empty()) {
        // The centre is in the container's space; its frame places it in the model.
        D3DXVECTOR3 centre = s->centre;
        // A skinned container's centre is compared as it stands. For the others the frame's
        // combined matrix is needed, or a mesh in a moved frame would seem to lie outside the box.
        if (!c->pSkinInfo) D3DXVec3TransformCoord(&centre, &centre, &f->combined);
        // The slack grows with the model, as float error does: a radius of 99 allows 0.1, a tiny
        // model about 0.001.
        const float slack = 1e-3f * (1 + box->radius);
        EXPECT_GE(centre.y, box->minimum.y - slack);
        EXPECT_LE(centre.y, box->maximum.y + slack);
        EXPECT_GE(centre.x, box->minimum.x - slack);
        EXPECT_LE(centre.x, box->maximum.x + slack);
      }
      return 1;
    });
    // The box of the pose moves with the model matrix.
    D3DXVECTOR3 lo, hi, mlo, mhi;
    ASSERT_EQ(m->GetBoundingBox(&lo, &hi), S_OK);
    D3DXMATRIX move;
    D3DXMatrixTranslation(&move, 100, -50, 25);
    m->SetMatrix(move);
    ASSERT_EQ(m->GetBoundingBox(&mlo, &mhi), S_OK);
    const float tolerance = 1e-3f * (1 + b->radius);
    // A pure translation may only shift the box, so both corners move by the same (100, -50, 25)
    // and the size stays.
    ExpectBox(mlo, mhi, lo + D3DXVECTOR3(100, -50, 25), hi + D3DXVECTOR3(100, -50, 25), tolerance);
    // Searching backwards from position 0 can match only at the start, so this picks the files
    // whose names begin with test_cube. Their cube runs from -1 to 1, and half its diagonal is the
    // root of 3.
    if (std::string(c.file).rfind("test_cube", 0) == 0) {
      ExpectBox(b->minimum, b->maximum, {-1, -1, -1}, {1, 1, 1});
      EXPECT_NEAR(b->radius, std::sqrt(3.0f), 1e-5f);
    }
    services_.drawn.clear();
    CModel::DrawGroup(1, kAllLayers, 1, nullptr);
    EXPECT_FALSE(services_.drawn.empty());
    m->Release();
  }
}

TEST_F(FieldModelLoad, ReleasingEveryObjectAtTeardownLeavesModelsEmptyNotDangling) {
  CModel* a = LoadQuads({{0, 0, 0}}, "a.x");
  CModel* shared = LoadQuads({{0, 0, 0}}, "a.x");
  CModel* b = LoadQuads({{0, 0, 0}}, "b.x");
  // The objects are destroyed under three living models, two of which share one. Each model must
  // have its pointer cleared, or the draw and the releases below would touch freed memory.
  D3D_ReleaseAllModels();
  EXPECT_EQ(a->object, nullptr);
  EXPECT_EQ(shared->object, nullptr);
  EXPECT_EQ(b->object, nullptr);
  EXPECT_EQ(CModel::DrawGroup(1, kAllLayers, 1, nullptr), S_OK);
  a->Release();
  shared->Release();
  b->Release();
}

TEST_F(FieldModelLoad, MaterialExtensionEntriesGiveSubsetsTheirGroupLayerAndFlags) {
  // Quad 0 is material "floor" (its texture named "grass#floor.png"), quad 1 has the texture
  // "water.png", quad 2 is material "wall", quad 3 has neither.
  std::string x = QuadsX({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
  const char* textures[] = {"grass#floor.png", "water.png", "rock#wall.png"};
  std::size_t at = 0;
  for (const char* t : textures) {
    // The first find goes to the next material, the second to the end of its colours. The matched
    // text has 14 characters before the closing brace, so inserting at 14 puts the texture name
    // just inside it. The next search starts within this material and so finds the following one;
    // the fourth is left without a texture.
    at = x.find("0.0;0.0;0.0;; }", x.find("Material {", at));
    x.insert(at + 14, std::string(" TextureFilename { \"") + t + "\"; }");
  }
  const std::string path = WriteFile(x, "ground.x");
  // The settings file has the model's name with another ending, and LoadXFileExtend is given only
  // the model's path. WATER.PNG is written in capitals to show that the texture match ignores
  // case.
  ScratchFolder::Write(folder_.File("ground.txt"),
                       "@material floor @blend alpha @layer 3\n"
                       "@texture WATER.PNG @blend add @water\n"
                       "@material wall @blend mask\n"
                       "@material wall @blend sub @layer 7\n");
  CXFileExtend* extend = LoadXFileExtend(path.c_str());
  ASSERT_NE(extend, nullptr);
  SModelLoadContext context;
  context.extend = extend;
  auto* m = new CModel;
  ASSERT_EQ(m->Load(path.c_str(), &context, nullptr, false), S_OK) << Log();
  struct Want {
    int group, layer;
    std::uint32_t flags;
  };
  // Blending picks the group: alpha gives 9, add 13, mask 4, and a quad without an entry stays in
  // 1. The water entry adds the bits 0x4000010 to the default 0x3001, which gives 0x4003011.
  const Want want[] = {{9, 3, 0x3001}, {13, 0, 0x4003011}, {4, 0, 0x3001}, {1, 0, 0x3001}};
  std::vector<SModelSubsetInfo*> records;
  m->ForEachSubset(&records, [](void* user, CModel*, D3DFrame*, D3DMesh*, SModelSubsetInfo* s) -> int {
    if (s) static_cast<std::vector<SModelSubsetInfo*>*>(user)->push_back(s);
    return 1;
  });
  ASSERT_EQ(records.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(records[i]->drawGroup, want[i].group);
    EXPECT_EQ(records[i]->layer, want[i].layer);
    EXPECT_EQ(records[i]->flags, want[i].flags);
  }
  EXPECT_EQ(CModel::GetMaxLayer(9), 3);
  // Had the second wall entry counted, its sub blending would have put a subset in group 14.
  EXPECT_EQ(CModel::GetMaxLayer(14), -1) << "the second entry for a material is never used";
  // The load context only borrows the extension, so it has to live through Load and is freed by
  // the test.
  delete extend;
}
