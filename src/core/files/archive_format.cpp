/*
 * Converts the archive's headers and entry records between bytes and structs, and checks a
 * directory for consistency. Numbers pass through Get and Put, which work byte by byte with the
 * lowest first, so neither alignment nor the machine's byte order matters. Each Parse function and
 * its Write partner use the same offsets and must change together. ValidateArchiveDirectory walks
 * the entries with ParseArchiveRecord and IsComponentName and stops at the first problem.
 */
#include "core/files/archive_format.h"

#include <cstring>

#include "core/value/zstream.h"
#include "platform/files/mbcs.h"

namespace {

// Starts at the highest byte, so 34 12 reads as 0x1234. More than 8 bytes would push the upper
// ones out of the result.
std::uint64_t Get(const unsigned char* p, int bytes) {
  std::uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

void Put(unsigned char* p, std::uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

FILETIME GetTime(const unsigned char* p) {
  return FILETIME{static_cast<DWORD>(Get(p, 4)), static_cast<DWORD>(Get(p + 4, 4))};
}

void PutTime(unsigned char* p, const FILETIME& t) {
  Put(p, t.dwLowDateTime, 4);
  Put(p + 4, t.dwHighDateTime, 4);
}

// One whole path component: not empty, "." or "..", no separator outside a double-byte
// character, and no double-byte character cut off at the end (it would swallow the separator
// that follows the name in a path).
bool IsComponentName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    if (IsCp932LeadByte(c)) {
      // Steps over the second byte of the character, which in code page 932 can have the value of
      // a backslash without being a separator.
      if (++i == name.size()) return false;
    } else if (platform::IsPathSeparator(static_cast<char>(c))) {
      return false;
    }
  }
  return true;
}

}  // namespace

ArchiveHeader ParseArchiveHeader(const unsigned char* bytes, std::size_t n) {
  ArchiveHeader h;
  // Too few bytes return a default-built header, not an error.
  if (n < kArchiveHeaderSize) return h;
  std::memcpy(h.magic, bytes, 4);
  h.indexOffset = static_cast<WORD>(Get(bytes + 4, 2));
  h.version = static_cast<WORD>(Get(bytes + 10, 2));
  return h;
}

IndexHeader ParseIndexHeader(const unsigned char* bytes, std::size_t n) {
  IndexHeader h;
  if (n < kIndexHeaderSize) return h;
  h.directoryOffset = static_cast<DWORD>(Get(bytes, 4));
  h.rootCount = static_cast<DWORD>(Get(bytes + 8, 4));
  h.unpackedSize = static_cast<DWORD>(Get(bytes + 12, 4));
  h.packedSize = static_cast<DWORD>(Get(bytes + 16, 4));
  return h;
}

bool IsValidArchiveHeader(const ArchiveHeader& header) {
  // The magic compares as a zero-ended string: "PAK" and its terminator.
  return std::memcmp(header.magic, "PAK", 4) == 0 && header.version == kArchiveVersion;
}

void WriteArchiveHeader(unsigned char* out, const ArchiveHeader& header) {
  // Clearing first makes bytes that no field covers, such as 6 to 9, zero instead of whatever the
  // buffer held.
  std::memset(out, 0, kArchiveHeaderSize);
  std::memcpy(out, header.magic, 4);
  Put(out + 4, header.indexOffset, 2);
  Put(out + 10, header.version, 2);
}

void WriteIndexHeader(unsigned char* out, const IndexHeader& header) {
  std::memset(out, 0, kIndexHeaderSize);
  Put(out, header.directoryOffset, 4);
  Put(out + 8, header.rootCount, 4);
  Put(out + 12, header.unpackedSize, 4);
  Put(out + 16, header.packedSize, 4);
}

ArchiveEntryRecord ParseArchiveRecord(const unsigned char* p) {
  ArchiveEntryRecord r;
  r.offset = Get(p, 8);
  r.size = Get(p + 8, 8);
  r.packedSize = Get(p + 16, 8);
  r.attributes = static_cast<DWORD>(Get(p + 24, 4));
  r.creationTime = GetTime(p + 28);
  r.lastAccessTime = GetTime(p + 36);
  r.lastWriteTime = GetTime(p + 44);
  if (r.IsFolder()) r.size = Get(p + 8, 4);  // the other four bytes of a folder's count are unused
  return r;
}

void WriteArchiveRecord(unsigned char* out, const ArchiveEntryRecord& r) {
  Put(out, r.offset, 8);
  Put(out + 8, r.size, 8);
  Put(out + 16, r.packedSize, 8);
  Put(out + 24, r.attributes, 4);
  PutTime(out + 28, r.creationTime);
  PutTime(out + 36, r.lastAccessTime);
  PutTime(out + 44, r.lastWriteTime);
}

// Walks the tree without recursion: a folder's children follow it directly, and remaining[depth]
// counts the entries still due at each level. With 2 roots, the first a folder of 1 child, the
// root count drops to 1, the child's level goes from 1 to 0, and the walk climbs back for the
// second root.
bool ValidateArchiveDirectory(const unsigned char* dir, std::size_t size, DWORD rootCount, QWORD dataAreaSize,
                              std::string* problem) {
  std::size_t pos = 0;
  DWORD remaining[kMaxArchiveDepth + 1];
  std::size_t depth = 0;
  remaining[0] = rootCount;
  auto fail = [&](const char* what) {
    if (problem) *problem = std::string(what) + " at directory offset " + std::to_string(pos);
    return false;
  };
  for (;;) {
    // The last child may also finish its parents, so this can climb several levels. A root count
    // of 0 succeeds at once.
    while (remaining[depth] == 0) {
      if (depth == 0) return true;
      --depth;
    }
    --remaining[depth];
    // pos never passes size, so the subtraction cannot wrap. The extra byte leaves room for at
    // least the name's terminating zero.
    if (size - pos < kArchiveRecordSize + 1) return fail("record past the end of the directory");
    const ArchiveEntryRecord record = ParseArchiveRecord(dir + pos);
    const auto* name = dir + pos + kArchiveRecordSize;
    const auto* end = static_cast<const unsigned char*>(std::memchr(name, 0, size - pos - kArchiveRecordSize));
    if (!end) return fail("name past the end of the directory");
    if (!IsComponentName(std::string_view(reinterpret_cast<const char*>(name), static_cast<std::size_t>(end - name))))
      return fail("bad entry name");
    if (record.IsFolder()) {
      // An empty folder opens no level, so it is accepted even at the greatest depth.
      if (record.ChildCount() > 0) {
        if (depth == kMaxArchiveDepth) return fail("folders nested too deep");
        remaining[++depth] = record.ChildCount();
      }
    } else {
      const QWORD packed = record.PackedBytes();
      // Comparing with the space left after the offset avoids offset + packed, which could wrap
      // around for a huge offset and seem to fit.
      if (record.offset > dataAreaSize || packed > dataAreaSize - record.offset)
        return fail("entry data past the end of the archive");
      // Inflate can expand data only by a limited factor, so a larger claim cannot be true; an
      // entry with no packed bytes must have size 0.
      if (record.size > packed * kMaxInflateRatio) return fail("entry size larger than its data can hold");
      if (record.size > 0xFFFFFFFFu) return fail("entry of 4 GiB or more");
    }
    // The next record starts right after the name's zero, without padding.
    pos = static_cast<std::size_t>(end - dir) + 1;
  }
}
