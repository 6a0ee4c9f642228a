/*
 * Appends to, replaces, renames and cleans up files with direct POSIX calls, and reports failure
 * through return values. A whole-file replacement is written to a temporary beside its target and
 * then renamed over it. If the process dies in between, the temporary stays behind, and the
 * stale-file functions later find it by the shape of its name and its age. A fault set by tests is
 * shared under a mutex and makes a replacement fail before its data is written.
 */
#include "platform/file_ops.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <utility>

#include "platform/files/regular_file.h"

namespace platform {

namespace {

// write may take only part of the data: if it takes 4 of 10 bytes, the loop goes on with the
// remaining 6. A call interrupted by a signal is repeated.
bool WriteAll(int fd, const void* data, std::size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = ::write(fd, p, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// "a/b" gives "a", "/b" gives "/" and a bare "b" gives ".", so the result can always be opened as
// a folder name.
std::string FolderOf(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The log's own files: a refused kind of file is told to the caller, not logged.
int OpenLogFile(const std::string& path, int flags, bool* not_regular) {
  const int fd = OpenRegularFileQuietly(path, flags, 0644);
  if (not_regular) *not_regular = fd < 0 && (errno == kNotRegularFile || errno == EISDIR);
  return fd;
}

}  // namespace

bool AppendToFile(const std::string& path, const void* data, std::size_t size, bool* not_regular) {
  int fd = OpenLogFile(path, O_WRONLY | O_CREAT | O_APPEND, not_regular);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, data, size);
  // close stands first so that the descriptor is released even after a failed write.
  return ::close(fd) == 0 && ok;
}

bool TruncateFile(const std::string& path, bool* not_regular) {
  int fd = OpenLogFile(path, O_WRONLY | O_CREAT | O_TRUNC, not_regular);
  if (fd < 0) return false;
  return ::close(fd) == 0;
}

bool MakeFolders(const std::string& folder) {
  if (folder.empty()) {
    errno = ENOENT;
    return false;
  }
  std::string partial;
  std::size_t pos = 0;
  while (pos != std::string::npos) {
    // Searching from pos + 1 steps over the last slash found: "/a/b" gives "/a", then "/a/b",
    // where npos makes substr take the whole path and ends the loop.
    std::size_t next = folder.find('/', pos + 1);
    partial = folder.substr(0, next);
    pos = next;
    if (partial.empty() || partial == "/") continue;
    // EEXIST is accepted for folders already there or made meanwhile by another process. It also
    // comes back for a plain file, hence the stat after the loop.
    if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  struct stat st;
  if (::stat(folder.c_str(), &st) != 0) return false;
  if (S_ISDIR(st.st_mode)) return true;
  errno = ENOTDIR;  // a file where a folder is needed
  return false;
}

bool MakeParentFolders(const std::string& filePath) { return MakeFolders(FolderOf(filePath)); }

namespace {

struct WriteFault {
  std::mutex mutex;
  std::string name;
  int error = 0;
};

WriteFault& Fault() {
  static WriteFault fault;
  return fault;
}

// The error a test set for writes to `path`, or 0.
int FaultFor(const std::string& path) {
  WriteFault& f = Fault();
  std::lock_guard<std::mutex> guard(f.mutex);
  // The name is compared with the end of the path, so "save.dat" also hits "/x/autosave.dat".
  if (f.error == 0 || f.name.size() > path.size()) return 0;
  return path.compare(path.size() - f.name.size(), f.name.size(), f.name) == 0 ? f.error : 0;
}

}  // namespace

void FailFileWritesForTest(std::string name, int error) {
  WriteFault& f = Fault();
  std::lock_guard<std::mutex> guard(f.mutex);
  f.name = std::move(name);
  f.error = f.name.empty() ? 0 : error;
}

// Other programs see the old content or the new, never a half-written file. The temporary shares
// the target's folder because rename cannot cross file systems. The first error is kept in a
// variable, since the clean-up calls may overwrite errno.
bool ReplaceFileAtomically(const std::string& path, const void* data, std::size_t size,
                           unsigned mode) {
  std::string folder = FolderOf(path);
  if (!MakeFolders(folder)) return false;
  std::string temp = path + ".XXXXXX";
  int fd = ::mkstemp(temp.data());
  if (fd < 0) return false;
  int error = 0;
  // mkstemp creates the file readable by its owner only; fchmod then sets the wanted mode,
  // unaffected by the umask.
  if (::fchmod(fd, mode) != 0) error = errno;
  if (error == 0) error = FaultFor(path);
  if (error == 0 && !WriteAll(fd, data, size)) error = errno;
  // The data must reach the disk before the rename, or a crash could leave the final name on an
  // incomplete file.
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(temp.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temp.c_str());
    errno = error;
    return false;
  }
  // Syncing the folder makes the rename itself last through a crash. A failure here is ignored, as
  // the new file is already in place.
  int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

namespace {

// True for mkstemp's "XXXXXX" as ReplaceFileAtomically fills it, after a name with an extension.
bool IsTemporaryName(const std::string& name, std::size_t stem) {
  // The 7 is the dot plus six characters: "save.dat.a1B2c3" has 15 characters and a stem of 8.
  if (name.size() != stem + 7 || name[stem] != '.') return false;
  for (std::size_t i = stem + 1; i < name.size(); ++i)
    if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
  return true;
}

// Removes the folder's temporaries whose name `stem_of` gives a stem length for (npos: not one).
template <class StemOf>
int RemoveTemporaries(const std::string& folder, StemOf stem_of) {
  // Files older than this process: a write of this process is never touched.
  static const std::time_t started = std::time(nullptr);
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return 0;
  int removed = 0;
  while (const dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    const std::size_t stem = stem_of(name);
    if (stem == std::string::npos || !IsTemporaryName(name, stem)) continue;
    const std::string full = folder + "/" + name;
    struct stat st;
    // lstat does not follow links, so a symbolic link is never taken for a regular file and stays.
    if (::lstat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_mtime < started &&
        ::unlink(full.c_str()) == 0)
      ++removed;
  }
  ::closedir(dir);
  return removed;
}

}  // namespace

int RemoveStaleTemporaries(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::string prefix = slash == std::string::npos ? path : path.substr(slash + 1);
  return RemoveTemporaries(FolderOf(path), [&](const std::string& name) {
    // The length check in IsTemporaryName rejects longer names: for "save.dat",
    // "save.dat.bak.a1B2c3" stays.
    return name.compare(0, prefix.size(), prefix) == 0 ? prefix.size() : std::string::npos;
  });
}

int RemoveStaleTemporariesIn(const std::string& folder) {
  return RemoveTemporaries(folder, [](const std::string& name) {
    if (name.size() < 8) return std::string::npos;
    const std::size_t stem = name.size() - 7;
    const std::size_t dot = name.rfind('.', stem - 1);
    // The stem needs a dot inside it, neither first nor last: "save.dat.a1B2c3" passes with its
    // dot at 4, while "save.a1B2c3" and ".save.a1B2c3" do not.
    return dot != std::string::npos && dot > 0 && dot + 1 < stem ? stem : std::string::npos;
  });
}

std::string MoveAside(const std::string& path, const char* suffix) {
  for (int i = 0; i < 1000; ++i) {
    std::string target = path + suffix + (i ? std::to_string(i) : std::string());
    // RENAME_NOREPLACE tests and renames in one step, so an existing file is never overwritten. A
    // taken name leads to the next number, from the bare suffix up to 999; any other error ends
    // the search.
    if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
      return target;
    if (errno != EEXIST) return "";
  }
  return "";
}

}  // namespace platform
