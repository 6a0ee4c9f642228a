#include "graphics/model/skinning_workers.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "graphics/model/d3d_object.h"
#include "graphics/model/model_services.h"
#include "graphics/model/thread_event.h"
#include "platform/cpu_cores.h"
#include "platform/result_codes.h"

namespace {

// The worker lock guards everything in Pool except the batch depth and the pending flag,
// which only the main thread touches.
struct Pool {
  std::mutex lock;
  std::map<D3DMesh*, std::shared_ptr<D3DObject>> jobs;
  std::set<D3DMesh*> inProgress;
  std::vector<std::unique_ptr<ThreadEvent>> idle;  // manual-reset: set while the worker waits
  std::vector<std::unique_ptr<ThreadEvent>> work;  // auto-reset: wakes the worker
  std::vector<std::thread> threads;
  int lastWorker = -1;
  bool quit = false;
  bool pending = false;
  int batchDepth = 0;
  int requestedCount = 0;
};

Pool& ThePool() {
  static Pool pool;
  return pool;
}

// The main thread's immediate skinning has its own palette and lock.
std::mutex& MainSkinLock() {
  static std::mutex lock;
  return lock;
}
std::vector<d3dx::Matrix>& MainPalette() {
  static std::vector<d3dx::Matrix> palette;
  return palette;
}

void WorkerLoop(int i) {
  Pool& p = ThePool();
  std::vector<d3dx::Matrix> palette;
  for (;;) {
    std::unique_lock<std::mutex> lock(p.lock);
    p.idle[i]->Reset();
    while (!p.jobs.empty()) {
      auto job = std::find_if(p.jobs.begin(), p.jobs.end(),
                              [&p](const auto& j) { return p.inProgress.count(j.first) == 0; });
      if (job == p.jobs.end()) {
        // Every waiting container is being skinned by another worker right now.
        lock.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
        lock.lock();
        continue;
      }
      D3DMesh* container = job->first;
      std::shared_ptr<D3DObject> owner = std::move(job->second);
      p.jobs.erase(job);
      p.inProgress.insert(container);
      lock.unlock();
      // Errors are not reported: the container keeps its previous vertices.
      D3DMesh::Skin(container, &palette);
      lock.lock();
      p.inProgress.erase(container);
      // The model may be destroyed here, under the worker lock (then it takes the model lock).
      owner.reset();
    }
    if (p.quit) break;
    lock.unlock();
    std::this_thread::yield();
    lock.lock();
    if (p.work[i]->TryWait()) continue;
    p.idle[i]->Set();
    lock.unlock();
    p.work[i]->Wait();
  }
  p.idle[i]->Set();
}

int PoolSize() {
  Pool& p = ThePool();
  return p.requestedCount > 0 ? p.requestedCount : SkinningWorkersFor(platform::PhysicalCoreCount());
}

void WaitForAllIdle(Pool& p) {
  // Only the main thread wakes workers, and it is here; so an idle event once set stays set
  // and waiting for each in turn is waiting for all at once.
  for (auto& e : p.idle) e->Wait();
}

}  // namespace

void BeginSkinningBatch() { ++ThePool().batchDepth; }

void EndSkinningBatch() {
  Pool& p = ThePool();
  if (--p.batchDepth <= 0) {
    p.batchDepth = 0;
    if (p.pending) D3DMesh::WaitForSkinning();
  }
}

int SkinningBatchDepth() { return ThePool().batchDepth; }

bool SkinningPending() { return ThePool().pending; }

int SkinningWorkersFor(int physicalCores) {
  if (physicalCores < 1) physicalCores = 1;
  return std::max(2, std::min(physicalCores - 1, 8));
}

void SetSkinningWorkerCount(int count) { ThePool().requestedCount = count; }

int SkinningThreadCount() {
  Pool& p = ThePool();
  std::lock_guard<std::mutex> lock(p.lock);
  return static_cast<int>(p.threads.size());
}

HRESULT D3DMesh::Skin(D3DMesh* c, std::vector<d3dx::Matrix>* palette) {
  if (!c || !c->pSkinInfo || !c->skinSource || !c->MeshData.pMesh) return D3DERR_INVALIDCALL;
  const d3dx::SkinInfo& skin = *c->pSkinInfo;
  d3dx::Mesh& source = *c->skinSource;
  d3dx::Mesh& target = *c->MeshData.pMesh;
  const DWORD bones = skin.GetNumBones();
  if (c->boneMatrices.size() < bones) return D3DERR_INVALIDCALL;
  // Both buffers must hold the skin's vertices in its layout, or skinning would overrun them.
  if (source.GetNumVertices() != skin.GetNumVertices() || target.GetNumVertices() != skin.GetNumVertices() ||
      source.GetNumBytesPerVertex() != skin.VertexStride() || target.GetNumBytesPerVertex() != skin.VertexStride())
    return D3DERR_INVALIDCALL;
  if (palette->size() < bones) palette->resize(bones + 64);
  for (DWORD i = 0; i < bones; ++i)
    (*palette)[i] = d3dx::MatrixMultiply(*skin.GetBoneOffsetMatrix(i), *c->boneMatrices[i]);
  void* from = nullptr;
  void* to = nullptr;
  HRESULT hr = source.LockVertexBuffer(D3DLOCK_READONLY, &from);
  if (FAILED(hr)) return hr;
  hr = target.LockVertexBuffer((target.GetOptions() & d3dx::MESH_VB_DYNAMIC) ? D3DLOCK_DISCARD : 0, &to);
  if (SUCCEEDED(hr)) {
    hr = skin.UpdateSkinnedMesh(palette->data(), nullptr, from, to);
    target.UnlockVertexBuffer();
  }
  source.UnlockVertexBuffer();
  return hr;
}

HRESULT D3DMesh::UpdateSkin(D3DMesh* c) {
  if (SkinningPending()) WaitForSkinning();
  if (!c || !c->pSkinInfo) return S_OK;
  std::lock_guard<std::mutex> lock(MainSkinLock());
  return Skin(c, &MainPalette());
}

HRESULT D3DObject::QueueSkinning(D3DMesh* c) {
  Pool& p = ThePool();
  if (p.batchDepth < 1) return D3DMesh::UpdateSkin(c);
  if (!c || !c->pSkinInfo) return S_OK;
  std::lock_guard<std::mutex> lock(p.lock);
  p.jobs[c] = SharedReference();
  p.quit = false;
  p.pending = true;
  const int n = PoolSize();
  if (p.threads.empty()) {
    p.idle.clear();
    p.work.clear();
    for (int i = 0; i < n; ++i) {
      p.idle.push_back(std::make_unique<ThreadEvent>(true, false));
      p.work.push_back(std::make_unique<ThreadEvent>(false, true));
    }
    for (int i = 0; i < n; ++i) p.threads.emplace_back(WorkerLoop, i);
  }
  // Wake the next idle worker in turn; when none is idle the busy ones take the job.
  const int count = static_cast<int>(p.threads.size());
  for (int k = 1; k <= count; ++k) {
    const int i = (p.lastWorker + k) % count;
    if (p.idle[i]->TryWait()) {
      p.lastWorker = i;
      p.idle[i]->Reset();
      p.work[i]->Set();
      break;
    }
  }
  return S_OK;
}

void D3DMesh::WaitForSkinning() {
  Pool& p = ThePool();
  // The flushing thread does not sit idle while workers wake up: it takes waiting
  // containers too, with its own palette, so the jobs are shared among one thread more and
  // a worker that is slow to be scheduled holds nothing up. The models it skinned are let
  // go once the flush is over, outside every lock.
  std::vector<std::shared_ptr<D3DObject>> done;
  {
    std::lock_guard<std::mutex> skinLock(MainSkinLock());
    std::unique_lock<std::mutex> lock(p.lock);
    for (;;) {
      auto job = std::find_if(p.jobs.begin(), p.jobs.end(),
                              [&p](const auto& j) { return p.inProgress.count(j.first) == 0; });
      if (job == p.jobs.end()) break;
      D3DMesh* container = job->first;
      done.push_back(std::move(job->second));
      p.jobs.erase(job);
      p.inProgress.insert(container);
      lock.unlock();
      D3DMesh::Skin(container, &MainPalette());
      lock.lock();
      p.inProgress.erase(container);
    }
    // A worker that is idle while no job waits has nothing to finish: only the others are
    // woken, to run their job loop once more before they go idle.
    const bool waiting = !p.jobs.empty();
    for (std::size_t i = 0; i < p.threads.size(); ++i) {
      if (!waiting && p.idle[i]->TryWait()) continue;
      p.idle[i]->Reset();
      p.work[i]->Set();
    }
  }
  WaitForAllIdle(p);
  p.pending = false;
  done.clear();
  GetModelServices().FinishDeferredReleases();
}

void D3D_ShutdownSkinning() {
  Pool& p = ThePool();
  {
    std::lock_guard<std::mutex> lock(p.lock);
    p.quit = true;
    for (std::size_t i = 0; i < p.threads.size(); ++i) {
      p.idle[i]->Reset();
      p.work[i]->Set();
    }
  }
  WaitForAllIdle(p);
  for (std::thread& t : p.threads) t.join();
  {
    std::lock_guard<std::mutex> lock(p.lock);
    p.threads.clear();
    p.work.clear();
    p.idle.clear();
    p.lastWorker = -1;
  }
  p.pending = false;
  GetModelServices().FinishDeferredReleases();
}
