/*
 * Opens a disk file by engine path and records why an open failed in lastError. Open remembers
 * whether the file is writable, and Close uses that to flush only then.
 */
#include "core/files/file_handle.h"

#include "platform/file_ops.h"
#include "platform/files/disk_path.h"

bool FileHandle::Open(const char* path, DWORD access, DWORD shareMode, DWORD disposition, DWORD flagsAndAttributes) {
  Close();
  const auto native = path ? platform::DiskPathFor(path) : std::nullopt;
  if (!native) {
    lastError = ERROR_INVALID_NAME;
    return false;
  }
  // Must precede the open, which cannot create a file in a missing folder.
  if ((access & GENERIC_WRITE) && !platform::MakeParentFolders(*native)) {
    lastError = ERROR_PATH_NOT_FOUND;
    return false;
  }
  if (!file.Open(*native, access, disposition)) {
    lastError = file.error();
    return false;
  }
  writing_ = (access & GENERIC_WRITE) != 0;
  lastError = ERROR_SUCCESS;
  return true;
}

bool FileHandle::Close() {
  if (!file.IsOpen()) return false;
  if (writing_) file.Flush();
  return file.Close();
}
