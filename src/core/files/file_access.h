// The three file primitives under every load and save: find a file (on disk first, then in the
// mounted archives), load a whole file, and save a buffer so that a crash or a full disk never
// leaves a half-written file in place of the previous one.
#pragma once

#include <cstdint>

#include "core/files/file_buffer.h"
#include "core/files/file_info.h"
#include "platform/win_types.h"

// True when the file exists. A relative path is under the program folder. *inArchive becomes
// false when the disk had it and true when the disk search failed (found in an archive or not).
bool LocateFile(const char* path, FileInfo* info, bool* inArchive);

// Which file a load of a path reads now, so that a later look can tell whether the path still
// names that file unchanged: a file on disk by its device, inode, size and its last
// modification and status change (to the nanosecond, as the disk keeps them); an archive entry
// by its archive and its place and sizes there (the mounted archives do not change under the
// game). Equal identities are the same file, as far as these tell.
struct FileIdentity {
  enum class Where { kNowhere, kDisk, kArchive };
  Where where = Where::kNowhere;
  bool regular = false;  // a regular file on disk, or an archive's file entry (no folder)
  // On disk: the device and inode; in an archive: the archive's place in the mount list and
  // the entry's offset in its data.
  std::uint64_t device = 0, place = 0;
  std::uint64_t size = 0, packedSize = 0;
  std::int64_t modified = 0, changed = 0;  // nanoseconds since 1970, on disk
  bool operator==(const FileIdentity&) const = default;
};
// The file LoadWholeFile(path) would read now (found as LocateFile finds it); where kNowhere
// when there is none. Logs nothing.
FileIdentity IdentifyFile(const char* path);

// The file (or its first `limit` bytes when limit is non-zero and smaller) in a LocalAlloc
// block followed by four zero bytes, its length in *size; null when it is missing (logged as
// "<path> is not found."), cannot be read (a file on disk is logged naming the reason: a folder
// of the name, no permission...), or is too large to hold. Free with LocalFree.
void* LoadWholeFile(const char* path, DWORD* size = nullptr, DWORD limit = 0);

// LoadWholeFile without a limit, held by an owner.
FileBuffer LoadFileBuffer(const char* path);

// Writes a temporary file beside the target, flushes it to disk and renames it over the target,
// creating missing folders. A size of 0 writes an empty target directly. When no temporary file
// can be made the target is written directly only if it does not exist yet, so an existing
// file is never lost. True on success; a failure is logged, naming the file and the reason.
bool SaveFileSafely(const char* path, const void* data, DWORD size);
// As SaveFileSafely, without the log line: 0 or the errno value of the failure, for a caller
// that says it in its own words (or once for many writes).
int SaveFileSafelyQuietly(const char* path, const void* data, DWORD size);
