/*
 * Prepares a folder for this user alone, clears files out of it and writes new ones. NewFileWriter
 * is used as Open, Write, Close; call Close and check it, since the destructor also syncs and
 * closes but drops the result.
 */
#include "platform/files/private_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_ops.h"
#include "platform/files/regular_file.h"

namespace platform {

bool MakePrivateFolder(const std::string& folder) {
  std::string path = folder;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  if (!MakeFolders(path)) return false;
  struct stat st {};
  // The trailing slashes had to go first: with one, lstat would follow a link instead of reporting
  // it.
  if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return false;
  if ((st.st_mode & 0777) != 0700 && ::chmod(path.c_str(), 0700) != 0) return false;
  return true;
}

int DeleteFilesIn(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return 0;
  int deleted = 0;
  while (const dirent* entry = ::readdir(dir)) {
    struct stat st {};
    // A link to a folder is not followed, so the link itself is deleted. "." and ".." are skipped
    // as folders.
    if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || S_ISDIR(st.st_mode)) continue;
    if (::unlinkat(::dirfd(dir), entry->d_name, 0) == 0) ++deleted;
  }
  ::closedir(dir);
  return deleted;
}

bool NewFileWriter::Open(const std::string& path) {
  Close();
  fd_ = OpenRegularFile(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0600);
  return fd_ >= 0;
}

bool NewFileWriter::Write(std::string_view data) {
  if (fd_ < 0) return false;
  while (!data.empty()) {
    const ssize_t n = ::write(fd_, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool NewFileWriter::Close() {
  if (fd_ < 0) return false;
  const bool synced = ::fsync(fd_) == 0;
  // Closes even after a failed sync, so the descriptor does not leak.
  const bool closed = ::close(fd_) == 0;
  fd_ = -1;
  return synced && closed;
}

}  // namespace platform
