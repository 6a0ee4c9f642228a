// Archives from outside: the headers, the directory and every entry must be refused or read
// without reading past the bytes, whatever they say. The first byte picks the form of the
// rest: even, a whole archive file; odd, an unpacked directory (four bytes of root count,
// then the records) that is deflated and put into a well-formed archive, so the directory
// checks are reached without the fuzzer having to find deflate streams first.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/files/archive_source.h"
#include "core/files/archive_system.h"
#include "core/log.h"
#include "core/value/zf_block.h"
#include "platform/local_memory.h"

namespace {

std::string WrapDirectory(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return {};
  IndexHeader index;
  std::memcpy(&index.rootCount, data, 4);
  DWORD blockSize = 0;
  void* block = CompressBlock(data + 4, 1, static_cast<DWORD>(size - 4), &blockSize);
  if (!block) return {};
  index.unpackedSize = static_cast<DWORD>(size - 4);
  index.packedSize = blockSize - kZfHeaderSize;
  unsigned char head[kArchiveHeaderSize + kIndexHeaderSize];
  WriteArchiveHeader(head, ArchiveHeader{});
  WriteIndexHeader(head + kArchiveHeaderSize, index);
  std::string bytes(reinterpret_cast<const char*>(head), sizeof head);
  bytes.append(static_cast<const char*>(block) + kZfHeaderSize, index.packedSize);
  LocalFree(block);
  // The records' own bytes double as the data area their offsets point into.
  bytes.append(reinterpret_cast<const char*>(data), size);
  return bytes;
}

}  // namespace

// Every damaged archive writes a log line; the log file is no place for millions.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_LogEnabled = 0;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::string bytes = (data[0] & 1) ? WrapDirectory(data + 1, size - 1)
                                          : std::string(reinterpret_cast<const char*>(data + 1), size - 1);
  MemoryArchiveSource probe(bytes);
  ArchiveLayout layout;
  std::vector<unsigned char> dir;
  std::string problem;
  DWORD error = 0;
  const bool valid = ReadArchiveDirectory(probe, &layout, &dir, &problem, &error);

  ArchiveSystem system;
  if (system.OpenSource(std::make_unique<MemoryArchiveSource>(bytes), "fuzz.pak", false) != valid) __builtin_trap();
  if (!valid) return 0;
  // Every entry by its path, then a few patterns.
  std::vector<std::string> folders;
  std::vector<char> out(1 << 16);
  WalkArchiveDirectory(dir.data(), layout.index.rootCount,
                       [&](const ArchiveEntryRecord& record, std::string_view name, std::size_t depth) {
                         folders.resize(depth);
                         std::string path;
                         for (const std::string& f : folders) path += f + "\\";
                         path += name;
                         // A newer file may replace a folder and its contents, but every
                         // name at the root that fits a path buffer stays reachable.
                         FileInfo info;
                         if (!system.Find(&info, path) && depth == 0 && path.size() < 520) __builtin_trap();
                         DWORD got = 0;
                         system.Read(path, out.data(), static_cast<DWORD>(out.size()), &got);
                         if (got > out.size()) __builtin_trap();
                         if (record.IsFolder()) folders.emplace_back(name);
                       });
  for (const char* pattern : {"*", "*.*", "?\\*", "a*\\*.dat"}) system.Find(nullptr, pattern);
  return 0;
}
