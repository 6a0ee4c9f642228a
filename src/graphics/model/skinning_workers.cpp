#include "graphics/model/skinning_workers.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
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

// What waking a sleeping worker usually costs, the estimate before any is measured.
constexpr double kUsualWakeSeconds = 30e-6;

// Vertices of one part: a model with more is skinned as several parts, taken by whichever
// threads are free, so that a batch of a few large models is shared evenly (a part costs
// ~10 µs, well above what taking it does).
constexpr DWORD kPartVertices = 1024;

// A container being skinned: its vertex buffer stays locked until its last part is done.
// The fields are set under the worker lock when it starts; threads then take and finish its
// parts with the two counters alone, and the one that finishes the last part takes the lock
// again to end it.
struct Running {
  std::shared_ptr<D3DObject> owner;
  d3dx::Mesh* mesh = nullptr;  // the skinned mesh, locked while parts run
  void* target = nullptr;      // its locked vertex bytes
  DWORD vertices = 0;
  DWORD partSize = 0;
  DWORD parts = 0;
  std::atomic<DWORD> nextPart{0};   // the first part no thread has taken
  std::atomic<DWORD> partsLeft{0};  // parts not finished
  bool Takeable() const { return nextPart.load(std::memory_order_relaxed) < parts; }
};

// The worker lock guards the job lists and the threads. Workers that run out of jobs watch
// the waiting count for a moment before they sleep, so a batch that follows soon (the next
// model batch, or a flush's helpers) starts without waking anyone.
struct Pool {
  // What a batch reads to decide whether to skin a model at once, on one cache line: a small
  // batch comes once a frame, after the line has had time to leave the core's caches.
  // Workers asleep on `wake`: changed under the lock, read without it.
  alignas(64) std::atomic<int> sleepers{0};
  int threadCount = 0;  // threads.size(), for reading without the lock
  // The main thread's own.
  bool pending = false;
  bool woken = false;  // the open batch has woken the sleepers
  int batchDepth = 0;
  double queuedVertices = 0;  // in the open batch, since the last flush
  unsigned atOnce = 0;        // models skinned at once in batches (one in a few is timed)
  // Measured as skinning goes (estimates, updated without a lock): what a vertex costs, and
  // how long a sleeping worker takes from being woken to taking work.
  std::atomic<double> secondsPerVertex{3e-9};
  std::atomic<double> wakeSeconds{kUsualWakeSeconds};

  alignas(64) std::mutex lock;
  std::condition_variable wake;      // idle workers sleep here
  std::condition_variable finished;  // a flush sleeps here until every job is done
  std::map<D3DMesh*, std::shared_ptr<D3DObject>> jobs;  // queued, not started
  std::map<D3DMesh*, Running> running;  // started; queued again, a container waits for it
  std::vector<std::thread> threads;
  std::atomic<int> waiting{0};      // jobs and running containers with parts to take
  std::atomic<int> outstanding{0};  // jobs.size() + running.size()
  std::atomic<bool> quit{false};
  int requestedCount = 0;
  DWORD requestedPartSize = 0;
  int wakeUps = 0;
  std::atomic<std::int64_t> wokenAt{0};  // steady-clock nanoseconds of the last wake, or 0
};

std::int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Folds a new sample into a running estimate (an eighth of the way towards it).
void Blend(std::atomic<double>& estimate, double sample) {
  const double old = estimate.load(std::memory_order_relaxed);
  estimate.store(old + (sample - old) / 8, std::memory_order_relaxed);
}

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
// A batch wakes the sleeping workers when its estimated work is this many times the
// measured cost of a wake-up.
constexpr double kWakeMargin = 2;
constexpr std::chrono::microseconds kFlushWatch{100};

void Counted(Pool& p) {
  int takeable = static_cast<int>(p.jobs.size());
  for (const auto& [container, r] : p.running) takeable += r.Takeable();
  p.waiting.store(takeable, std::memory_order_release);
  p.outstanding.store(static_cast<int>(p.jobs.size() + p.running.size()), std::memory_order_release);
}

// Starts the first queued container that is not being skinned already; end() when none.
std::map<D3DMesh*, Running>::iterator StartJob(Pool& p) {
  auto job = std::find_if(p.jobs.begin(), p.jobs.end(), [&p](const auto& j) { return !p.running.count(j.first); });
  if (job == p.jobs.end()) return p.running.end();
  D3DMesh* container = job->first;
  auto started = p.running.try_emplace(container).first;
  Running& r = started->second;
  r.owner = std::move(job->second);
  p.jobs.erase(job);
  // A container that cannot be skinned has no parts: it keeps its previous vertices.
  d3dx::Mesh* target = D3DMesh::SkinTarget(container);
  if (target && SUCCEEDED(target->LockVertexBuffer(
                    (target->GetOptions() & d3dx::MESH_VB_DYNAMIC) ? D3DLOCK_DISCARD : 0, &r.target))) {
    r.mesh = target;
    r.vertices = target->GetNumVertices();
    r.partSize = p.requestedPartSize ? p.requestedPartSize : kPartVertices;
    r.parts = std::max<DWORD>(1, (r.vertices + r.partSize - 1) / r.partSize);
  }
  r.partsLeft.store(r.parts, std::memory_order_relaxed);
  return started;
}

// Takes, skins and finishes parts (of started containers first) until none is left to take;
// the lock is held on entry and on return. The models whose last part ran go to `done`
// (or, with `done` null, are let go here, under the worker lock: a model destroyed then
// takes the model lock). True when a part ran.
bool RunJobs(Pool& p, std::unique_lock<std::mutex>& lock, std::vector<d3dx::Matrix>* palette,
             std::vector<std::shared_ptr<D3DObject>>* done) {
  bool ran = false;
  for (;;) {
    auto job = std::find_if(p.running.begin(), p.running.end(), [](const auto& j) { return j.second.Takeable(); });
    if (job == p.running.end()) job = StartJob(p);
    if (job == p.running.end()) return ran;
    D3DMesh* container = job->first;
    Running& r = job->second;
    bool last = r.parts == 0;
    if (!last) {
      const DWORD parts = r.parts, partSize = r.partSize, vertices = r.vertices;
      void* target = r.target;
      DWORD part = r.nextPart.fetch_add(1, std::memory_order_relaxed);
      Counted(p);
      lock.unlock();
      // The next part is taken before this one counts as finished, so that the thread that
      // finishes the last part (and ends the container) is the last to touch its counters.
      while (part < parts) {
        const DWORD first = part * partSize;
        // Errors are not reported: the container keeps its previous vertices.
        const DWORD count = std::min(partSize, vertices - first);
        const std::int64_t start = NowNs();
        D3DMesh::SkinPart(container, palette, target, first, count);
        if (count >= 64) Blend(p.secondsPerVertex, static_cast<double>(NowNs() - start) * 1e-9 / count);
        ran = true;
        part = r.nextPart.fetch_add(1, std::memory_order_relaxed);
        if (r.partsLeft.fetch_sub(1, std::memory_order_acq_rel) == 1) last = true;
      }
      lock.lock();
      if (!last) continue;
      r.mesh->UnlockVertexBuffer();
    }
    std::shared_ptr<D3DObject> owner = std::move(r.owner);
    p.running.erase(job);
    Counted(p);
    if (done)
      done->push_back(std::move(owner));
    else
      owner.reset();
    if (p.jobs.empty() && p.running.empty()) p.finished.notify_all();
  }
}

bool HasTakeableJob(const Pool& p) {
  for (const auto& [container, r] : p.running)
    if (r.Takeable()) return true;
  for (const auto& j : p.jobs)
    if (p.running.count(j.first) == 0) return true;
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
    p.sleepers.fetch_add(1, std::memory_order_relaxed);
    p.wake.wait(lock, [&p] { return p.quit.load(std::memory_order_relaxed) || HasTakeableJob(p); });
    p.sleepers.fetch_sub(1, std::memory_order_relaxed);
    if (const std::int64_t woken = p.wokenAt.exchange(0, std::memory_order_relaxed))
      Blend(p.wakeSeconds, static_cast<double>(NowNs() - woken) * 1e-9);
  }
}

int PoolSize() {
  Pool& p = ThePool();
  return p.requestedCount > 0 ? p.requestedCount : SkinningWorkersFor(platform::UsableCoreCount());
}

}  // namespace

void BeginSkinningBatch() { ++ThePool().batchDepth; }

void EndSkinningBatch() {
  Pool& p = ThePool();
  if (--p.batchDepth <= 0) {
    p.batchDepth = 0;
    if (p.pending) D3DMesh::WaitForSkinning();
    // A wake-up measured on a moment's overload would otherwise keep the workers asleep for
    // good: each batch that wakes nobody takes the estimate a step back towards the usual.
    if (!p.woken && p.queuedVertices > 0) Blend(p.wakeSeconds, kUsualWakeSeconds);
    p.queuedVertices = 0;
    p.woken = false;
  }
}

int SkinningBatchDepth() { return ThePool().batchDepth; }

bool SkinningPending() { return ThePool().pending; }

int SkinningWorkersFor(int physicalCores) {
  if (physicalCores < 1) physicalCores = 1;
  return std::max(2, std::min(physicalCores - 1, 8));
}

void SetSkinningWorkerCount(int count) { ThePool().requestedCount = count; }

void SetSkinningPartSize(int vertices) {
  ThePool().requestedPartSize = vertices > 0 ? static_cast<DWORD>(vertices) : 0;
}

int SkinningThreadCount() {
  Pool& p = ThePool();
  std::lock_guard<std::mutex> lock(p.lock);
  return static_cast<int>(p.threads.size());
}

d3dx::Mesh* D3DMesh::SkinTarget(D3DMesh* c) {
  if (!c || !c->pSkinInfo || !c->skinSource || !c->MeshData.pMesh) return nullptr;
  const d3dx::SkinInfo& skin = *c->pSkinInfo;
  d3dx::Mesh& source = *c->skinSource;
  d3dx::Mesh& target = *c->MeshData.pMesh;
  if (c->boneMatrices.size() < skin.GetNumBones()) return nullptr;
  // Both buffers must hold the skin's vertices in its layout, or skinning would overrun them.
  if (source.GetNumVertices() != skin.GetNumVertices() || target.GetNumVertices() != skin.GetNumVertices() ||
      source.GetNumBytesPerVertex() != skin.VertexStride() || target.GetNumBytesPerVertex() != skin.VertexStride())
    return nullptr;
  return &target;
}

HRESULT D3DMesh::SkinPart(D3DMesh* c, std::vector<d3dx::Matrix>* palette, void* target, DWORD first, DWORD count) {
  const d3dx::SkinInfo& skin = *c->pSkinInfo;
  const DWORD bones = skin.GetNumBones();
  if (palette->size() < bones) palette->resize(bones + 64);
  for (DWORD i = 0; i < bones; ++i)
    (*palette)[i] = d3dx::MatrixMultiply(*skin.GetBoneOffsetMatrix(i), *c->boneMatrices[i]);
  // The source is shared by every copy of the model and only read here: its bytes are read
  // without locking it (a lock writes the mesh's lock state, which copies skinned at once on
  // other workers would race on).
  return skin.UpdateSkinnedMesh(palette->data(), nullptr, c->skinSource->VertexBytes(), target, first, count);
}

HRESULT D3DMesh::Skin(D3DMesh* c, std::vector<d3dx::Matrix>* palette) {
  d3dx::Mesh* target = SkinTarget(c);
  if (!target) return D3DERR_INVALIDCALL;
  void* to = nullptr;
  HRESULT hr = target->LockVertexBuffer((target->GetOptions() & d3dx::MESH_VB_DYNAMIC) ? D3DLOCK_DISCARD : 0, &to);
  if (SUCCEEDED(hr)) {
    hr = SkinPart(c, palette, to, 0, target->GetNumVertices());
    target->UnlockVertexBuffer();
  }
  return hr;
}

HRESULT D3DMesh::UpdateSkin(D3DMesh* c) {
  if (SkinningPending()) WaitForSkinning();
  if (!c || !c->pSkinInfo) return S_OK;
  std::lock_guard<std::mutex> lock(MainSkinLock());
  return Skin(c, &MainPalette());
}

namespace {

// Skins the container on the calling thread; one such skinning in kTimedAtOnce measures
// what a vertex costs (reading the clock twice is a few per cent of a small model's
// skinning, which the estimate does not need every time).
constexpr unsigned kTimedAtOnce = 8;

HRESULT SkinAtOnce(Pool& p, D3DMesh* c, double vertices) {
  std::lock_guard<std::mutex> skinLock(MainSkinLock());
  const bool timed = vertices >= 64 && p.atOnce++ % kTimedAtOnce == 0;
  const std::int64_t start = timed ? NowNs() : 0;
  D3DMesh::Skin(c, &MainPalette());  // errors are not reported, as for the workers' parts
  if (timed) Blend(p.secondsPerVertex, static_cast<double>(NowNs() - start) * 1e-9 / vertices);
  return S_OK;
}

}  // namespace

HRESULT D3DObject::QueueSkinning(D3DMesh* c) {
  Pool& p = ThePool();
  if (p.batchDepth < 1) return D3DMesh::UpdateSkin(c);
  if (!c || !c->pSkinInfo) return S_OK;
  // Sleeping workers are woken once the batch holds more work than waking them costs (with
  // a margin); until then, while every worker sleeps, the calling thread skins each model
  // at once, as it would outside a batch. While nothing of the batch is queued (the usual
  // case for a small batch) that decision takes no lock: the batch's figures are the
  // calling thread's own, and the estimates and the sleepers are read as they stand.
  const double vertices = c->pSkinInfo->GetNumVertices();
  const bool worthWaking = (p.queuedVertices + vertices) * p.secondsPerVertex.load(std::memory_order_relaxed) >=
                           kWakeMargin * p.wakeSeconds.load(std::memory_order_relaxed);
  p.queuedVertices += vertices;
  const bool allAsleep = p.threadCount > 0 && p.sleepers.load(std::memory_order_relaxed) == p.threadCount;
  if (!p.woken && !worthWaking && allAsleep && !p.pending) return SkinAtOnce(p, c, vertices);
  std::unique_lock<std::mutex> lock(p.lock);
  // With jobs of the batch queued, a model already queued is queued again instead.
  if (!p.woken && !worthWaking && allAsleep && !p.jobs.count(c) && !p.running.count(c)) {
    lock.unlock();
    return SkinAtOnce(p, c, vertices);
  }
  p.jobs[c] = SharedReference();
  Counted(p);
  p.pending = true;
  if (p.threads.empty()) {
    p.quit.store(false, std::memory_order_relaxed);
    const int n = PoolSize();
    for (int i = 0; i < n; ++i) p.threads.emplace_back(WorkerLoop);
    p.threadCount = n;
  }
  // Watching workers see the count and help at once.
  if (!p.woken && p.sleepers.load(std::memory_order_relaxed) > 0 && worthWaking) {
    p.woken = true;
    ++p.wakeUps;
    p.wokenAt.store(NowNs(), std::memory_order_relaxed);
    p.wake.notify_all();
  }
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
      p.finished.wait(lock, [&p] { return p.jobs.empty() && p.running.empty(); });
    }
  }
  p.pending = false;
  done.clear();
  GetModelServices().FinishDeferredReleases();
}

int SkinningWakeUps() { return ThePool().wakeUps; }

void D3D_ShutdownSkinning() {
  Pool& p = ThePool();
  std::vector<std::thread> threads;
  {
    std::lock_guard<std::mutex> lock(p.lock);
    p.quit.store(true, std::memory_order_relaxed);
    p.wake.notify_all();
    threads.swap(p.threads);
    p.threadCount = 0;
  }
  // A worker finishes the jobs it finds before it ends.
  for (std::thread& t : threads) t.join();
  p.pending = false;
  GetModelServices().FinishDeferredReleases();
}
