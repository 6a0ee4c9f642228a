/*
 * Finds, loads and saves whole files. LocateFile decides between disk and archives, and both
 * IdentifyFile and LoadWholeFile follow its answer, so they agree on which file a path means.
 * Saves go to disk only, first by atomic replacement and, for a new file, by a direct write. The
 * reason for a failure travels in errno, which is why it is cleared before the calls whose error
 * is reported.
 */
#include "core/files/file_access.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/files/archives.h"
#include "core/files/file_handle.h"
#include "core/log.h"
#include "platform/files/base_folders.h"
#include "platform/file_ops.h"
#include "platform/files/disk_file.h"
#include "platform/files/disk_path.h"
#include "platform/files/regular_file.h"

bool LocateFile(const char* path, FileInfo* info, bool* inArchive) {
  if (!path || !*path) return false;
  const std::string full = platform::IsAbsoluteEnginePath(path) ? std::string(path) : platform::GetProgramFolder() + path;
  // The path may match several files; the first match is the one reported.
  const auto found = platform::FindDiskFiles(full);
  if (!found.empty()) {
    if (info) {
      const platform::DiskFindData& f = found.front();
      *info = FileInfo{};
      info->path = full;
      info->size = f.size;
      info->attributes = f.attributes;
      info->creationTime = f.creationTime;
      info->lastAccessTime = f.lastAccessTime;
      info->lastWriteTime = f.lastWriteTime;
      info->name = f.name;
    }
    if (inArchive) *inArchive = false;
    return true;
  }
  if (inArchive) *inArchive = true;
  // The archives are asked with the path as the caller gave it, without the program folder in
  // front.
  return FindArchiveEntry(info, path);
}

FileIdentity IdentifyFile(const char* path) {
  FileIdentity id;
  FileInfo info;
  bool inArchive = false;
  if (!LocateFile(path, &info, &inArchive)) return id;
  if (inArchive) {
    ArchiveEntryRecord record;
    WORD archive = 0;
    // Until a lookup has fully succeeded, id keeps its default kNowhere, so each early return
    // reports no file.
    if (!FindArchiveRecord(path, &record, &archive)) return id;
    id.where = FileIdentity::Where::kArchive;
    id.regular = !record.IsFolder();
    id.device = archive;
    id.place = record.offset;
    id.size = record.size;
    id.packedSize = record.packedSize;
    return id;
  }
  const auto native = platform::DiskPathFor(info.path);
  struct stat st {};
  // The file can vanish between the search and this call; that too counts as nowhere.
  if (!native || stat(native->c_str(), &st) != 0) return id;
  // Widened to 64 bits before multiplying: 2 seconds and 5 nanoseconds give 2000000005.
  const auto nanoseconds = [](const timespec& t) { return std::int64_t{t.tv_sec} * 1000000000 + t.tv_nsec; };
  id.where = FileIdentity::Where::kDisk;
  id.regular = S_ISREG(st.st_mode);
  id.device = static_cast<std::uint64_t>(st.st_dev);
  id.place = static_cast<std::uint64_t>(st.st_ino);
  id.size = static_cast<std::uint64_t>(st.st_size);
  id.modified = nanoseconds(st.st_mtim);
  id.changed = nanoseconds(st.st_ctim);
  return id;
}

void* LoadWholeFile(const char* path, DWORD* size, DWORD limit) {
  FileInfo info;
  bool inArchive = false;
  if (!LocateFile(path, &info, &inArchive)) {
    LogPrint("%s is not found.\r\n", path ? path : "(NULL)");
    return nullptr;
  }
  QWORD n = info.size;
  // A 10-byte file with limit 4 loads 4 bytes; with limit 0 or 50 it loads all 10.
  if (limit != 0 && limit < n) n = limit;
  // A length that does not fit the 32-bit size would load a cut-off file as if it were whole.
  if (n > 0xFFFFFFFFu - 4) return nullptr;
  // An empty file still gets a block of four zero bytes, so a null result always means failure.
  auto* block = static_cast<unsigned char*>(LocalAlloc(LMEM_FIXED, n + 4));
  if (!block) return nullptr;
  std::memset(block + n, 0, 4);
  DWORD read = 0;
  bool ok = false;
  if (inArchive) {
    ok = ReadArchiveEntry(path, block, static_cast<DWORD>(n), &read);
  } else {
    FileHandle handle;
    std::size_t got = 0;
    // Cleared so that a stale error from earlier work is not logged as the reason; if it is still
    // 0 afterwards, EIO stands in.
    errno = 0;
    ok = handle.Open(info.path.c_str(), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN) &&
         handle.file.Read(block, static_cast<std::size_t>(n), &got);
    read = static_cast<DWORD>(got);
    // A file that shrank since it was found still ends in four zero bytes.
    if (ok && read < n) std::memset(block + read, 0, 4);
    // Found but not read: a folder of the name, a file without permission, a failing disk.
    // Another kind of file (a FIFO) was named already by the open that refused it.
    const int error = errno;
    if (!ok && error != platform::kNotRegularFile)
      LogPrint("%s cannot be read (%s)", path, platform::FileErrorText(error != 0 ? error : EIO).c_str());
  }
  if (!ok) {
    LocalFree(block);
    if (size) *size = 0;
    return nullptr;
  }
  if (size) *size = read;
  return block;
}

FileBuffer LoadFileBuffer(const char* path) {
  // Starts at 0 because LoadWholeFile returns for a missing file without writing the size.
  DWORD size = 0;
  void* data = LoadWholeFile(path, &size, 0);
  return FileBuffer(data, size);
}

namespace {

bool WriteDirect(const std::string& native, const void* data, DWORD size) {
  if (!platform::MakeParentFolders(native)) return false;
  platform::DiskFile file;
  if (!file.Open(native, GENERIC_WRITE, CREATE_ALWAYS)) return false;
  // Without data the write is skipped, and CREATE_ALWAYS has already left the file empty.
  const bool ok = (!data || size == 0 || file.Write(data, size)) && file.Flush();
  // Close comes first in the condition so that it runs even after a failed write.
  return file.Close() && ok;
}

// The error the last failed call left, or `fallback` when it left none.
int ErrorOr(int fallback) { return errno != 0 ? errno : fallback; }

bool Exists(const std::string& native) {
  struct stat st {};
  return stat(native.c_str(), &st) == 0;
}

}  // namespace

int SaveFileSafelyQuietly(const char* path, const void* data, DWORD size) {
  const auto native = path ? platform::DiskPathFor(path) : std::nullopt;
  // A path ending in "/" names a folder and cannot be written as a file.
  if (!native || native->back() == '/') return EINVAL;
  errno = 0;
  if (size == 0) return WriteDirect(*native, data, 0) ? 0 : ErrorOr(EIO);
  // Null data with a non-zero size is saved as an empty file, through the atomic route.
  if (!data) size = 0;
  if (platform::ReplaceFileAtomically(*native, data, size, 0644)) return 0;
  const int error = ErrorOr(EIO);
  // Writing in place could lose the file that is there; only a new file may be written so.
  if (Exists(*native)) return error;
  errno = 0;
  if (WriteDirect(*native, data, size)) return 0;
  // Read before unlink, which may overwrite errno. The unlink then removes the partly written new
  // file.
  const int direct = ErrorOr(error);
  unlink(native->c_str());
  return direct;
}

bool SaveFileSafely(const char* path, const void* data, DWORD size) {
  const int error = SaveFileSafelyQuietly(path, data, size);
  if (error == 0) return true;
  LogPrint("files: %s cannot be written (%s)", path ? path : "(NULL)", platform::FileErrorText(error).c_str());
  return false;
}
