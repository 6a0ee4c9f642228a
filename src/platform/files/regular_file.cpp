#include "platform/files/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

#include "platform/log_sink.h"

namespace platform {

namespace {

// Refuses what is there but is no regular file; true when `st` may be opened (or was).
bool IsRegularOrRefuse(const std::string& path, const struct stat& st, bool tell = true) {
  if (S_ISREG(st.st_mode)) return true;
  if (S_ISDIR(st.st_mode)) {
    errno = EISDIR;
    return false;
  }
  if (tell) LogLine("files: %s is %s, not a regular file; it is not opened", path.c_str(), FileKindName(st.st_mode));
  errno = kNotRegularFile;
  return false;
}

int OpenRegular(const std::string& path, int flags, mode_t mode, bool tell) {
  // What is there already is looked at before it is opened: a device is then never opened at
  // all (an open may act on the device). The name can change in between, so the open itself
  // never waits either and its result is looked at again.
  struct stat st {};
  const bool nofollow = (flags & O_NOFOLLOW) != 0;
  if ((nofollow ? ::lstat(path.c_str(), &st) : ::stat(path.c_str(), &st)) == 0) {
    if (nofollow && S_ISLNK(st.st_mode)) {
      errno = ELOOP;  // as the open would answer
      return -1;
    }
    if (!IsRegularOrRefuse(path, st, tell)) return -1;
  }
  const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, mode);
  if (fd < 0) {
    // A FIFO that came meanwhile, opened for writing with no reader.
    const int error = errno;
    if (error != ENXIO || ::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) {
      errno = error;
      return -1;
    }
    IsRegularOrRefuse(path, st, tell);
    return -1;
  }
  if (::fstat(fd, &st) != 0 || !IsRegularOrRefuse(path, st, tell)) {
    const int error = errno;
    ::close(fd);
    errno = error;
    return -1;
  }
  const int status = ::fcntl(fd, F_GETFL);
  if (status >= 0) ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
  return fd;
}

}  // namespace

std::string FileErrorText(int error) {
  if (error == kNotRegularFile || error == EISDIR) return "not a regular file";
  if (error == EFBIG) return "too large";
  return std::strerror(error);
}

const char* FileKindName(mode_t mode) {
  if (S_ISREG(mode)) return "a regular file";
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISLNK(mode)) return "a symbolic link";
  return "another kind of file";
}

std::string NotARegularFile(const std::string& path, const char* noun) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return "";
  if (S_ISDIR(st.st_mode)) return std::string("a folder, not ") + noun;
  return FileErrorText(kNotRegularFile);
}

int OpenRegularFile(const std::string& path, int flags, mode_t mode) { return OpenRegular(path, flags, mode, true); }

int OpenRegularFileQuietly(const std::string& path, int flags, mode_t mode) {
  return OpenRegular(path, flags, mode, false);
}

bool IsAnotherKindOfFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) && !IsRegularOrRefuse(path, st);
}

int ReadRegularFile(const std::string& path, std::string* out, std::size_t limit, int extraFlags) {
  out->clear();
  const int fd = OpenRegularFile(path, O_RDONLY | extraFlags);
  if (fd < 0) return errno;
  struct stat st {};
  int error = ::fstat(fd, &st) != 0 ? errno : 0;
  if (error == 0 && static_cast<std::uint64_t>(st.st_size) > limit) error = EFBIG;
  if (error == 0) out->reserve(static_cast<std::size_t>(st.st_size));
  char chunk[65536];
  while (error == 0) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = errno;
    } else if (n == 0) {
      break;
    } else if (static_cast<std::size_t>(n) > limit - out->size()) {
      error = EFBIG;  // it grew while it was read
    } else {
      out->append(chunk, static_cast<std::size_t>(n));
    }
  }
  ::close(fd);
  if (error != 0) out->clear();
  return error;
}

int WriteRegularFile(const std::string& path, const void* data, std::size_t size, mode_t mode) {
  const int fd = OpenRegularFile(path, O_WRONLY | O_CREAT | O_TRUNC, mode);
  if (fd < 0) return errno;
  int error = 0;
  const char* p = static_cast<const char*>(data);
  while (error == 0 && size > 0) {
    const ssize_t n = ::write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = n < 0 ? errno : EIO;
    } else {
      p += n;
      size -= static_cast<std::size_t>(n);
    }
  }
  if (::close(fd) != 0 && error == 0) error = errno;
  return error;
}

}  // namespace platform
