// Lookups in the merged tree and reads of entries.
#include <algorithm>
#include <cstring>

#include "core/files/archive_system.h"
#include "core/log.h"
#include "core/value/zstream.h"
#include "platform/files/base_folders.h"
#include "platform/cp932.h"
#include "platform/files/mbcs.h"
#include "platform/files/wildcard.h"

namespace {

constexpr std::size_t kPathBytes = 519;

const ArchiveDirectory kEmptyDirectory;

// Lower-cases a path as names are compared (ASCII letters, never a byte of a double-byte
// character) into `out`, whose memory is kept from call to call, and when `parts` is given
// notes its components in the same pass, split as platform::ForEachComponent932 splits them.
void LowerPath(std::string_view path, std::string* out, std::vector<std::string_view>* parts) {
  out->assign(path);
  char* p = out->data();
  const std::size_t n = out->size();
  std::size_t start = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const auto c = static_cast<unsigned char>(p[i]);
    if (c < 0x80) {
      if (static_cast<unsigned>(c - 'A') < 26u) {
        p[i] = static_cast<char>(c + ('a' - 'A'));
      } else if (parts && platform::IsPathSeparator(static_cast<char>(c))) {
        parts->emplace_back(p + start, i - start);
        start = i + 1;
      }
    } else if (IsCp932LeadByte(c)) {
      ++i;
    }
  }
  if (parts) parts->emplace_back(p + start, n - start);
}

// Neither "*" nor "?" can be the second byte of a double-byte character, so bytes are enough.
bool HasWildcardByte(std::string_view name) {
  for (const char c : name)
    if (c == '*' || c == '?') return true;
  return false;
}

}  // namespace

bool ArchiveSystem::Lookup(std::string_view path, FileInfo* info, ArchiveEntryRecord* record, WORD* archive) const {
  // Every read looks its path up: the lower-cased path and its components live in buffers
  // each thread keeps, so a lookup allocates nothing.
  thread_local std::string lowered;
  thread_local std::vector<std::string_view> parts;
  parts.clear();
  // A path under the program folder is absolute, and the program folder (absolute too)
  // begins with a separator: only such paths can begin with it. Relative paths of a
  // usual length are lowered and split in one pass.
  if (!path.empty() && !platform::IsPathSeparator(path.front()) && path.size() <= kPathBytes) {
    LowerPath(path, &lowered, &parts);
  } else {
    LowerPath(path, &lowered, nullptr);
    std::string_view rest = lowered;
    if (!rest.empty() && platform::IsPathSeparator(rest.front())) {
      // Each thread keeps the folder's lower-case form until it changes.
      thread_local std::string folderSeen, folder;
      const std::string programFolder = platform::GetProgramFolder();
      if (programFolder != folderSeen) {
        folderSeen = programFolder;
        LowerPath(programFolder, &folder, nullptr);
      }
      if (rest.substr(0, folder.size()) == folder) rest.remove_prefix(folder.size());
    }
    if (rest.size() > kPathBytes) rest = rest.substr(0, kPathBytes);
    platform::ForEachComponent932(rest, [&](std::string_view part) {
      parts.push_back(part);
      return true;
    });
  }

  std::lock_guard lock(treeMutex_);
  const ArchiveDirectory* current = &root_;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    auto it = current->entries.find(parts[i]);
    if (it == current->entries.end()) {
      lastError_ = ERROR_FILE_NOT_FOUND;
      return false;
    }
    current = it->second.children ? it->second.children.get() : &kEmptyDirectory;
  }
  const std::string_view last = parts.back();
  auto found = current->entries.end();
  if (!HasWildcardByte(last)) {
    found = current->entries.find(last);
  } else {
    found = std::find_if(current->entries.begin(), current->entries.end(),
                         [&](const auto& entry) { return platform::MatchFileName(last, entry.first); });
  }
  if (found == current->entries.end()) {
    lastError_ = ERROR_FILE_NOT_FOUND;
    return false;
  }
  const DirectoryNode& node = found->second;
  if (info) {
    info->path = found->first;
    info->size = node.record.IsFolder() ? 0 : node.record.size;
    info->attributes = node.record.attributes;
    info->creationTime = node.record.creationTime;
    info->lastAccessTime = node.record.lastAccessTime;
    info->lastWriteTime = node.record.lastWriteTime;
    info->name = std::string(last);
    info->entry = &node;
    info->directory = current;
  }
  if (record) *record = node.record;
  if (archive) *archive = node.archive;
  return true;
}

bool ArchiveSystem::Find(FileInfo* info, std::string_view path) const { return Lookup(path, info, nullptr, nullptr); }

bool ArchiveSystem::FindRecord(std::string_view path, ArchiveEntryRecord* record, WORD* archive) const {
  return Lookup(path, nullptr, record, archive);
}

bool ArchiveSystem::Read(std::string_view path, void* dst, DWORD limit, DWORD* size) {
  ArchiveEntryRecord record;
  WORD number = 0;
  if (!Lookup(path, nullptr, &record, &number)) return false;
  const DWORD unpacked = record.IsFolder() ? 0 : static_cast<DWORD>(std::min<QWORD>(record.size, 0xFFFFFFFFu));
  if (!dst) {
    if (size) *size = unpacked;
    return true;
  }
  const DWORD n = std::min(limit, unpacked);
  if (size) *size = n;
  const ArchiveFile* file = nullptr;
  {
    std::lock_guard lock(listMutex_);
    if (number < archives_.size()) file = archives_[number].get();
  }
  const char* problem = "not a file";
  if (file && !record.IsFolder() && Inflate(*file, record, dst, n, &problem)) return true;
  LogPrint("%s: error: %s \"%.*s\"", "ReadArchiveEntry", problem, static_cast<int>(path.size()), path.data());
  return false;
}

// Inflates straight into the caller's memory from the archive's view, or else with the packed
// data streaming through one buffer per thread. When the whole entry is wanted its stream must end exactly at its stated size,
// which a one-byte probe past the end confirms.
bool ArchiveSystem::Inflate(const ArchiveFile& file, const ArchiveEntryRecord& record, void* dst, DWORD n,
                            const char** problem) {
  thread_local std::vector<unsigned char> chunk(kArchiveChunkSize);
  // One inflater per thread, reset between entries rather than made anew for each.
  thread_local ZStream z(0);
  const bool whole = n == record.size;
  QWORD position = file.layout.dataStart + record.offset;
  DWORD left = record.PackedBytes();
  z_stream& s = z.stream();
  if (z.RestartInflate() != Z_OK) {
    *problem = "no memory";
    lastError_ = ERROR_OUTOFMEMORY;
    return false;
  }
  s.next_out = static_cast<Bytef*>(dst);
  s.avail_out = n;
  // An archive held in memory (or mapped) is inflated in place, all of its data at once.
  if (const unsigned char* view = file.source->View(position, left)) {
    s.next_in = const_cast<Bytef*>(view);
    s.avail_in = left;
    position += left;
    left = 0;
  }
  unsigned char probe = 0;
  bool probing = false;
  for (;;) {
    if (s.avail_out == 0) {
      if (!whole || probing) break;
      probing = true;
      s.next_out = &probe;
      s.avail_out = 1;
    }
    if (s.avail_in == 0 && left > 0) {
      const std::size_t want = std::min<std::size_t>(left, chunk.size());
      std::size_t got = 0;
      if (!file.source->ReadAt(position, chunk.data(), want, &got) || got != want) {
        *problem = "cannot read the entry's data";
        lastError_ = got != want ? ERROR_HANDLE_EOF : file.source->error();
        return false;
      }
      s.next_in = chunk.data();
      s.avail_in = static_cast<uInt>(want);
      position += want;
      left -= static_cast<DWORD>(want);
    }
    const uInt inBefore = s.avail_in, outBefore = s.avail_out;
    const int result = z.Run(left == 0 ? Z_FINISH : Z_NO_FLUSH);
    if (result == Z_STREAM_END) break;
    if ((result != Z_OK && result != Z_BUF_ERROR) ||
        (s.avail_in == inBefore && s.avail_out == outBefore && (left == 0 || s.avail_in > 0)))
      break;
  }
  const bool complete = whole ? z.finished() && !(probing && s.avail_out == 0) && (probing || s.avail_out == 0)
                              : !probing && s.avail_out == 0;
  if (complete) return true;
  *problem = "entry data does not inflate to its size";
  lastError_ = ERROR_BAD_FORMAT;
  return false;
}
