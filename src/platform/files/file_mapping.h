// A read-only view of a whole open file in memory, for readers that take many small pieces
// out of one large file (the archives): each piece is then a memory access, not a call into
// the system. The view stays valid while the mapping lives, also after the file is closed.
#pragma once

#include <cstddef>

#include "platform/files/disk_file.h"

namespace platform {

class FileMapping {
 public:
  FileMapping() = default;
  ~FileMapping() { Unmap(); }
  FileMapping(const FileMapping&) = delete;
  FileMapping& operator=(const FileMapping&) = delete;

  // Maps the file's first `size` bytes; false (and no view) when the system refuses, so the
  // caller reads the file instead.
  bool Map(const DiskFile& file, std::size_t size);
  void Unmap();
  const unsigned char* data() const { return data_; }
  std::size_t size() const { return size_; }

 private:
  const unsigned char* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace platform
