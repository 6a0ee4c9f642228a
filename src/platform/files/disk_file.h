// Files and folders on disk, by their disk paths (UTF-8, "/"), with the system's error
// numbers (ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED, ...) for failures.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/win_types.h"

namespace platform {

DWORD ErrorFromErrno(int error);

// One open file. Reads and writes loop until every byte is moved or the file ends.
class DiskFile {
 public:
  DiskFile() = default;
  ~DiskFile() { Close(); }
  DiskFile(DiskFile&& other) noexcept : fd_(other.fd_), error_(other.error_) { other.fd_ = -1; }
  DiskFile& operator=(DiskFile&& other) noexcept;
  DiskFile(const DiskFile&) = delete;
  DiskFile& operator=(const DiskFile&) = delete;

  // access: GENERIC_READ and/or GENERIC_WRITE; disposition: CREATE_NEW, CREATE_ALWAYS,
  // OPEN_EXISTING, OPEN_ALWAYS or TRUNCATE_EXISTING. New files get mode 0666 less the umask.
  bool Open(const std::string& native, DWORD access, DWORD disposition);
  bool IsOpen() const { return fd_ >= 0; }
  // Bytes read go to *got; reading at the end is success with fewer bytes.
  bool Read(void* dst, std::size_t n, std::size_t* got);
  bool ReadAt(QWORD offset, void* dst, std::size_t n, std::size_t* got) const;
  bool Write(const void* src, std::size_t n);
  bool Seek(QWORD offset);
  std::optional<QWORD> Size() const;
  // Pushes the written data to the disk (fsync).
  bool Flush();
  // False when the file was not open or closing reported an error.
  bool Close();
  DWORD error() const { return error_; }
  // The system's descriptor (-1 when closed), for a FileMapping.
  int descriptor() const { return fd_; }

 private:
  bool Fail();
  int fd_ = -1;
  mutable DWORD error_ = ERROR_SUCCESS;
};

// What a folder search reports of one file.
struct DiskFindData {
  std::string name;  // engine spelling (CP932)
  QWORD size = 0;
  DWORD attributes = 0;
  FILETIME creationTime, lastAccessTime, lastWriteTime;
};

// The files that an engine path names: its last component may hold "*" and "?" (see
// MatchFileName); folders are found in any letter case. "." and ".." are never reported.
// Matches come in byte order of their names, so every run sees the same order.
std::vector<DiskFindData> FindDiskFiles(std::string_view enginePattern);

}  // namespace platform
