// list and extract: names come from the archive's own directory (in its order and spelling),
// data from the engine's reader, which checks every entry's stream and size (both commands
// read every entry, so a damaged one ends either with a failure status).
#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

#include "common/input_file.h"
#include "core/files/archive_format.h"
#include "core/files/archive_source.h"
#include "core/files/archive_system.h"
#include "pak_commands.h"
#include "platform/file_ops.h"
#include "platform/files/disk_file.h"
#include "platform/files/disk_path.h"
#include "platform/text_encoding.h"

namespace {

struct OpenedArchive {
  ArchiveSystem reader;
  ArchiveLayout layout;
  std::vector<unsigned char> directory;
};

bool OpenArchiveFile(const std::string& archive, OpenedArchive* opened) {
  const std::string native = AbsoluteArgument(archive);
  platform::DiskFile file;
  if (const std::string why = tool_input::Problem(archive); !why.empty()) {
    std::fprintf(stderr, "vostrel-pak: %s: %s\n", archive.c_str(), why.c_str());
    return false;
  }
  if (!file.Open(native, GENERIC_READ, OPEN_EXISTING)) {
    std::fprintf(stderr, "vostrel-pak: %s: cannot be read\n", archive.c_str());
    return false;
  }
  DiskArchiveSource source(std::move(file));
  // The game takes an empty file for an archive without entries; as an archive to check it is
  // most likely a packing that never finished.
  if (const auto size = source.Size(); size && *size == 0) {
    std::fprintf(stderr, "vostrel-pak: %s: empty file (0 bytes), not an archive\n", archive.c_str());
    return false;
  }
  std::string problem;
  DWORD error = 0;
  if (!ReadArchiveDirectory(source, &opened->layout, &opened->directory, &problem, &error) ||
      !opened->reader.Open(platform::NativeToEngine(native), false)) {
    std::fprintf(stderr, "vostrel-pak: %s: damaged archive: %s\n", archive.c_str(), problem.c_str());
    return false;
  }
  return true;
}

// Calls f(path with "\" separators, record) for every record in the directory's order.
template <class F>
void ForEachEntry(const OpenedArchive& opened, F&& f) {
  std::vector<std::string> folders;
  WalkArchiveDirectory(opened.directory.data(), opened.layout.index.rootCount,
                       [&](const ArchiveEntryRecord& record, std::string_view name, std::size_t depth) {
                         folders.resize(depth);
                         std::string path;
                         for (const std::string& folder : folders) path += folder + "\\";
                         path += name;
                         f(path, record);
                         if (record.IsFolder()) folders.emplace_back(name);
                       });
}

// Reads an entry through the engine's reader, which checks its stream and size; false (with
// the entry named on stderr) for a damaged one.
bool ReadEntry(const std::string& archive, OpenedArchive& opened, const std::string& path,
               const ArchiveEntryRecord& record, std::vector<unsigned char>* data, DWORD* size) {
  data->assign(static_cast<std::size_t>(record.size) + 1, 0);
  if (opened.reader.Read(path, data->data(), static_cast<DWORD>(record.size), size)) return true;
  std::fprintf(stderr, "vostrel-pak: %s: damaged entry %s\n", archive.c_str(), platform::Cp932ToUtf8(path).c_str());
  return false;
}

}  // namespace

int PakList(const std::string& archive) {
  OpenedArchive opened;
  if (!OpenArchiveFile(archive, &opened)) return 1;
  int failures = 0;
  std::vector<unsigned char> data;
  ForEachEntry(opened, [&](const std::string& path, const ArchiveEntryRecord& record) {
    if (record.IsFolder()) return;
    std::printf("%s %" PRIu64 "\n", platform::Cp932ToUtf8(path).c_str(), record.size);
    DWORD size = 0;
    if (!ReadEntry(archive, opened, path, record, &data, &size)) ++failures;
  });
  return failures == 0 ? 0 : 1;
}

int PakExtract(const std::string& archive, const std::string& folder) {
  OpenedArchive opened;
  if (!OpenArchiveFile(archive, &opened)) return 1;
  const std::string base = AbsoluteArgument(folder);
  int failures = 0;
  ForEachEntry(opened, [&](const std::string& path, const ArchiveEntryRecord& record) {
    std::string native = base + "/" + platform::Cp932ToUtf8(path);
    for (char& c : native)
      if (c == '\\') c = '/';
    if (record.IsFolder()) {
      if (!platform::MakeFolders(native)) {
        std::fprintf(stderr, "vostrel-pak: cannot create %s\n", native.c_str());
        ++failures;
      }
      return;
    }
    std::vector<unsigned char> data;
    DWORD size = 0;
    if (!ReadEntry(archive, opened, path, record, &data, &size)) {
      ++failures;
    } else if (!platform::ReplaceFileAtomically(native, data.data(), size, 0644)) {
      std::fprintf(stderr, "vostrel-pak: cannot write %s\n", native.c_str());
      ++failures;
    }
  });
  return failures == 0 ? 0 : 1;
}
