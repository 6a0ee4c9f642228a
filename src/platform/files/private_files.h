// Files that only this user may touch (downloads kept apart from the game's own files): a
// private folder and new files written into it. Native paths (UTF-8, "/").
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Makes the folder (and any missing folder above it) and makes sure it is private: a real
// folder, not a link, owned by this user, mode 0700. False when that cannot be had.
bool MakePrivateFolder(const std::string& folder);

// Deletes every file (not the sub-folders) of the folder; how many were deleted.
int DeleteFilesIn(const std::string& folder);

// A file made new for writing: created or emptied with mode 0600, never through a link.
class NewFileWriter {
 public:
  NewFileWriter() = default;
  ~NewFileWriter() { Close(); }
  NewFileWriter(const NewFileWriter&) = delete;
  NewFileWriter& operator=(const NewFileWriter&) = delete;

  bool Open(const std::string& path);
  // False when not everything could be written.
  bool Write(std::string_view data);
  // Flushes to the disk and closes; false when that failed (or nothing was open).
  bool Close();

 private:
  int fd_ = -1;
};

}  // namespace platform
