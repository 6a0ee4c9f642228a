/*
 * Skins loaded models with and without the worker pool and compares the resulting vertex bytes.
 * QueueSkinning does its work at once outside a batch; inside one it leaves it pending until the
 * outermost EndSkinningBatch or a Render. The number of workers, the part size and the batch depth
 * are process-wide state, so the fixture puts them back after each test. Vertices copies the
 * buffer as a reference, and the vertex version tells how often it was changed.
 */
#include <cstring>

#include "frontend/system_report.h"
#include "graphics/model/model_fixture.h"
#include "graphics/model/model_registry.h"
#include "graphics/model/skinning_workers.h"

namespace {

// Looks at the first container of the root frame and nowhere else; the model must carry its mesh
// there, since nothing checks for null.
D3DMesh* Figure(D3DObject* m) { return static_cast<D3DMesh*>(m->rootFrame->pMeshContainer); }

// The result is a copy, so it stays valid as a reference while the mesh is cleared and skinned
// again.
std::vector<std::uint8_t> Vertices(D3DObject* m) {
  const d3dx::Mesh& mesh = *Figure(m)->MeshData.pMesh;
  return {mesh.VertexBytes(), mesh.VertexBytes() + mesh.GetNumVertices() * mesh.GetNumBytesPerVertex()};
}

}  // namespace

class Skinning : public ModelTest {
 protected:
  // A failed ASSERT returns from the test with its batch still open, at whatever depth, so the
  // loop ends batches until none is left.
  void TearDown() override {
    while (SkinningBatchDepth() > 0) EndSkinningBatch();
    ModelTest::TearDown();
    // Without this the next test would run with this one's pool and part size; part size 0 means
    // whole models.
    SetSkinningWorkerCount(0);
    SetSkinningPartSize(0);
  }

  // Models posed at different moments of the walk, ready to be skinned.
  std::vector<D3DObject*> Crowd(int n) {
    std::vector<D3DObject*> models;
    D3DObject* first = Load(ModelDataPath("character.x"));
    // EXPECT does not stop the helper, so a failed load returns an empty vector and callers must
    // check the size before indexing. They also own the models and release each one.
    EXPECT_NE(first, nullptr);
    if (!first) return models;
    models.push_back(first);
    for (int i = 1; i < n; ++i) models.push_back(first->Duplicate());
    for (int i = 0; i < n; ++i) {
      models[i]->SetAnimationByName("walk", 0);
      // Model 0 stays at time 0 and model 5 is moved on by 0.185, which gives them different poses
      // from one file.
      models[i]->Update(0.037 * i);
    }
    return models;
  }
};

TEST_F(Skinning, PoolSizeFollowsThePhysicalCores) {
  // The expected size is one less than the cores, held between 2 and 8: 4 cores give 3, 9 give 8,
  // 32 still 8, and 0 (no count known) gives 2.
  const int cases[][2] = {{0, 2}, {1, 2}, {2, 2}, {3, 2}, {4, 3}, {9, 8}, {16, 8}, {32, 8}};
  for (const auto& c : cases) EXPECT_EQ(SkinningWorkersFor(c[0]), c[1]) << c[0] << " cores";
  const SystemReport* report = GetSystemReport();
  EXPECT_GE(report->physicalCores, 1);
  EXPECT_EQ(GetSystemReport(), report);
}

TEST_F(Skinning, OutsideABatchAContainerIsSkinnedAtOnceWithoutThreads) {
  D3DObject* m = Load(ModelDataPath("character.x"));
  ASSERT_NE(m, nullptr);
  // The version rising by exactly one before any batch call shows that the work was finished when
  // QueueSkinning returned.
  const std::uint64_t before = Figure(m)->MeshData.pMesh->VertexVersion();
  EXPECT_EQ(m->QueueSkinning(Figure(m)), S_OK);
  EXPECT_EQ(Figure(m)->MeshData.pMesh->VertexVersion(), before + 1);
  EXPECT_EQ(SkinningThreadCount(), 0);
  EXPECT_FALSE(SkinningPending());
  m->Release();
}

TEST_F(Skinning, PoolAndInlineSkinningGiveIdenticalVertices) {
  std::vector<D3DObject*> crowd = Crowd(12);
  ASSERT_EQ(crowd.size(), 12u);
  std::vector<std::vector<std::uint8_t>> inline_;
  for (D3DObject* m : crowd) {
    ASSERT_EQ(m->QueueSkinning(Figure(m)), S_OK);
    inline_.push_back(Vertices(m));
  }
  // With equal poses, a pool that wrote one model's result into another could still pass the
  // comparisons below.
  EXPECT_NE(inline_[0], inline_[5]);  // the poses differ
  const DWORD vertices = Figure(crowd[0])->MeshData.pMesh->GetNumVertices();
  // Parts of 4 must be smaller than the model, or that round would not split anything.
  ASSERT_GT(vertices, 4u);
  // Whole models, then parts that do not divide the model (the last one short), parts of a
  // single vertex, and parts one short of the model.
  for (int partSize : {0, 4, 1, static_cast<int>(vertices) - 1}) {
    for (int workers : {1, 2, 4}) {
      std::vector<std::uint64_t> versions;
      for (D3DObject* m : crowd) {
        d3dx::Mesh& mesh = *Figure(m)->MeshData.pMesh;
        void* v = nullptr;
        mesh.LockVertexBuffer(0, &v);
        std::memset(v, 0, mesh.GetNumVertices() * mesh.GetNumBytesPerVertex());
        mesh.UnlockVertexBuffer();
        // Read after the clearing, so whatever the lock did to the counter is already in the
        // baseline. The zeros keep vertices of an earlier round from passing as fresh ones.
        versions.push_back(mesh.VertexVersion());
      }
      SetSkinningWorkerCount(workers);
      SetSkinningPartSize(partSize);
      BeginSkinningBatch();
      for (D3DObject* m : crowd) ASSERT_EQ(m->QueueSkinning(Figure(m)), S_OK);
      EXPECT_EQ(SkinningThreadCount(), workers);
      EndSkinningBatch();
      EXPECT_FALSE(SkinningPending());
      for (std::size_t i = 0; i < crowd.size(); ++i) {
        EXPECT_EQ(Vertices(crowd[i]), inline_[i]) << workers << " workers, parts of " << partSize;
        // One skinning is one change of the vertices, however many parts it had.
        EXPECT_EQ(Figure(crowd[i])->MeshData.pMesh->VertexVersion(), versions[i] + 1) << partSize;
      }
      // Stops the threads so that the next round starts a pool of its own size.
      D3D_ShutdownSkinning();
      EXPECT_EQ(SkinningThreadCount(), 0);
    }
  }
  SetSkinningPartSize(0);
  for (D3DObject* m : crowd) m->Release();
}

// A batch of one model costs far less than waking a worker: sleeping workers are left
// asleep and the calling thread skins it (workers still watching may take it instead).
TEST_F(Skinning, ABatchTooSmallForTheWorkersWakesNone) {
  std::vector<D3DObject*> crowd = Crowd(2);
  ASSERT_EQ(crowd.size(), 2u);
  ASSERT_EQ(crowd[1]->QueueSkinning(Figure(crowd[1])), S_OK);
  const std::vector<std::uint8_t> expected = Vertices(crowd[1]);
  // This first batch is there to get the pool started; the wake-up count is read after it, so that
  // its own wake-ups are not held against the second batch.
  SetSkinningWorkerCount(2);
  BeginSkinningBatch();
  crowd[0]->QueueSkinning(Figure(crowd[0]));
  EndSkinningBatch();
  ASSERT_EQ(SkinningThreadCount(), 2);
  const int wakeUps = SkinningWakeUps();
  d3dx::Mesh& mesh = *Figure(crowd[1])->MeshData.pMesh;
  void* v = nullptr;
  mesh.LockVertexBuffer(0, &v);
  std::memset(v, 0, mesh.GetNumVertices() * mesh.GetNumBytesPerVertex());
  mesh.UnlockVertexBuffer();
  BeginSkinningBatch();
  crowd[1]->QueueSkinning(Figure(crowd[1]));
  EndSkinningBatch();
  EXPECT_FALSE(SkinningPending());
  EXPECT_EQ(SkinningWakeUps(), wakeUps);
  EXPECT_EQ(Vertices(crowd[1]), expected);
  for (D3DObject* m : crowd) m->Release();
}

TEST_F(Skinning, ModelReleasedWhileQueuedIsDestroyedAfterItsJob) {
  D3DObject* m = Load(ModelDataPath("character.x"));
  ASSERT_NE(m, nullptr);
  int released = 0;
  m->releaseCallback = [](D3DObject*, void* arg) { ++*static_cast<int*>(arg); };
  m->releaseArg = &released;
  SetSkinningWorkerCount(2);
  BeginSkinningBatch();
  BeginSkinningBatch();  // nested: only the outermost end flushes
  m->QueueSkinning(Figure(m));
  // The same container is queued twice, yet the model must be destroyed once, and not before both
  // jobs are done with it.
  m->QueueSkinning(Figure(m));
  m->Release();
  EndSkinningBatch();
  EXPECT_TRUE(SkinningPending());
  EndSkinningBatch();
  EXPECT_FALSE(SkinningPending());
  EXPECT_EQ(released, 1);
  // The lists of live objects and meshes are shared, so they are read under the model lock.
  std::lock_guard<std::recursive_mutex> lock(ModelLock());
  EXPECT_TRUE(LiveObjects().empty());
  EXPECT_TRUE(LiveMeshes().empty());
}

TEST_F(Skinning, RenderingWhileSkinningIsPendingFlushesFirst) {
  std::vector<D3DObject*> crowd = Crowd(4);
  ASSERT_EQ(crowd.size(), 4u);
  SetSkinningWorkerCount(3);
  BeginSkinningBatch();
  for (D3DObject* m : crowd) m->QueueSkinning(Figure(m));
  EXPECT_TRUE(SkinningPending());
  // Render has to finish the queued jobs before it uses the vertices. The batch stays open, so it
  // still needs its EndSkinningBatch, which then finds nothing pending.
  EXPECT_EQ(crowd[0]->Render(), S_OK);
  EXPECT_FALSE(SkinningPending());
  EndSkinningBatch();
  for (D3DObject* m : crowd) m->Release();
}
