// The "*.pak" archive format, shared by the engine's reader and the packer: a 16-byte file
// header, a 24-byte index header, a raw-deflated directory of 52-byte records in pre-order
// (folders followed by their children), then the raw-deflated entries. Little-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/win_types.h"

constexpr std::size_t kArchiveHeaderSize = 16;
constexpr std::size_t kIndexHeaderSize = 24;
constexpr std::size_t kArchiveRecordSize = 52;
constexpr WORD kArchiveVersion = 0;
// Entries are inflated through buffers of this size.
constexpr std::size_t kArchiveChunkSize = 65536;
// Deepest folder nesting a directory may hold: a 520-byte path has at most 260 components.
constexpr std::size_t kMaxArchiveDepth = 260;

struct ArchiveHeader {
  char magic[4] = {'P', 'A', 'K', '\0'};
  WORD indexOffset = kArchiveHeaderSize;
  WORD version = kArchiveVersion;
};

struct IndexHeader {
  DWORD directoryOffset = kIndexHeaderSize;  // from the start of the index header
  DWORD rootCount = 0;
  DWORD unpackedSize = 0;
  DWORD packedSize = 0;
};

struct ArchiveEntryRecord {
  QWORD offset = 0;      // of the packed data, from the start of the data area
  QWORD size = 0;        // files: unpacked size; folders: child count in the low 32 bits
  QWORD packedSize = 0;  // only the low 32 bits count
  DWORD attributes = 0;
  FILETIME creationTime, lastAccessTime, lastWriteTime;

  bool IsFolder() const { return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }
  DWORD ChildCount() const { return static_cast<DWORD>(size); }
  DWORD PackedBytes() const { return static_cast<DWORD>(packedSize); }
};

// Headers from up to their size in bytes; fields beyond a short read keep their defaults, so
// an empty file reads as an archive without entries.
ArchiveHeader ParseArchiveHeader(const unsigned char* bytes, std::size_t n);
IndexHeader ParseIndexHeader(const unsigned char* bytes, std::size_t n);
bool IsValidArchiveHeader(const ArchiveHeader& header);
void WriteArchiveHeader(unsigned char* out, const ArchiveHeader& header);
void WriteIndexHeader(unsigned char* out, const IndexHeader& header);

ArchiveEntryRecord ParseArchiveRecord(const unsigned char* bytes);
void WriteArchiveRecord(unsigned char* out, const ArchiveEntryRecord& record);

// Checks an unpacked directory before anything trusts it: every record and its zero-ended
// name lie inside the buffer, names are real path components (not empty, ".", ".." or holding
// a separator), folders nest at most kMaxArchiveDepth deep, and every entry's packed data lies
// inside a data area of dataAreaSize bytes with an unpacked size that its packed size can
// hold. On failure *problem says what is wrong and where.
bool ValidateArchiveDirectory(const unsigned char* dir, std::size_t size, DWORD rootCount, QWORD dataAreaSize,
                              std::string* problem);

// Calls f(record, name, depth) for every record in pre-order. Only for a validated directory.
template <class F>
void WalkArchiveDirectory(const unsigned char* dir, DWORD rootCount, F&& f) {
  std::size_t pos = 0;
  DWORD remaining[kMaxArchiveDepth + 1];
  std::size_t depth = 0;
  remaining[0] = rootCount;
  for (;;) {
    while (remaining[depth] == 0) {
      if (depth == 0) return;
      --depth;
    }
    --remaining[depth];
    const ArchiveEntryRecord record = ParseArchiveRecord(dir + pos);
    const char* name = reinterpret_cast<const char*>(dir + pos + kArchiveRecordSize);
    const std::string_view nameView(name);
    pos += kArchiveRecordSize + nameView.size() + 1;
    f(record, nameView, depth);
    if (record.IsFolder() && record.ChildCount() > 0) remaining[++depth] = record.ChildCount();
  }
}
