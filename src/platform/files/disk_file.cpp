/*
 * Wraps one descriptor in calls that return success or failure and keep the reason in error_ as a
 * system error number. Open turns access and disposition into open flags; the other calls work on
 * fd_, which is -1 while closed. Read, Write and Seek share the descriptor's file position, while
 * ReadAt leaves it alone. A successful Open resets error_; later successes do not, so it means
 * something only after a failure.
 */
#include "platform/files/disk_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files/regular_file.h"

namespace platform {

// Several causes share one number, such as a full disk and a used-up quota. What is not listed
// becomes ERROR_GEN_FAILURE.
DWORD ErrorFromErrno(int error) {
  switch (error) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
    case kNotRegularFile:
    case EROFS: return ERROR_ACCESS_DENIED;
    case EBADF: return ERROR_INVALID_HANDLE;
    case ENOMEM: return ERROR_OUTOFMEMORY;
    case EEXIST: return ERROR_FILE_EXISTS;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    default: return ERROR_GEN_FAILURE;
  }
}

DiskFile& DiskFile::operator=(DiskFile&& other) noexcept {
  if (this != &other) {
    // Our own descriptor is closed before it is overwritten, or it would leak; other is set to -1
    // so that its destructor does not close the one taken over.
    Close();
    fd_ = other.fd_;
    error_ = other.error_;
    other.fd_ = -1;
  }
  return *this;
}

// Must run right after the failing call, before something else changes errno. Returning false lets
// callers end with "|| Fail()".
bool DiskFile::Fail() {
  error_ = ErrorFromErrno(errno);
  return false;
}

bool DiskFile::Open(const std::string& native, DWORD access, DWORD disposition) {
  Close();
  int flags = O_CLOEXEC;
  const bool read = access & GENERIC_READ, write = access & GENERIC_WRITE;
  flags |= read && write ? O_RDWR : (write ? O_WRONLY : O_RDONLY);
  switch (disposition) {
    case CREATE_NEW: flags |= O_CREAT | O_EXCL; break;
    case CREATE_ALWAYS: flags |= O_CREAT | O_TRUNC; break;
    case OPEN_ALWAYS: flags |= O_CREAT; break;
    case TRUNCATE_EXISTING: flags |= O_TRUNC; break;
    // OPEN_EXISTING adds no flag, so a missing file fails with ENOENT.
    default: break;
  }
  // A folder, a FIFO or a device under the name is refused (the latter named in the log).
  fd_ = OpenRegularFile(native, flags, 0666);
  if (fd_ < 0) return Fail();
  error_ = ERROR_SUCCESS;
  return true;
}

// A short read is not the end; only 0 is. Asking for 100 bytes of a file with 60 left reads 60,
// then 0, and returns true with *got = 60. After an error *got still counts the bytes already
// read.
bool DiskFile::Read(void* dst, std::size_t n, std::size_t* got) {
  std::size_t done = 0;
  while (done < n) {
    const ssize_t r = read(fd_, static_cast<char*>(dst) + done, n - done);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {
      *got = done;
      return Fail();
    }
    if (r == 0) break;
    done += static_cast<std::size_t>(r);
  }
  *got = done;
  return true;
}

bool DiskFile::ReadAt(QWORD offset, void* dst, std::size_t n, std::size_t* got) const {
  std::size_t done = 0;
  while (done < n) {
    const ssize_t r = pread(fd_, static_cast<char*>(dst) + done, n - done, static_cast<off_t>(offset + done));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {
      *got = done;
      error_ = ErrorFromErrno(errno);
      return false;
    }
    if (r == 0) break;
    done += static_cast<std::size_t>(r);
  }
  *got = done;
  return true;
}

// On failure part of the data may already be in the file, and the count is not reported.
bool DiskFile::Write(const void* src, std::size_t n) {
  std::size_t done = 0;
  while (done < n) {
    const ssize_t r = write(fd_, static_cast<const char*>(src) + done, n - done);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return Fail();
    done += static_cast<std::size_t>(r);
  }
  return true;
}

bool DiskFile::Seek(QWORD offset) {
  return lseek(fd_, static_cast<off_t>(offset), SEEK_SET) >= 0 || Fail();
}

std::optional<QWORD> DiskFile::Size() const {
  struct stat st {};
  if (fstat(fd_, &st) != 0) {
    error_ = ErrorFromErrno(errno);
    return std::nullopt;
  }
  return static_cast<QWORD>(st.st_size);
}

// fsync gives EINVAL for a descriptor that cannot be synced, which counts as success here.
bool DiskFile::Flush() { return fsync(fd_) == 0 || errno == EINVAL || Fail(); }

bool DiskFile::Close() {
  if (fd_ < 0) return false;
  const int r = close(fd_);
  // Forgotten even when close reports an error: Linux has released the number by then, and a
  // second close could hit another file.
  fd_ = -1;
  return r == 0 || Fail();
}

}  // namespace platform
