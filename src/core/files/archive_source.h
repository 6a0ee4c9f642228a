// Where an archive's bytes come from: a file on disk, or memory (tests and fuzzing).
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/files/archive_format.h"
#include "platform/files/disk_file.h"
#include "platform/files/file_mapping.h"
#include "platform/win_types.h"

class ArchiveSource {
 public:
  virtual ~ArchiveSource() = default;
  // Reads up to n bytes at an offset; fewer at the end. False on an I/O failure.
  virtual bool ReadAt(QWORD offset, void* dst, std::size_t n, std::size_t* got) = 0;
  virtual std::optional<QWORD> Size() = 0;
  // The error number of the latest failure.
  virtual DWORD error() const = 0;
  // The n bytes at the offset in place, when the source holds them in memory; else null
  // (and the caller reads them with ReadAt).
  virtual const unsigned char* View(QWORD, std::size_t) const { return nullptr; }
};

// An archive file on disk, mapped into memory when the system allows (entries are then
// inflated straight from the mapping), else read with positional reads of the open file.
class DiskArchiveSource : public ArchiveSource {
 public:
  explicit DiskArchiveSource(platform::DiskFile file);
  bool ReadAt(QWORD offset, void* dst, std::size_t n, std::size_t* got) override;
  std::optional<QWORD> Size() override { return file_.Size(); }
  DWORD error() const override { return file_.error(); }
  const unsigned char* View(QWORD offset, std::size_t n) const override;

 private:
  platform::DiskFile file_;
  platform::FileMapping mapping_;
};

class MemoryArchiveSource : public ArchiveSource {
 public:
  explicit MemoryArchiveSource(std::string bytes) : bytes_(std::move(bytes)) {}
  bool ReadAt(QWORD offset, void* dst, std::size_t n, std::size_t* got) override;
  std::optional<QWORD> Size() override { return bytes_.size(); }
  DWORD error() const override { return ERROR_SUCCESS; }
  const unsigned char* View(QWORD offset, std::size_t n) const override;

 private:
  std::string bytes_;
};

// Where the parts of an opened archive lie.
struct ArchiveLayout {
  ArchiveHeader header;
  IndexHeader index;
  QWORD dataStart = 0;  // the data area, right after the packed directory
};

// Reads an archive's headers and directory, inflates the directory and checks it
// (ValidateArchiveDirectory). An empty file is an archive without entries. On failure
// *problem says what is wrong and *error holds the error number.
bool ReadArchiveDirectory(ArchiveSource& source, ArchiveLayout* layout, std::vector<unsigned char>* dir,
                          std::string* problem, DWORD* error);
