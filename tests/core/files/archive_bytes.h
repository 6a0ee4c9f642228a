// Taking a built archive apart and putting it back together, so fixtures can damage one
// field of a well-formed archive at a time.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "core/files/archive_format.h"
#include "core/files/archive_source.h"
#include "core/value/zf_block.h"
#include "platform/local_memory.h"

struct ArchiveParts {
  IndexHeader index;
  std::string directory;  // unpacked
  std::string data;       // the data area

  static ArchiveParts Split(const std::string& bytes) {
    ArchiveParts parts;
    MemoryArchiveSource source(bytes);
    ArchiveLayout layout;
    std::vector<unsigned char> dir;
    std::string problem;
    DWORD error = 0;
    EXPECT_TRUE(ReadArchiveDirectory(source, &layout, &dir, &problem, &error)) << problem;
    parts.index = layout.index;
    parts.directory.assign(dir.begin(), dir.end());
    parts.data = bytes.substr(static_cast<std::size_t>(layout.dataStart));
    return parts;
  }

  std::string Join() const {
    DWORD blockSize = 0;
    void* block = CompressBlock(directory.data(), 9, static_cast<DWORD>(directory.size()), &blockSize);
    std::string packed(static_cast<const char*>(block) + kZfHeaderSize, blockSize - kZfHeaderSize);
    LocalFree(block);
    IndexHeader ix = index;
    ix.unpackedSize = static_cast<DWORD>(directory.size());
    ix.packedSize = static_cast<DWORD>(packed.size());
    unsigned char head[kArchiveHeaderSize + kIndexHeaderSize];
    WriteArchiveHeader(head, ArchiveHeader{});
    WriteIndexHeader(head + kArchiveHeaderSize, ix);
    return std::string(reinterpret_cast<const char*>(head), sizeof head) + packed + data;
  }

  // Offset of the n-th record in directory order (records lie back to back in pre-order).
  std::size_t RecordOffset(int n) const {
    std::size_t pos = 0;
    for (int i = 0; i < n; ++i) pos += kArchiveRecordSize + std::strlen(directory.data() + pos + kArchiveRecordSize) + 1;
    return pos;
  }
  ArchiveEntryRecord Record(int n) const {
    return ParseArchiveRecord(reinterpret_cast<const unsigned char*>(directory.data() + RecordOffset(n)));
  }
  void SetRecord(int n, const ArchiveEntryRecord& record) {
    WriteArchiveRecord(reinterpret_cast<unsigned char*>(directory.data() + RecordOffset(n)), record);
  }
};
