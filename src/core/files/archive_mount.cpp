// Opening archives: headers and directory are read and checked on the calling thread, so a
// bad archive is refused before anything of it is visible; the merge into the tree, the slow
// part with large directories, runs on a worker of its own.
#include "core/files/archive_system.h"
#include "core/log.h"
#include "platform/files/disk_file.h"
#include "platform/files/disk_path.h"
#include "platform/cp932.h"
#include "platform/files/mbcs.h"

namespace {

// All levels of the recursion share pos: the call for a folder consumes its children's records,
// and on return pos stands at the folder's next sibling. Nothing is bounds-checked here, so dir
// must have passed ValidateArchiveDirectory.
void MergeEntries(const unsigned char* dir, std::size_t& pos, ArchiveDirectory& target, DWORD count, WORD archive) {
  for (DWORD i = 0; i < count; ++i) {
    const ArchiveEntryRecord record = ParseArchiveRecord(dir + pos);
    const char* name = reinterpret_cast<const char*>(dir + pos + kArchiveRecordSize);
    const std::string_view nameView(name);
    pos += kArchiveRecordSize + nameView.size() + 1;
    // An existing node is left as it is, so the first archive to bring a name creates it. The
    // reference stays good during the recursion below, which inserts into other maps.
    auto [it, inserted] = target.entries.try_emplace(Cp932ToLower(nameView));
    DirectoryNode& node = it->second;
    if (inserted) {
      node.record = record;
      node.archive = archive;
    }
    if (record.IsFolder()) {
      // An existing node keeps its own record; the folder's contents join its children.
      if (record.ChildCount() == 0) continue;
      if (!node.children) node.children = std::make_unique<ArchiveDirectory>();
      MergeEntries(dir, pos, *node.children, record.ChildCount(), archive);
    } else if (!inserted && CompareFileTime(&node.record.lastWriteTime, &record.lastWriteTime) < 0) {
      // Reached when this file is strictly newer than the node; equal times compare as 0 and
      // change nothing. Record and archive number must change together, since Read applies the
      // record's offset to that archive's data area.
      node.record = record;
      node.archive = archive;
      node.children.reset();
    }
  }
}

}  // namespace

// Returns false so that callers can report and leave in one statement.
bool ArchiveSystem::Fail(DWORD error, std::string_view what, std::string_view name) {
  lastError_ = error;
  {
    std::lock_guard lock(failureMutex_);
    openFailure_ = {std::string(name), std::string(what), error};
  }
  LogPrint("%s: error: %.*s \"%.*s\"", "OpenArchive", static_cast<int>(what.size()), what.data(),
           static_cast<int>(name.size()), name.data());
  return false;
}

ArchiveSystem::OpenFailure ArchiveSystem::last_open_failure() const {
  std::lock_guard lock(failureMutex_);
  return openFailure_;
}

bool ArchiveSystem::Mount(std::string_view mask) {
  {
    std::lock_guard lock(failureMutex_);
    openFailure_ = {};
  }
  // The search results are joined to the mask's folder part, so "data\*.pak" finding "a.pak" opens
  // "data\a.pak".
  const std::string folder(mask.substr(0, platform::FileNameOffset932(mask)));
  bool result = true;
  for (const platform::DiskFindData& found : platform::FindDiskFiles(mask)) {
    if (found.attributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    // A failure ends the loop, but archives opened before it stay mounted.
    result = Open(folder + found.name, true);
    if (!result) break;
  }
  return result;
}

bool ArchiveSystem::Open(std::string_view path, bool background) {
  lastError_ = ERROR_SUCCESS;
  platform::DiskFile file;
  const auto native = platform::DiskPathFor(path);
  if (!native) return Fail(ERROR_FILE_NOT_FOUND, "cannot open", path);
  if (!file.Open(*native, GENERIC_READ, OPEN_EXISTING)) return Fail(file.error(), "cannot open", path);
  return OpenSource(std::make_unique<DiskArchiveSource>(std::move(file)), path, background);
}

bool ArchiveSystem::OpenSource(std::unique_ptr<ArchiveSource> source, std::string_view name, bool background) {
  lastError_ = ERROR_SUCCESS;
  auto archive = std::make_unique<ArchiveFile>();
  archive->name = std::string(name);
  ArchiveLayout layout;
  std::vector<unsigned char> dir;
  std::string problem;
  DWORD error = ERROR_SUCCESS;
  // Nothing has been registered yet, so a refused archive leaves no list entry and no ticket
  // behind.
  if (!ReadArchiveDirectory(*source, &layout, &dir, &problem, &error)) return Fail(error, problem, name);
  archive->layout = layout;
  archive->source = std::move(source);
  const DWORD rootCount = layout.index.rootCount;

  // The number and the ticket are taken under one lock, so merge order matches list order. A
  // ticket must be issued only once its merge is certain to run, or every later merge would wait
  // for it.
  std::unique_lock listLock(listMutex_);
  if (archives_.size() > 0xFFFF) return Fail(ERROR_GEN_FAILURE, "too many archives", name);
  const auto number = static_cast<WORD>(archives_.size());
  archives_.push_back(std::move(archive));
  const std::size_t ticket = ticketsIssued_++;
  // The job shares ownership of the directory bytes, which must outlive this call when a worker
  // does the merge.
  auto shared = std::make_shared<std::vector<unsigned char>>(std::move(dir));
  auto job = [this, ticket, rootCount, number, shared] { MergeInTurn(ticket, shared->data(), rootCount, number); };
  if (background) {
    auto done = std::make_shared<std::atomic<bool>>(false);
    try {
      // Reserving first means push_back cannot throw once the thread exists; destroying a joinable
      // std::thread would end the program.
      workers_.reserve(workers_.size() + 1);
      workers_.push_back(Worker{std::thread([job, done] {
                                  job();
                                  done->store(true);
                                }),
                                done});
      return true;
    } catch (const std::exception&) {
      // No thread to be had: merge here instead.
    }
  }
  // MergeInTurn takes the tree lock, which comes before the list lock, and may wait there for
  // earlier tickets.
  listLock.unlock();
  job();
  return true;
}

void ArchiveSystem::MergeInTurn(std::size_t ticket, const unsigned char* dir, DWORD rootCount, WORD archive) {
  std::unique_lock lock(treeMutex_);
  // If ticket 2 arrives while ticketsMerged_ is 1, it sleeps until ticket 1 is merged. The lock is
  // then held for the whole merge, so lookups wait and see no half-merged directory.
  mergeTurn_.wait(lock, [&] { return ticketsMerged_ == ticket; });
  std::size_t pos = 0;
  MergeEntries(dir, pos, root_, rootCount, archive);
  ++ticketsMerged_;
  // Each waiter wants a different ticket, so waking just one could wake the wrong one.
  mergeTurn_.notify_all();
}

bool ArchiveSystem::Ready() const {
  std::lock_guard lock(listMutex_);
  for (const Worker& w : workers_)
    if (!w.done->load()) return false;
  return true;
}

void ArchiveSystem::WaitUntilReady() {
  std::lock_guard lock(listMutex_);
  for (Worker& w : workers_)
    if (w.thread.joinable()) w.thread.join();
}

void ArchiveSystem::Unmount() {
  // Workers need the tree lock to finish, so joining them after taking it would deadlock.
  WaitUntilReady();
  std::lock_guard treeLock(treeMutex_);
  std::lock_guard listLock(listMutex_);
  root_.entries.clear();
  while (!archives_.empty()) archives_.pop_back();
  workers_.clear();
  // Both counters restart together; if they differed, the next merge would wait for a turn that
  // does not come.
  ticketsIssued_ = ticketsMerged_ = 0;
}

std::size_t ArchiveSystem::archive_count() const {
  std::lock_guard lock(listMutex_);
  return archives_.size();
}
