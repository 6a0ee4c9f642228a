#include "graphics/model/skinning_workers.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "graphics/model/d3d_object.h"
#include "graphics/model/model_services.h"
#include "platform/cpu_cores.h"
#include "platform/result_codes.h"

namespace {

// The worker lock guards the job lists and the threads. Workers that run out of jobs watch
// the waiting count for a moment before they sleep, so a batch that follows soon (the next
// model batch, or a flush's helpers) starts without waking anyone.
struct Pool {
  std::mutex lock;
  std::condition_variable wake;      // idle workers sleep here
  std::condition_variable finished;  // a flush sleeps here until every job is done
  std::map<D3DMesh*, std::shared_ptr<D3DObject>> jobs;
  std::set<D3DMesh*> inProgress;
  std::vector<std::thread> threads;
  std::atomic<int> waiting{0};      // jobs.size(), for workers watching without the lock
  std::atomic<int> outstanding{0};  // jobs.size() + inProgress.size()
  std::atomic<bool> quit{false};
  int sleepers = 0;
  // The main thread's own.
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

void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#else
  std::this_thread::yield();
#endif
}

// Watches `done` for up to `limit` without taking a lock; true once it holds.
template <class Done>
bool SpinUntil(Done done, std::chrono::microseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  for (int i = 0;; ++i) {
    if (done()) return true;
    if ((i & 63) == 63 && std::chrono::steady_clock::now() >= until) return false;
    CpuRelax();
  }
}

constexpr std::chrono::microseconds kWorkerWatch{200};
constexpr std::chrono::microseconds kFlushWatch{100};

void Counted(Pool& p) {
  p.waiting.store(static_cast<int>(p.jobs.size()), std::memory_order_release);
  p.outstanding.store(static_cast<int>(p.jobs.size() + p.inProgress.size()), std::memory_order_release);
}

// Takes and skins waiting containers (not one another thread is skinning) until none is
// left; the lock is held on entry and on return. The models whose jobs ran go to `done`
// (or, with `done` null, are let go here, under the worker lock: a model destroyed then
// takes the model lock). True when a job ran.
bool RunJobs(Pool& p, std::unique_lock<std::mutex>& lock, std::vector<d3dx::Matrix>* palette,
             std::vector<std::shared_ptr<D3DObject>>* done) {
  bool ran = false;
  for (;;) {
    auto job = std::find_if(p.jobs.begin(), p.jobs.end(),
                            [&p](const auto& j) { return p.inProgress.count(j.first) == 0; });
    if (job == p.jobs.end()) return ran;
    D3DMesh* container = job->first;
    std::shared_ptr<D3DObject> owner = std::move(job->second);
    p.jobs.erase(job);
    p.inProgress.insert(container);
    Counted(p);
    lock.unlock();
    // Errors are not reported: the container keeps its previous vertices.
    D3DMesh::Skin(container, palette);
    lock.lock();
    p.inProgress.erase(container);
    Counted(p);
    if (done)
      done->push_back(std::move(owner));
    else
      owner.reset();
    if (p.jobs.empty() && p.inProgress.empty()) p.finished.notify_all();
    ran = true;
  }
}

bool HasTakeableJob(const Pool& p) {
  for (const auto& j : p.jobs)
    if (p.inProgress.count(j.first) == 0) return true;
  return false;
}

void WorkerLoop() {
  Pool& p = ThePool();
  std::vector<d3dx::Matrix> palette;
  std::unique_lock<std::mutex> lock(p.lock);
  for (;;) {
    RunJobs(p, lock, &palette, nullptr);
    if (p.quit.load(std::memory_order_relaxed)) break;
    lock.unlock();
    const bool more = SpinUntil(
        [&p] { return p.waiting.load(std::memory_order_acquire) > 0 || p.quit.load(std::memory_order_relaxed); },
        kWorkerWatch);
    lock.lock();
    // (A waiting job that another worker is skinning now is left to that worker.)
    if (more && HasTakeableJob(p)) continue;
    ++p.sleepers;
    p.wake.wait(lock, [&p] { return p.quit.load(std::memory_order_relaxed) || HasTakeableJob(p); });
    --p.sleepers;
  }
}

int PoolSize() {
  Pool& p = ThePool();
  return p.requestedCount > 0 ? p.requestedCount : SkinningWorkersFor(platform::PhysicalCoreCount());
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
  // The source is shared by every copy of the model and only read here: its bytes are read
  // without locking it (a lock writes the mesh's lock state, which copies skinned at once on
  // other workers would race on).
  void* to = nullptr;
  HRESULT hr = target.LockVertexBuffer((target.GetOptions() & d3dx::MESH_VB_DYNAMIC) ? D3DLOCK_DISCARD : 0, &to);
  if (SUCCEEDED(hr)) {
    hr = skin.UpdateSkinnedMesh(palette->data(), nullptr, source.VertexBytes(), to);
    target.UnlockVertexBuffer();
  }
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
  Counted(p);
  p.pending = true;
  if (p.threads.empty()) {
    p.quit.store(false, std::memory_order_relaxed);
    const int n = PoolSize();
    for (int i = 0; i < n; ++i) p.threads.emplace_back(WorkerLoop);
  }
  // A sleeping worker is woken for each job; watching ones see the count.
  if (p.sleepers > 0) p.wake.notify_one();
  return S_OK;
}

void D3DMesh::WaitForSkinning() {
  Pool& p = ThePool();
  // The flushing thread does not sit idle while workers wake up: it takes waiting
  // containers too, with its own palette, so the jobs are shared among one thread more and
  // a worker that is slow to be scheduled holds nothing up. Then it waits for the jobs
  // still running (watching for a moment first: they usually end within it). The models it
  // skinned are let go once the flush is over, outside every lock.
  std::vector<std::shared_ptr<D3DObject>> done;
  {
    std::lock_guard<std::mutex> skinLock(MainSkinLock());
    std::unique_lock<std::mutex> lock(p.lock);
    RunJobs(p, lock, &MainPalette(), &done);
    if (p.outstanding.load(std::memory_order_relaxed) > 0) {
      lock.unlock();
      SpinUntil([&p] { return p.outstanding.load(std::memory_order_acquire) == 0; }, kFlushWatch);
      lock.lock();
      p.finished.wait(lock, [&p] { return p.jobs.empty() && p.inProgress.empty(); });
    }
  }
  p.pending = false;
  done.clear();
  GetModelServices().FinishDeferredReleases();
}

void D3D_ShutdownSkinning() {
  Pool& p = ThePool();
  std::vector<std::thread> threads;
  {
    std::lock_guard<std::mutex> lock(p.lock);
    p.quit.store(true, std::memory_order_relaxed);
    p.wake.notify_all();
    threads.swap(p.threads);
  }
  // A worker finishes the jobs it finds before it ends.
  for (std::thread& t : threads) t.join();
  p.pending = false;
  GetModelServices().FinishDeferredReleases();
}
