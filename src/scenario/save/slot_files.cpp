/*
 * Copies and deletes files for the slot operations, trying again while a file is busy, and turns
 * errno values into the codes the callers test. CopyFileRetry holds the whole source in memory
 * before it replaces the target, so a failed read leaves the target as it was. CopyOrClear joins
 * copy and delete to carry over absence as well as content, which lets a missing backup stand for
 * an empty slot. Retries sleep in the calling thread.
 */
#include "scenario/save/slot_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <chrono>
#include <optional>
#include <thread>
#include <vector>

#include "core/log.h"
#include "platform/file_ops.h"
#include "platform/files/disk_path.h"
#include "platform/files/regular_file.h"

namespace save {
namespace {

std::function<bool(const std::string&)>& Fault() {
  static std::function<bool(const std::string&)> fault;
  return fault;
}

int CodeOf(int error) {
  switch (error) {
    case 0: return -1;
    case ENOENT: return kFileNotFound;
    case ENOTDIR: return kPathNotFound;
    case EBUSY:
    case EAGAIN:
    case ETXTBSY: return kSharingViolation;
    // Other errno values pass unchanged, so EIO or EACCES reaches the caller as its own number and
    // is not retried.
    default: return error;
  }
}

// The source's bytes, read without following a link; an errno value on failure. A link, a
// folder, a FIFO or a device in a slot file's place is refused as one that cannot be read.
int ReadNoFollow(const std::string& path, std::vector<char>& out, int* why) {
  std::string bytes;
  const int error = platform::ReadRegularFile(path, &bytes, SIZE_MAX, O_NOFOLLOW);
  *why = error;
  // These become EACCES to keep them apart from ENOENT: CopyOrClear deletes the target for a
  // missing source, and a link or folder must not count as one. The real reason stays in why for
  // the log.
  if (error == ELOOP || error == EISDIR || error == platform::kNotRegularFile) return EACCES;
  if (error != 0) return error;
  out.assign(bytes.begin(), bytes.end());
  return 0;
}

constexpr int kTries = 10;
void Pause() { std::this_thread::sleep_for(std::chrono::milliseconds(50)); }

}  // namespace

void SetSlotFileFault(std::function<bool(const std::string&)> fault) { Fault() = std::move(fault); }

int CopyFileRetry(const char* target, const char* source) {
  if (!target || !*target || !source || !*source) return kPathNotFound;
  const auto to = platform::DiskPathFor(target);
  const auto from = platform::DiskPathFor(source);
  if (!to || !from) return kPathNotFound;
  for (int attempt = 1;; ++attempt) {
    int error = 0, why = 0;
    if (Fault() && Fault()(*to)) {
      error = EIO;
    } else {
      std::vector<char> bytes;
      error = ReadNoFollow(*from, bytes, &why);
      // Cleared so that a failed replace that sets no errno is reported as EIO and not with a
      // stale value.
      errno = 0;
      if (error == 0 && !platform::ReplaceFileAtomically(*to, bytes.data(), bytes.size(), 0644))
        error = errno ? errno : EIO;
      if (error == 0) return 0;
    }
    const int code = CodeOf(error);
    // At most nine pauses of 50 ms, so a file that stays busy holds the caller for about 450 ms
    // before the tenth failure is returned.
    if (code == kSharingViolation && attempt < kTries) {
      Pause();
      continue;
    }
    // A missing source is no failure to tell of: CopyOrClear clears the target then.
    if (code != kFileNotFound)
      LogPrint("%s:%s: error. %s cannot be written as a copy of %s (%s)", "saveload", "CopyFileRetry", target, source,
               platform::FileErrorText(error == EACCES && why != 0 ? why : error).c_str());
    return code;
  }
}

int DeleteFileRetry(const char* path) {
  if (!path || !*path) return kPathNotFound;
  const auto native = platform::DiskPathFor(path);
  if (!native) return kPathNotFound;
  for (int attempt = 1;; ++attempt) {
    int error = 0;
    if (Fault() && Fault()(*native)) error = EIO;
    else if (::unlink(native->c_str()) != 0) error = errno;
    // ENOTDIR means that part of the path is no folder, so the file cannot exist either.
    if (error == 0 || error == ENOENT || error == ENOTDIR) return 0;
    const int code = CodeOf(error);
    if (code != kSharingViolation || attempt == kTries) return code;
    Pause();
  }
}

bool CopyOrClear(const char* target, const char* source) {
  const int result = CopyFileRetry(target, source);
  if (result == 0) return true;
  // Other failures return false without the delete, so an unreadable source does not cost the
  // target its content.
  if (result == kFileNotFound) return DeleteFileRetry(target) == 0;
  return false;
}

}  // namespace save
