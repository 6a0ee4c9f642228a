/*
 * Worker threads turn picture files into decoded images, optionally with a resampled texture
 * level, before the drawing side needs them. A path enters through Request or Defer, waits in a
 * queue, is decoded by Work outside the lock, and leaves through Take or Forget. One mutex guards
 * the entry table, both queues and the byte count; a path sits in a queue exactly while its entry
 * is Queued or Deferred, so each change of state updates both. The free functions at the end wrap
 * one shared loader that has its own mutex, and once that loader has ended, new requests are
 * refused.
 */
#include "graphics/picture_loader.h"

#include <algorithm>
#include <string>
#include <utility>

#include "core/files/file_access.h"
#include "platform/local_memory.h"

// Asking for zero workers still gives one. The threads start in the body, when all members are
// already constructed, because Work uses the mutex, the queue and the reader at once.
PictureLoader::PictureLoader(Reader reader, unsigned workers, std::size_t byte_limit)
    : reader_(std::move(reader)), byte_limit_(byte_limit) {
  workers = std::max(1u, workers);
  for (unsigned i = 0; i < workers; ++i) workers_.emplace_back([this] { Work(); });
}

// The workers must be joined before the members they use go, and destroying a std::thread that is
// still joinable ends the program.
PictureLoader::~PictureLoader() { Shutdown(); }

bool PictureLoader::Request(PictureRequest request) {
  if (request.path.empty()) return false;
  std::lock_guard lock(mutex_);
  if (stopping_) return false;
  if (auto it = entries_.find(request.path); it != entries_.end()) {
    // A path already queued, running or done is refused, so it is never decoded twice at a time.
    // This branch comes before the limit check, so a kept picture can be queued even when the
    // limit has been reached.
    if (it->second.state != State::Deferred) return false;
    // Wanted now: it goes ahead of the others kept.
    deferred_.erase(std::remove(deferred_.begin(), deferred_.end(), request.path), deferred_.end());
    it->second.state = State::Queued;
    queue_.push_back(request.path);
    queued_.notify_one();
    return true;
  }
  // Only finished pictures count in held_, so the limit is soft: with 95 of 100 bytes held, a
  // request is still accepted and may finish at 120.
  if (held_ >= byte_limit_) return false;
  // The path is copied first because the request, path included, is moved into the entry below.
  const std::string path = request.path;
  Entry& entry = entries_[path];
  entry.request = std::move(request);
  queue_.push_back(path);
  queued_.notify_one();
  return true;
}

// Unlike Request, this wakes no worker, and it refuses a path that has an entry in whatever state.
bool PictureLoader::Defer(PictureRequest request) {
  if (request.path.empty()) return false;
  std::lock_guard lock(mutex_);
  if (stopping_ || held_ >= byte_limit_ || entries_.count(request.path)) return false;
  const std::string path = request.path;
  Entry& entry = entries_[path];
  entry.request = std::move(request);
  entry.state = State::Deferred;
  deferred_.push_back(path);
  return true;
}

void PictureLoader::StartDeferred() {
  std::lock_guard lock(mutex_);
  if (deferred_.empty()) return;
  for (std::string& path : deferred_) {
    // at() finds each path because whatever removes a Deferred entry also takes its path out of
    // deferred_.
    entries_.at(path).state = State::Queued;
    queue_.push_back(std::move(path));
  }
  deferred_.clear();
  queued_.notify_all();
}

std::unique_ptr<DecodedPicture> PictureLoader::Take(const std::string& path) {
  std::unique_lock lock(mutex_);
  auto it = entries_.find(path);
  if (it == entries_.end()) return nullptr;
  if (it->second.state == State::Queued || it->second.state == State::Deferred) {
    // Loading it here is sooner than waiting for a worker to start it.
    auto& list = it->second.state == State::Queued ? queue_ : deferred_;
    list.erase(std::remove(list.begin(), list.end(), path), list.end());
    entries_.erase(it);
    return nullptr;
  }
  // The lock is released while waiting, so other threads may insert entries, which can rehash the
  // table and invalidate iterators, or erase this one. The predicate therefore looks the path up
  // again at each wake-up; a missing entry means the decode failed or was forgotten.
  done_.wait(lock, [&] {
    it = entries_.find(path);
    return it == entries_.end() || it->second.state != State::Running;
  });
  if (it == entries_.end()) return nullptr;
  std::unique_ptr<DecodedPicture> picture = std::move(it->second.picture);
  held_ -= it->second.bytes;
  entries_.erase(it);
  return picture;
}

void PictureLoader::Forget() {
  std::lock_guard lock(mutex_);
  // The iterator moves on before the call, since ForgetEntry may erase the element it is given.
  for (auto it = entries_.begin(); it != entries_.end();) ForgetEntry(it++);
}

void PictureLoader::Forget(const std::string& path) {
  std::lock_guard lock(mutex_);
  if (auto it = entries_.find(path); it != entries_.end()) ForgetEntry(it);
}

void PictureLoader::ForgetEntry(std::unordered_map<std::string, Entry>::iterator it) {
  Entry& entry = it->second;
  // A running entry must stay in the table, because its worker looks it up again after decoding;
  // the mark makes that worker drop the result.
  if (entry.state == State::Running) {
    entry.forgotten = true;
    return;
  }
  if (entry.state != State::Done) {
    auto& list = entry.state == State::Queued ? queue_ : deferred_;
    list.erase(std::remove(list.begin(), list.end(), it->first), list.end());
  }
  // Queued and kept entries have zero bytes, so the subtraction changes the count only for a
  // finished picture.
  held_ -= entry.bytes;
  entries_.erase(it);
}

// Sets the stop flag and drops waiting paths under the lock, then joins without it, because a
// worker in mid-decode needs the mutex to store its result. A second call finds no threads and
// does nothing more.
void PictureLoader::Shutdown() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    for (const std::string& path : queue_) entries_.erase(path);
    for (const std::string& path : deferred_) entries_.erase(path);
    queue_.clear();
    deferred_.clear();
  }
  queued_.notify_all();
  for (std::thread& worker : workers_)
    if (worker.joinable()) worker.join();
  workers_.clear();
}

bool PictureLoader::Idle() const {
  std::lock_guard lock(mutex_);
  for (const auto& [path, entry] : entries_)
    if (entry.state == State::Queued || entry.state == State::Running) return false;
  return true;
}

std::size_t PictureLoader::HeldBytes() const {
  std::lock_guard lock(mutex_);
  return held_;
}

std::size_t PictureLoader::Outstanding() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

// Holds the mutex except during Decode. The stop flag is tested before the queue, so a stopping
// worker takes no further path.
void PictureLoader::Work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    queued_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
    if (stopping_) return;
    const std::string path = std::move(queue_.front());
    queue_.pop_front();
    auto it = entries_.find(path);
    if (it == entries_.end()) continue;
    it->second.state = State::Running;
    // A copy, because the entry may only be read under the mutex and Decode runs without it.
    const PictureRequest request = it->second.request;
    lock.unlock();
    std::unique_ptr<DecodedPicture> picture = Decode(request);
    lock.lock();
    // The entry is still there: Take waits while it runs, and Shutdown and Forget leave running
    // ones.
    Entry& entry = entries_.at(path);
    if (entry.forgotten) {
      entries_.erase(path);
    } else if (picture) {
      // Counts the file bytes, the pixels at four bytes each, the indices and the prepared level.
      // The sum is kept in the entry so that Take and ForgetEntry subtract exactly what was added
      // here.
      entry.bytes = picture->bytes.size() + picture->image.pixels.size() * sizeof(std::uint32_t) +
                    picture->image.indices.size() + picture->level.bytes.size();
      held_ += entry.bytes;
      entry.picture = std::move(picture);
      entry.state = State::Done;
    } else {
      // Nothing to take: the load reads the file itself (and reports it), and a later request
      // may try again.
      entries_.erase(path);
    }
    // All waiters share this condition whatever their path, and they must also wake when the entry
    // was erased, so every outcome notifies all.
    done_.notify_all();
  }
}

// Runs on several workers at once without the mutex, so the reader must tolerate concurrent calls.
// An empty file counts as a failure, and the decoder's error text is dropped.
std::unique_ptr<DecodedPicture> PictureLoader::Decode(const PictureRequest& request) const {
  auto picture = std::make_unique<DecodedPicture>();
  if (!reader_ || !reader_(request.path, &picture->bytes) || picture->bytes.empty()) return nullptr;
  std::string error;
  if (!platform::image::DecodeImage(picture->bytes.data(), picture->bytes.size(), &picture->image, &error))
    return nullptr;
  if (request.divisor == 0) return picture;
  const unsigned divisor = request.divisor;
  const unsigned side = PictureTextureSide(picture->image.info.width, picture->image.info.height, divisor);
  platform::gpu::PreparedLevel& level = picture->level;
  level.width = level.height = side;
  // A divisor above 1 shrinks the picture, so linear filtering replaces whatever filter was
  // requested.
  level.filter = divisor > 1 ? D3DX_FILTER_LINEAR : request.filter;
  level.colour_key = request.colour_key;
  // Without memory for it the load prepares the level itself.
  if (!platform::gpu::PrepareLevel(picture->image, side, side, level.filter, level.colour_key, &level.bytes))
    level.bytes.Free();
  return picture;
}

// Doubles the side until it covers the longer divided edge: 640 x 480 with divisor 2 wants 320 and
// gives 512. Divisor 0 acts as 1, an empty picture gives 1, and the side stops at 32768.
unsigned PictureTextureSide(unsigned width, unsigned height, unsigned divisor) {
  divisor = std::max(1u, divisor);
  const unsigned wanted = std::max(width / divisor, height / divisor);
  unsigned side = 1;
  while (side < wanted && side < (1u << 15)) side <<= 1;
  return side;
}

namespace {

// Pictures come from disk or the mounted archives; a file that is not there is left to the
// load, which reports it.
bool ReadPictureFile(const std::string& path, std::vector<std::uint8_t>* bytes) {
  if (!LocateFile(path.c_str(), nullptr, nullptr)) return false;
  DWORD size = 0;
  void* block = LoadWholeFile(path.c_str(), &size);
  if (!block) return false;
  const auto* p = static_cast<const std::uint8_t*>(block);
  bytes->assign(p, p + size);
  LocalFree(block);
  return true;
}

// Pictures asked for ahead but not yet shown: a few scenes' worth.
constexpr std::size_t kGameLoaderBytes = std::size_t{96} << 20;

std::mutex g_gameLoaderMutex;
std::unique_ptr<PictureLoader> g_gameLoader;
bool g_gameLoaderEnded = false;

}  // namespace

PictureLoader& GamePictureLoader() {
  std::lock_guard lock(g_gameLoaderMutex);
  if (!g_gameLoader) {
    g_gameLoader = std::make_unique<PictureLoader>(ReadPictureFile, 2, kGameLoaderBytes);
    // A loader first used after the end is shut down at once, so callers still get a valid
    // reference whose requests are refused.
    if (g_gameLoaderEnded) g_gameLoader->Shutdown();
  }
  return *g_gameLoader;
}

void StartDeferredPictures() {
  std::lock_guard lock(g_gameLoaderMutex);
  if (g_gameLoader) g_gameLoader->StartDeferred();
}

void ForgetDecodedPictures() {
  std::lock_guard lock(g_gameLoaderMutex);
  if (g_gameLoader) g_gameLoader->Forget();
}

void ForgetDecodedPicture(const std::string& path) {
  std::lock_guard lock(g_gameLoaderMutex);
  if (g_gameLoader) g_gameLoader->Forget(path);
}

void EndPictureLoader() {
  std::lock_guard lock(g_gameLoaderMutex);
  g_gameLoaderEnded = true;
  if (g_gameLoader) g_gameLoader->Shutdown();
}

std::unique_ptr<DecodedPicture> TakeDecodedPicture(const char* path) {
  if (!path) return nullptr;
  {
    std::lock_guard lock(g_gameLoaderMutex);
    if (!g_gameLoader) return nullptr;
  }
  // Called outside the global mutex because Take can wait for a whole decode. The pointer stays
  // valid, as it is set once and never reset here.
  return g_gameLoader->Take(path);
}
