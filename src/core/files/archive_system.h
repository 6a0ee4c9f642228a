// The mounted archives: one case-insensitive directory tree merged from every archive's
// directory, and reads of entries out of the archive that holds the winning record. When two
// archives hold the same path the newer last-write time wins; equal times keep the archive
// mounted first (merges run in mount order, so the answer never depends on thread timing).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "core/files/archive_format.h"
#include "core/files/archive_source.h"
#include "core/files/file_info.h"

struct NameHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// One name of the merged tree (its lower-cased name is the key in its directory).
struct DirectoryNode {
  ArchiveEntryRecord record;
  WORD archive = 0;                          // position of the archive in the mount list
  std::unique_ptr<ArchiveDirectory> children;  // null for files and empty folders
};

struct ArchiveDirectory {
  std::unordered_map<std::string, DirectoryNode, NameHash, std::equal_to<>> entries;
};

class ArchiveSystem {
 public:
  ArchiveSystem() = default;
  ~ArchiveSystem() { Unmount(); }
  ArchiveSystem(const ArchiveSystem&) = delete;
  ArchiveSystem& operator=(const ArchiveSystem&) = delete;

  // Opens every file that the mask (an engine path whose last component may hold wildcards)
  // finds, in the folder search's order, and stops at the first that fails. True when all
  // opened (or none matched).
  bool Mount(std::string_view mask);
  // Opens one archive: reads and checks its headers and directory, then merges the directory
  // on a worker thread (background) or before returning.
  bool Open(std::string_view path, bool background);
  bool OpenSource(std::unique_ptr<ArchiveSource> source, std::string_view name, bool background);

  // True when every worker has merged its directory.
  bool Ready() const;
  void WaitUntilReady();

  // Looks a path (relative to the program folder, or absolute under it) up in the tree; the
  // last component may hold "*" and "?" (first match in the directory's order).
  bool Find(FileInfo* info, std::string_view path) const;
  // The record of the entry a Read of the path reads, and the archive it is in (its place in
  // the mount list).
  bool FindRecord(std::string_view path, ArchiveEntryRecord* record, WORD* archive) const;
  // Inflates min(limit, unpacked size) bytes of an entry into dst (that count goes to *size);
  // with no dst only the unpacked size is reported. Fails unless exactly that many bytes come
  // out, and for a whole entry unless its stream ends there too.
  bool Read(std::string_view path, void* dst, DWORD limit, DWORD* size);

  void Unmount();

  // The error number of the latest failure (2 missing name, 11 bad archive, 14 no memory).
  DWORD last_error() const { return lastError_; }
  // The archive the latest Mount or Open could not open and why ("too short for its header"
  // …); both empty when it opened everything.
  struct OpenFailure {
    std::string archive;  // as named to Open (an engine path)
    std::string problem;
    DWORD error = ERROR_SUCCESS;  // as last_error() gives it
  };
  OpenFailure last_open_failure() const;
  std::size_t archive_count() const;

 private:
  struct ArchiveFile {
    std::string name;
    ArchiveLayout layout;
    std::unique_ptr<ArchiveSource> source;
  };
  struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };

  bool Fail(DWORD error, std::string_view what, std::string_view name);
  bool Lookup(std::string_view path, FileInfo* info, ArchiveEntryRecord* record, WORD* archive) const;
  bool Inflate(const ArchiveFile& file, const ArchiveEntryRecord& record, void* dst, DWORD n, const char** problem);
  void MergeInTurn(std::size_t ticket, const unsigned char* dir, DWORD rootCount, WORD archive);

  // Lock order: the tree lock before the list lock.
  mutable std::mutex treeMutex_;  // the tree, and whose turn it is to merge
  std::condition_variable mergeTurn_;
  std::size_t ticketsMerged_ = 0;
  ArchiveDirectory root_;

  mutable std::mutex listMutex_;  // the archive list, the workers and the merge tickets
  std::vector<std::unique_ptr<ArchiveFile>> archives_;
  std::vector<Worker> workers_;
  std::size_t ticketsIssued_ = 0;

  mutable std::atomic<DWORD> lastError_{ERROR_SUCCESS};
  mutable std::mutex failureMutex_;  // openFailure_ alone
  OpenFailure openFailure_;
};
