/*
 * Supplies an archive's bytes from memory or disk and turns its leading part into a checked,
 * inflated directory. ReadArchiveDirectory works through ReadAt alone, going from file header to
 * index header to packed directory, each step locating the next. Reads are cut short at the end of
 * the data and still succeed, so callers compare the count they got. View instead gives the full
 * range or null.
 */
#include "core/files/archive_source.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "core/value/zstream.h"

bool MemoryArchiveSource::ReadAt(QWORD offset, void* dst, std::size_t n, std::size_t* got) {
  // With 100 bytes held, a read of 24 at offset 90 yields 10, and one at offset 200 starts at 100
  // and yields 0.
  const std::size_t start = offset < bytes_.size() ? static_cast<std::size_t>(offset) : bytes_.size();
  *got = std::min(n, bytes_.size() - start);
  std::memcpy(dst, bytes_.data() + start, *got);
  return true;
}

const unsigned char* MemoryArchiveSource::View(QWORD offset, std::size_t n) const {
  // Subtracting after the first test avoids the sum offset + n, which could wrap around.
  if (offset > bytes_.size() || n > bytes_.size() - offset) return nullptr;
  return reinterpret_cast<const unsigned char*>(bytes_.data()) + offset;
}

DiskArchiveSource::DiskArchiveSource(platform::DiskFile file) : file_(std::move(file)) {
  // The archive is read, never written, while it is mounted: a view of it serves every read.
  const auto size = file_.Size();
  // When the size is unknown, zero or too large for the address space, no mapping is made and
  // ReadAt goes to the file.
  if (size && *size > 0 && *size <= std::numeric_limits<std::size_t>::max())
    mapping_.Map(file_, static_cast<std::size_t>(*size));
}

bool DiskArchiveSource::ReadAt(QWORD offset, void* dst, std::size_t n, std::size_t* got) {
  if (!mapping_.data()) return file_.ReadAt(offset, dst, n, got);
  const std::size_t start = offset < mapping_.size() ? static_cast<std::size_t>(offset) : mapping_.size();
  *got = std::min(n, mapping_.size() - start);
  std::memcpy(dst, mapping_.data() + start, *got);
  return true;
}

const unsigned char* DiskArchiveSource::View(QWORD offset, std::size_t n) const {
  if (!mapping_.data() || offset > mapping_.size() || n > mapping_.size() - offset) return nullptr;
  return mapping_.data() + offset;
}

bool ReadArchiveDirectory(ArchiveSource& source, ArchiveLayout* layout, std::vector<unsigned char>* dir,
                          std::string* problem, DWORD* error) {
  auto fail = [&](DWORD code, std::string what) {
    *error = code;
    *problem = std::move(what);
    return false;
  };
  *layout = ArchiveLayout{};
  // The vector may come in filled; an empty archive must leave it empty, with a root count of 0.
  dir->clear();
  const auto fileSize = source.Size();
  if (!fileSize) return fail(source.error(), "cannot read");
  // An empty file is an archive without entries; anything else must hold both headers.
  if (*fileSize == 0) return true;
  unsigned char head[kArchiveHeaderSize];
  std::size_t got = 0;
  if (!source.ReadAt(0, head, sizeof head, &got)) return fail(source.error(), "cannot read");
  // A short read counts as success in ReadAt, so truncation needs its own test.
  if (got < sizeof head) return fail(ERROR_BAD_FORMAT, "truncated header");
  layout->header = ParseArchiveHeader(head, got);
  if (!IsValidArchiveHeader(layout->header)) return fail(ERROR_BAD_FORMAT, "not an archive of version 0");
  unsigned char indexBytes[kIndexHeaderSize];
  if (!source.ReadAt(layout->header.indexOffset, indexBytes, sizeof indexBytes, &got))
    return fail(source.error(), "cannot read");
  if (got < sizeof indexBytes) return fail(ERROR_BAD_FORMAT, "truncated index header");
  layout->index = ParseIndexHeader(indexBytes, got);

  const IndexHeader& ix = layout->index;
  // Widened to 64 bits before adding, so a large directoryOffset cannot wrap. With the default
  // offsets this is 16 + 24 = 40, and a packed size of 300 puts dataStart at 340.
  const QWORD dirStart = QWORD{layout->header.indexOffset} + ix.directoryOffset;
  if (dirStart > *fileSize || ix.packedSize > *fileSize - dirStart)
    return fail(ERROR_BAD_FORMAT, "directory past the end of the file");
  // Tested before the buffers are sized, so a small file cannot demand a huge allocation through
  // its header.
  if (ix.unpackedSize > QWORD{ix.packedSize} * kMaxInflateRatio)
    return fail(ERROR_BAD_FORMAT, "directory size larger than its data can hold");
  layout->dataStart = dirStart + ix.packedSize;

  std::vector<unsigned char> packed;
  try {
    packed.resize(ix.packedSize);
    dir->resize(ix.unpackedSize);
  } catch (const std::bad_alloc&) {
    return fail(ERROR_OUTOFMEMORY, "no memory for the directory");
  }
  if (ix.packedSize > 0 || ix.unpackedSize > 0) {
    if (!source.ReadAt(dirStart, packed.data(), packed.size(), &got)) return fail(source.error(), "cannot read");
    if (got < packed.size()) return fail(ERROR_BAD_FORMAT, "truncated directory");
    ZStream z(0);
    z_stream& s = z.stream();
    if (z.BeginInflate() != Z_OK) return fail(ERROR_OUTOFMEMORY, "no memory for the directory");
    s.next_in = packed.data();
    s.avail_in = static_cast<uInt>(packed.size());
    Bytef none = 0;  // zlib refuses a null output even when nothing is to come out
    s.next_out = dir->empty() ? &none : dir->data();
    s.avail_out = static_cast<uInt>(dir->size());
    // All input and the exact output size are given at once. A longer directory does not reach the
    // stream's end, and a shorter one leaves avail_out above 0.
    if (z.Run(Z_FINISH) != Z_STREAM_END || s.avail_out != 0)
      return fail(ERROR_BAD_FORMAT, "directory does not inflate to its size");
  }
  std::string what;
  // The subtraction cannot wrap, because the directory was shown above to end within the file.
  // MergeEntries relies on this check for its unchecked reads.
  if (!ValidateArchiveDirectory(dir->data(), dir->size(), ix.rootCount, *fileSize - layout->dataStart, &what))
    return fail(ERROR_BAD_FORMAT, what);
  return true;
}

