/*
 * Packs a tree of folders and files into one archive, built entirely in memory. ScanArchiveFolder
 * can fill the tree from disk, or a caller can make it by hand. BuildArchive walks it once through
 * AddEntries, which grows two strings side by side: the directory of records and names, and the
 * deflated file contents those records point into. The directory is then deflated by the same
 * DeflateEntry and placed between the headers and the contents. Failures return false with a
 * message in *error, which must not be null.
 */
#include "core/files/archive_writer.h"

#include <filesystem>
#include <functional>

#include "core/files/archive_format.h"
#include "core/value/zstream.h"
#include "platform/file_ops.h"
#include "platform/files/disk_file.h"
#include "platform/files/disk_path.h"
#include "platform/text_encoding.h"

namespace {

using Sink = std::function<bool(const void*, std::size_t)>;

// Streams one file through the deflater in chunks; returns the packed and unpacked sizes.
bool DeflateEntry(const ArchiveSourceEntry& entry, int level, std::string& data, QWORD* unpacked, QWORD* packed,
                  std::string* error) {
  // Packed bytes are appended to what data already holds, so the packed size is the growth since
  // start. A failure can leave a partial stream behind, and the callers then give up the whole
  // archive.
  ZStream z(static_cast<int>(kArchiveChunkSize));
  if (z.BeginDeflate(level) != Z_OK) return *error = "cannot start deflate", false;
  const std::size_t start = data.size();
  std::vector<unsigned char> out(kArchiveChunkSize);
  auto drain = [&] {
    std::size_t total = 0;
    for (int n; (n = z.Read(out.data(), static_cast<std::uint32_t>(out.size()))) > 0; total += n)
      data.append(reinterpret_cast<const char*>(out.data()), static_cast<std::size_t>(n));
    return total;
  };
  auto feed = [&](const void* bytes, std::size_t n) {
    const int r = z.Write(bytes, static_cast<std::uint32_t>(n));
    // Z_BUF_ERROR only means that zlib could make no progress for now, so it does not end the
    // entry. Draining after each write empties the codec's output before more input arrives.
    if (r < 0 && r != Z_BUF_ERROR) return false;
    drain();
    return true;
  };
  *unpacked = 0;
  if (entry.sourcePath.empty()) {
    // An entry of two and a half chunks is fed as one, one and a half. Empty data skips the loop
    // but still goes through Z_FINISH below, so an empty file also gets a properly ended stream.
    for (std::size_t pos = 0; pos < entry.data.size(); pos += kArchiveChunkSize) {
      const std::size_t n = std::min(kArchiveChunkSize, entry.data.size() - pos);
      if (!feed(entry.data.data() + pos, n)) return *error = "deflate failed", false;
    }
    *unpacked = entry.data.size();
  } else {
    platform::DiskFile file;
    if (!file.Open(entry.sourcePath, GENERIC_READ, OPEN_EXISTING)) return *error = "cannot read " + entry.sourcePath, false;
    std::vector<unsigned char> chunk(kArchiveChunkSize);
    for (;;) {
      std::size_t got = 0;
      if (!file.Read(chunk.data(), chunk.size(), &got)) return *error = "cannot read " + entry.sourcePath, false;
      // A read of zero bytes is the end of the file. The unpacked size is summed from the reads,
      // so it matches what was packed even if the file changed after the scan.
      if (got == 0) break;
      if (!feed(chunk.data(), got)) return *error = "deflate failed", false;
      *unpacked += got;
    }
  }
  z.Run(Z_FINISH);
  // Each read runs the codec again with Z_FINISH; draining stops once a run produces nothing,
  // which with room to spare happens only after the stream's end.
  drain();
  // This is the check that catches an error in the finishing runs, since a stream that failed
  // there never reaches its end.
  if (!z.finished()) return *error = "deflate failed", false;
  *packed = data.size() - start;
  // Sizes are counted in 64 bits but must fit in 32: 0xFFFFFFFF passes, one more is refused.
  // BuildArchive relies on this when it narrows the directory's sizes to DWORD.
  if (*unpacked > 0xFFFFFFFFu || *packed > 0xFFFFFFFFu) return *error = "entry too large", false;
  return true;
}

// Pre-order: a folder's record comes first, then all that is inside it. A root with folder a
// (holding x and y) and file b gives the records a, x, y, b.
bool AddEntries(const std::vector<ArchiveSourceEntry>& entries, int level, std::string& directory, std::string& data,
                std::string* error) {
  for (const ArchiveSourceEntry& entry : entries) {
    ArchiveEntryRecord record;
    record.creationTime = entry.creationTime;
    record.lastAccessTime = entry.lastAccessTime;
    record.lastWriteTime = entry.lastWriteTime;
    if (entry.folder) {
      record.attributes = FILE_ATTRIBUTE_DIRECTORY;
      // A folder's size is the count of its direct children, which tells where its run of records
      // ends; rootCount in the index does the same for the top level.
      record.size = entry.children.size();
    } else {
      record.attributes = FILE_ATTRIBUTE_ARCHIVE;
      // Taken before DeflateEntry grows data. Offsets count from the start of the contents, not of
      // the archive: if the first file packs to 100 bytes, the second has offset 100. They
      // therefore hold whatever length the packed directory turns out to have.
      record.offset = data.size();
      if (!DeflateEntry(entry, level, data, &record.size, &record.packedSize, error)) return false;
    }
    unsigned char bytes[kArchiveRecordSize];
    WriteArchiveRecord(bytes, record);
    directory.append(reinterpret_cast<const char*>(bytes), sizeof bytes);
    // The name has no length field and ends at its zero byte, so it must not contain one itself.
    directory.append(entry.name);
    directory.push_back('\0');
    if (entry.folder && !AddEntries(entry.children, level, directory, data, error)) return false;
  }
  return true;
}

}  // namespace

bool BuildArchive(const std::vector<ArchiveSourceEntry>& root, int level, std::string* out, std::string* error) {
  std::string directory, data;
  if (!AddEntries(root, level, directory, data, error)) return false;
  // The directory is packed as a nameless in-memory entry; its empty sourcePath makes DeflateEntry
  // read data instead of a disk file.
  ArchiveSourceEntry packedDirectory;
  packedDirectory.data = directory;
  std::string packed;
  QWORD unpackedSize = 0, packedSize = 0;
  if (!DeflateEntry(packedDirectory, level, packed, &unpackedSize, &packedSize, error)) return false;

  unsigned char head[kArchiveHeaderSize + kIndexHeaderSize];
  WriteArchiveHeader(head, ArchiveHeader{});
  IndexHeader index;
  index.rootCount = static_cast<DWORD>(root.size());
  index.unpackedSize = static_cast<DWORD>(unpackedSize);
  index.packedSize = static_cast<DWORD>(packedSize);
  WriteIndexHeader(head + kArchiveHeaderSize, index);
  // *out is first touched here, after everything that can fail, so a failed build leaves it as it
  // was.
  out->assign(reinterpret_cast<const char*>(head), sizeof head);
  out->append(packed);
  out->append(data);
  return true;
}

bool WriteArchiveFile(const std::string& nativePath, const std::vector<ArchiveSourceEntry>& root, int level,
                      std::string* error) {
  std::string bytes;
  if (!BuildArchive(root, level, &bytes, error)) return false;
  if (!platform::ReplaceFileAtomically(nativePath, bytes.data(), bytes.size(), 0644))
    return *error = "cannot write " + nativePath, false;
  return true;
}

bool ScanArchiveFolder(const std::string& nativeFolder, std::vector<ArchiveSourceEntry>* root, std::string* error) {
  // A std::function rather than auto, because the lambda has to call itself by name.
  std::function<bool(const std::string&, std::vector<ArchiveSourceEntry>*, std::size_t)> scan =
      [&](const std::string& folder, std::vector<ArchiveSourceEntry>* into, std::size_t depth) {
        // The top folder has depth 0, and a folder at exactly kMaxArchiveDepth is still scanned.
        // The limit also bounds the recursion.
        if (depth > kMaxArchiveDepth) return *error = "folders nested too deep at " + folder, false;
        // A name the folder lists but that leads nowhere (a link to nothing, or a link loop) is
        // refused by name: it would be left out of the archive without a word.
        std::error_code listed;
        for (const auto& item : std::filesystem::directory_iterator(folder, listed)) {
          std::error_code ec;
          const std::string name = item.path().filename().string();
          // status follows links, and exists is false both for a missing target and for one that
          // cannot be resolved. Dot names are exempt because the loop below leaves them out as
          // well.
          if (!name.empty() && name[0] != '.' && !std::filesystem::exists(item.status(ec)))
            return *error = item.path().string() + ": " +
                            (ec && ec != std::errc::no_such_file_or_directory ? ec.message() : "a link to nothing"),
                   false;
        }
        const std::string pattern = platform::NativeToEngine(folder) + "\\*";
        for (platform::DiskFindData& found : platform::FindDiskFiles(pattern)) {
          if (found.name.empty() || found.name[0] == '.') continue;
          ArchiveSourceEntry entry;
          entry.name = found.name;
          entry.folder = (found.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
          entry.creationTime = found.creationTime;
          entry.lastAccessTime = found.lastAccessTime;
          entry.lastWriteTime = found.lastWriteTime;
          // The archive keeps the CP932 name, while opening the file on disk needs the UTF-8 one,
          // so both forms are carried from here on.
          const std::string nativeName = platform::Cp932ToUtf8(found.name);
          const std::string path = folder + "/" + nativeName;
          if (entry.folder) {
            if (!scan(path, &entry.children, depth + 1)) return false;
          } else {
            // Only a file's bytes are packed: a FIFO's read would wait for a writer for ever,
            // and a device or socket holds no file.
            std::error_code ec;
            if (!std::filesystem::is_regular_file(path, ec)) return *error = path + ": not a regular file", false;
            entry.sourcePath = path;
          }
          into->push_back(std::move(entry));
        }
        return true;
      };
  // "/data/in//" becomes "/data/in", while a lone "/" is kept.
  std::string folder = nativeFolder;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  const auto top = platform::FindDiskFiles(platform::NativeToEngine(folder));
  if (top.empty() || !(top[0].attributes & FILE_ATTRIBUTE_DIRECTORY)) return *error = "no folder " + folder, false;
  return scan(folder, root, 0);
}
