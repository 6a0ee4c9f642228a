// One open file with the error number of its latest failure, opened by engine path.
#pragma once

#include "platform/files/disk_file.h"
#include "platform/win_types.h"

class FileHandle {
 public:
  // The CreateFile parameters; the share mode is accepted and not enforced. Opening for
  // writing creates the path's folders first. An open file is flushed and closed first.
  bool Open(const char* path, DWORD access, DWORD shareMode, DWORD disposition, DWORD flagsAndAttributes);
  // Flushes (a file open for writing) and closes; false when nothing was open.
  bool Close();
  ~FileHandle() { Close(); }

  platform::DiskFile file;
  DWORD lastError = ERROR_SUCCESS;

 private:
  bool writing_ = false;
};
