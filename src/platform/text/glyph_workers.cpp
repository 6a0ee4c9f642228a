/*
 * Renders batches of characters on a small thread pool while the caller collects the results.
 * Start queues the batch's shared data; workers join the front batch and draw indices from its
 * counter, while Take renders a character still free or waits for the worker that has it. An
 * atomic state per character settles who renders it and moves from free to taken to done, never
 * back. The pool's mutex guards the queue, the thread list and the quit flag.
 */
#include "platform/text/glyph_workers.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <tuple>

#include "platform/cpu_cores.h"
#include "platform/text/font_file_memory.h"
#include "platform/text/glyph_render.h"

namespace platform::text {

namespace {

enum : int { kFree = 0, kTaken = 1, kDone = 2 };

}  // namespace

// Held by the batch and by the workers busy with it, so a worker can finish after the batch object
// is gone. Style, origin and characters are set before queuing and only read afterwards, which is
// why they need no lock.
struct GlyphBatch::Shared {
  struct Result {
    // The thread that moves this to kTaken alone writes the other fields; they may be read once it
    // is kDone.
    std::atomic<int> state{kFree};
    Status status = Status::Ok;
    GlyphCoverage coverage;
    std::vector<unsigned char> bits;
  };
  RenderStyle style;
  float x = 0, y = 0;
  std::vector<char32_t> characters;
  std::unique_ptr<Result[]> results;
  std::atomic<std::size_t> next{0};  // the first character no worker has tried to take

  // Keeps a copy of the coverage rendered into a face's slot.
  void Keep(Result& r, Status status, const GlyphCoverage& coverage) {
    r.status = status;
    r.coverage = coverage;
    // The slot is overwritten by the next glyph loaded, so the rows are copied: a pitch of 24 and
    // height of 20 keep 480 bytes. Null rows stay null.
    if (coverage.rows) {
      const std::size_t bytes = static_cast<std::size_t>(std::abs(coverage.pitch)) * coverage.height;
      r.bits.assign(coverage.rows, coverage.rows + bytes);
      r.coverage.rows = r.bits.data();
    }
  }
  // Claims character i for the calling thread.
  bool Claim(std::size_t i) {
    // A failed exchange overwrites `expected`, hence a fresh local for each attempt.
    int expected = kFree;
    return results[i].state.compare_exchange_strong(expected, kTaken, std::memory_order_acq_rel);
  }
  void Finish(std::size_t i) {
    // The release pairs with the acquire in Take, making the result visible to whoever sees kDone.
    results[i].state.store(kDone, std::memory_order_release);
    results[i].state.notify_all();
  }
};

namespace {

// A worker's own FreeType library and the faces it has opened, by file, face and size.
class WorkerFaces {
 public:
  ~WorkerFaces() {
    // Faces go before the library that made them.
    for (auto& [key, face] : faces_)
      if (face) FT_Done_Face(face);
    if (library_) FT_Done_FreeType(library_);
  }
  FT_Face Face(const RenderStyle& style) {
    if (!library_ && FT_Init_FreeType(&library_) != 0) {
      library_ = nullptr;
      return nullptr;
    }
    // The pixel size is set on the face itself, so each em size needs its own.
    auto key = std::make_tuple(style.file, style.index, style.em);
    auto found = faces_.find(key);
    if (found != faces_.end()) return found->second;
    FT_Face face = nullptr;
    if (NewSharedFace(library_, style.file, style.index, &face) != 0 ||
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(style.em)) != 0) {
      if (face) FT_Done_Face(face);
      face = nullptr;
    }
    // A failed open is stored as null too and is not tried again by this worker.
    return faces_[key] = face;
  }

 private:
  FT_Library library_ = nullptr;
  std::map<std::tuple<std::string, int, int>, FT_Face> faces_;
};

struct Pool {
  // Workers still running at exit are ended here (StopEngine normally ends them first).
  ~Pool() {
    {
      // Set under the lock so that a worker about to sleep cannot miss the wake-up.
      std::lock_guard guard(lock);
      quit = true;
    }
    wake.notify_all();
    for (std::thread& t : threads) t.join();
  }
  std::mutex lock;
  std::condition_variable wake;
  std::deque<std::shared_ptr<GlyphBatch::Shared>> batches;
  std::vector<std::thread> threads;
  bool quit = false;
};

Pool& ThePool() {
  static Pool pool;
  return pool;
}

void WorkerLoop() {
  Pool& p = ThePool();
  WorkerFaces faces;
  for (;;) {
    std::shared_ptr<GlyphBatch::Shared> batch;
    {
      std::unique_lock lock(p.lock);
      p.wake.wait(lock, [&p] { return p.quit || !p.batches.empty(); });
      if (p.quit) return;
      // The batch stays at the front so that other workers can join it.
      batch = p.batches.front();
    }
    const std::size_t count = batch->characters.size();
    // A face this worker cannot open leaves the batch to the others and the taker.
    FT_Face face = faces.Face(batch->style);
    for (; face;) {
      // Relaxed order is enough: the counter just hands out distinct indices, and Claim decides
      // ownership.
      const std::size_t i = batch->next.fetch_add(1, std::memory_order_relaxed);
      if (i >= count) break;
      if (!batch->Claim(i)) continue;
      GlyphCoverage coverage;
      const Status status = RenderGlyph(face, batch->characters[i], batch->style, batch->x, batch->y, &coverage);
      batch->Keep(batch->results[i], status, coverage);
      batch->Finish(i);
    }
    std::lock_guard lock(p.lock);
    // The first worker to run out removes the batch; the comparison keeps later ones from popping
    // its successor.
    if (!p.batches.empty() && p.batches.front() == batch) p.batches.pop_front();
  }
}

}  // namespace

int GlyphWorkerCount() {
  // Leaves one core to the caller: 1 core gives 0 workers, 4 give 3, 16 give 4.
  static const int count = std::clamp(UsableCoreCount() - 1, 0, 4);
  return count;
}

void StopGlyphWorkers() {
  Pool& p = ThePool();
  std::vector<std::thread> threads;
  {
    std::lock_guard lock(p.lock);
    p.quit = true;
    p.batches.clear();
    // Joined outside the lock, which the workers need in order to leave their wait. A worker
    // inside a batch goes through it before it looks at quit.
    threads.swap(p.threads);
  }
  p.wake.notify_all();
  for (std::thread& t : threads) t.join();
  std::lock_guard lock(p.lock);
  p.quit = false;
}

// The font must outlive the batch, as Take may render through it. A single character is not
// queued, and Take renders it.
std::unique_ptr<GlyphBatch> GlyphBatch::Start(TextFont& font, std::vector<char32_t> characters, float x, float y) {
  std::unique_ptr<GlyphBatch> batch(new GlyphBatch);
  batch->font_ = &font;
  auto shared = std::make_shared<Shared>();
  shared->style = font.Style();
  shared->x = x;
  shared->y = y;
  shared->characters = std::move(characters);
  shared->results = std::make_unique<Shared::Result[]>(shared->characters.size());
  batch->shared_ = shared;
  const int workers = GlyphWorkerCount();
  if (workers > 0 && shared->characters.size() > 1) {
    Pool& p = ThePool();
    std::lock_guard lock(p.lock);
    if (p.threads.empty())
      for (int i = 0; i < workers; ++i) p.threads.emplace_back(WorkerLoop);
    p.batches.push_back(shared);
    p.wake.notify_all();
  }
  return batch;
}

GlyphBatch::~GlyphBatch() {
  if (!shared_) return;
  // Ends the handing out: with 50 characters and the counter at 12, the next worker draws 50 and
  // stops.
  shared_->next.store(shared_->characters.size(), std::memory_order_relaxed);
  Pool& p = ThePool();
  std::lock_guard lock(p.lock);
  auto found = std::find(p.batches.begin(), p.batches.end(), shared_);
  if (found != p.batches.end()) p.batches.erase(found);
}

std::size_t GlyphBatch::Size() const { return shared_->characters.size(); }

Status GlyphBatch::Take(std::size_t i, GlyphCoverage* out) {
  *out = GlyphCoverage{};
  if (i >= shared_->characters.size()) return Status::InvalidParameter;
  Shared::Result& r = shared_->results[i];
  // A repeated Take fails the claim, finds kDone and returns the stored result without rendering
  // again.
  if (shared_->Claim(i)) {
    GlyphCoverage coverage;
    const Status status = font_->Render(shared_->characters[i], shared_->x, shared_->y, &coverage);
    shared_->Keep(r, status, coverage);
    shared_->Finish(i);
  } else {
    for (int state = r.state.load(std::memory_order_acquire); state != kDone;
         state = r.state.load(std::memory_order_acquire))
      r.state.wait(state, std::memory_order_acquire);
  }
  *out = r.coverage;
  return r.status;
}

}  // namespace platform::text
