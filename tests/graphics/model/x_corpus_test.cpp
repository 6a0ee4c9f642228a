// X models written by real exporters (text, 32-bit binary, compressed; animated skinned
// characters; one deliberately malformed file). The counts were taken from the files by a
// separate reader: frames, meshes, vertices after splitting positions by their normals, and
// triangles after fanning the polygons.
#include <cmath>
#include <map>

#include "corpus.h"
#include "graphics/model/d3dx/hierarchy.h"
#include "graphics/model/model_fixture.h"
#include "platform/result_codes.h"

namespace {

// One row serves two tests: the counts and the rest set are checked with the plain hierarchy
// loader, the refusal with the model loader. A file can therefore pass the first and be refused in
// the second, as anim_test.x is.
struct XCase {
  const char* file;
  UINT frames, meshes, vertices, faces;
  const char* restSet;   // a set whose keys at time 0 are the frames' rest pose, or null
  UINT animated;         // animations of that set
  const char* refusal;   // the model loader's log line when it refuses the file, or null
};

const XCase kModels[] = {
    {"BCN_Epileptic.X", 57, 3, 3014, 5126, "Epileptisch", 57, nullptr},
    {"Testwuson.X", 39, 1, 3205, 3732, "Wuson_Bind", 39, nullptr},
    // Its skin names two bones that have no frame: the model loader refuses it.
    {"anim_test.x", 4, 1, 1720, 840, "cylinder_test", 4, "X file: bone \"joint3\" has no frame"},
    {"fromtruespace_bin32.x", 1, 1, 4132, 6656, nullptr, 0, nullptr},
    {"kwxport_test_cubewithvcolors.x", 1, 1, 24, 12, nullptr, 0, nullptr},
    {"test.x", 1, 1, 24, 12, nullptr, 0, nullptr},
    {"test_cube_text.x", 2, 1, 24, 12, nullptr, 0, nullptr},
    {"test_cube_binary.x", 2, 1, 24, 12, nullptr, 0, nullptr},
    {"test_cube_compressed.x", 2, 1, 24, 12, nullptr, 0, nullptr},
};

// Frames and containers as plain records, for reading a file without the engine's models.
class PlainAllocator final : public d3dx::AllocateHierarchyInterface {
 public:
  // A null name becomes an empty one, which Poses later skips.
  HRESULT CreateFrame(const char* name, d3dx::Frame** out) override {
    *out = new d3dx::Frame;
    (*out)->Name = name ? name : "";
    return S_OK;
  }
  // The two unnamed parameters are not kept. The materials are copied, so the caller's array need
  // not outlive the call; a count of 0 gives an empty list. The skin is shared with the container.
  HRESULT CreateMeshContainer(const char* name, const d3dx::MeshData& data, const d3dx::XMaterial* materials,
                              const void*, DWORD count, const DWORD*, std::shared_ptr<d3dx::SkinInfo> skin,
                              d3dx::MeshContainer** out) override {
    auto* c = new d3dx::MeshContainer;
    c->Name = name ? name : "";
    c->MeshData = data;
    c->Materials.assign(materials, materials + count);
    c->NumMaterials = count;
    c->pSkinInfo = std::move(skin);
    *out = c;
    return S_OK;
  }
  // Pairs with the new in CreateFrame, which is why FrameDestroy must be given this same
  // allocator.
  HRESULT DestroyFrame(d3dx::Frame* frame) override {
    delete frame;
    return S_OK;
  }
  HRESULT DestroyMeshContainer(d3dx::MeshContainer* c) override {
    delete c;
    return S_OK;
  }
};

struct Counts {
  UINT frames = 0, meshes = 0, vertices = 0, faces = 0;
};

// Siblings are walked in the loop and only children recurse, so the stack grows with the depth of
// the tree and not with its width. Counts are added to what n already holds, and a null frame adds
// nothing. Each container must have a mesh.
void Count(const d3dx::Frame* f, Counts* n) {
  for (; f; f = f->pFrameSibling) {
    ++n->frames;
    for (const d3dx::MeshContainer* c = f->pMeshContainer; c; c = c->pNextMeshContainer) {
      ++n->meshes;
      n->vertices += c->MeshData.pMesh->GetNumVertices();
      n->faces += c->MeshData.pMesh->GetNumFaces();
    }
    Count(f->pFrameFirstChild, n);
  }
}

// Copies the matrices as they are at the moment of the call. Frames without a name are left out,
// since they could not be matched later; of two frames with the same name the one visited last
// stays.
void Poses(d3dx::Frame* f, std::map<std::string, d3dx::Matrix>* out) {
  for (; f; f = f->pFrameSibling) {
    if (!f->Name.empty()) (*out)[f->Name] = f->TransformationMatrix;
    Poses(f->pFrameFirstChild, out);
  }
}

// The largest gap between two matching elements: if one pair differs by 0.25 and another by 0.5,
// the result is 0.5.
float Difference(const d3dx::Matrix& a, const d3dx::Matrix& b) {
  float most = 0;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) most = std::max(most, std::fabs(a.m[i][j] - b.m[i][j]));
  return most;
}

}  // namespace

using XCorpus = ModelTest;

TEST_F(XCorpus, EachModelHasItsFramesMeshesAndRestPoseAtTimeZero) {
  SKIP_WITHOUT_CORPUS("x");
  for (const XCase& c : kModels) {
    SCOPED_TRACE(c.file);
    const std::vector<std::uint8_t> bytes = ReadCorpusFile(std::string("x/") + c.file);
    ASSERT_FALSE(bytes.empty());
    PlainAllocator allocate;
    d3dx::Frame* root = nullptr;
    std::shared_ptr<d3dx::AnimationController> controller;
    ASSERT_EQ(d3dx::LoadMeshHierarchyFromXInMemory(bytes.data(), bytes.size(), d3dx::MESH_MANAGED, &allocate, nullptr,
                                                   &root, &controller),
              S_OK)
        << Log();
    Counts n;
    Count(root, &n);
    EXPECT_EQ(n.frames, c.frames);
    EXPECT_EQ(n.meshes, c.meshes);
    EXPECT_EQ(n.vertices, c.vertices);
    EXPECT_EQ(n.faces, c.faces);
    // Checks both directions: a file without a set, such as test.x, must give no controller, and a
    // file with one must give it.
    EXPECT_EQ(controller != nullptr, c.restSet != nullptr);
    if (c.restSet && controller) {
      std::map<std::string, d3dx::Matrix> rest, posed;
      // Must come before AdvanceTime, which writes the animated pose into the same
      // TransformationMatrix fields.
      Poses(root, &rest);
      std::shared_ptr<d3dx::AnimationSet> set;
      ASSERT_EQ(controller->GetAnimationSetByName(c.restSet, &set), S_OK);
      EXPECT_EQ(set->GetNumAnimations(), c.animated);
      // The track needs its set, its position and its enabling before the advance; advancing by 0
      // then applies the keys at time 0 without moving on.
      controller->SetTrackAnimationSet(0, set);
      controller->SetTrackPosition(0, 0);
      controller->SetTrackEnable(0, TRUE);
      ASSERT_EQ(controller->AdvanceTime(0, nullptr), S_OK);
      Poses(root, &posed);
      // Counts the frames that are off instead of failing on each, so a broken file gives one
      // message and not up to 57. The tolerance of 1e-4 per element leaves room for rounding
      // between keys and matrices.
      int wrong = 0;
      for (const auto& [name, matrix] : rest)
        if (Difference(matrix, posed[name]) > 1e-4f) ++wrong;
      EXPECT_EQ(wrong, 0) << "frames off their rest pose at time 0";
    }
    d3dx::FrameDestroy(root, &allocate);
  }
}

TEST_F(XCorpus, ModelLoaderTakesEachFileOrRefusesItWithItsLogLine) {
  SKIP_WITHOUT_CORPUS("x");
  struct Refusal {
    const char* file;
    const char* line;
  };
  // Rows without a refusal keep a null line, which below means that the file must load.
  std::vector<Refusal> all;
  for (const XCase& c : kModels) all.push_back({c.file, c.refusal});
  // Kept out of kModels, so the counting test never reads this file; it has no counts to compare.
  all.push_back({"malformed_skinweights_oob.x", "X file: skin weight of bone \"Cube\" names vertex 1000000"});
  for (const Refusal& r : all) {
    SCOPED_TRACE(r.file);
    // Otherwise a line logged for an earlier file could satisfy the search for this one.
    ClearLog();
    D3DObject* m = Load(CorpusPath(std::string("x/") + r.file));
    if (r.line) {
      EXPECT_EQ(m, nullptr);
      EXPECT_NE(Log().find(r.line), std::string::npos) << Log();
    } else {
      ASSERT_NE(m, nullptr) << Log();
      EXPECT_NE(m->rootFrame, nullptr);
    }
    // A file that should have been refused but loaded still gets here, because EXPECT goes on, and
    // must be released too.
    if (m) m->Release();
  }
}

// The exporter names the mesh "mesh_Box01" in the frame "Box01" and its three materials inline.
TEST_F(XCorpus, AnExportedMeshKeepsTheNamesOfItsInlineMaterials) {
  SKIP_WITHOUT_CORPUS("x");
  D3DObject* m = Load(CorpusPath("x/kwxport_test_cubewithvcolors.x"));
  ASSERT_NE(m, nullptr) << Log();
  // The table gives this file a single frame, so its mesh hangs on the root.
  auto* box = static_cast<D3DMesh*>(m->rootFrame->pMeshContainer);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->Name, "mesh_Box01");
  // The comparison covers the order as well, and an element without a value would not equal an
  // empty name.
  EXPECT_EQ(box->materialNames, (std::vector<std::optional<std::string>>{"bottom", "top", "side"}));
  m->Release();
}

TEST_F(XCorpus, CompressedAndBinaryCubesHoldTheVerticesOfTheTextCube) {
  SKIP_WITHOUT_CORPUS("x");
  // Returns an empty vector when the file does not load or has no mesh.
  auto vertices = [&](const char* file) {
    D3DObject* m = Load(CorpusPath(std::string("x/") + file));
    std::vector<std::uint8_t> out;
    if (!m) return out;
    // Goes down to the first child if there is one, else on to the sibling, and never back up.
    // That is enough for the cubes, which have two frames.
    d3dx::Frame* f = m->rootFrame;
    while (f && !f->pMeshContainer) f = f->pFrameFirstChild ? f->pFrameFirstChild : f->pFrameSibling;
    if (f) {
      const d3dx::Mesh& mesh = *f->pMeshContainer->MeshData.pMesh;
      // Copied before Release, as the bytes belong to the model's mesh.
      out.assign(mesh.VertexBytes(), mesh.VertexBytes() + mesh.GetNumVertices() * mesh.GetNumBytesPerVertex());
    }
    m->Release();
    return out;
  };
  const std::vector<std::uint8_t> text = vertices("test_cube_text.x");
  // A cube has 8 corners, each split by the normals of 3 faces, hence 24 vertices of 12 + 12 + 8 =
  // 32 bytes. Asserting the size first also keeps three failed loads from comparing equal as empty
  // vectors.
  ASSERT_EQ(text.size(), 24u * 32u) << Log();  // position, normal, one set of texture coordinates
  EXPECT_EQ(vertices("test_cube_binary.x"), text);
  EXPECT_EQ(vertices("test_cube_compressed.x"), text);
}
