// list and extract: names come from the archive's own directory (in its order and spelling),
// data from the engine's reader, which checks every entry's stream and size (both commands
// read every entry, so a damaged one ends either with a failure status).
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstring>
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

// Why the extraction's folder (made when missing) cannot take files, or empty when it can.
std::string FolderProblem(const std::string& folder) {
  struct stat st {};
  if (::stat(folder.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) return "not a folder";
  if (!platform::MakeFolders(folder)) {
    const int error = errno;
    // A file where a folder of the path should be says why.
    for (std::size_t at = folder.find('/', 1);; at = folder.find('/', at + 1)) {
      const std::string part = folder.substr(0, at);
      if (::stat(part.c_str(), &st) != 0) break;
      if (!S_ISDIR(st.st_mode)) return "cannot be made: " + part + " is not a folder";
      if (at == std::string::npos) break;
    }
    return std::string("cannot be made (") + std::strerror(error) + ")";
  }
  if (::access(folder.c_str(), W_OK | X_OK) != 0)
    return std::string("cannot be written into (") + std::strerror(errno) + ")";
  return "";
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
  // A folder that cannot take the files is said once, not once an entry.
  if (const std::string why = FolderProblem(base); !why.empty()) {
    std::fprintf(stderr, "vostrel-pak: %s: %s; nothing is extracted\n", folder.c_str(), why.c_str());
    return 1;
  }
  int failures = 0;
  bool stopped = false;  // a write failed: the folder takes no more, and the rest is not tried
  ForEachEntry(opened, [&](const std::string& path, const ArchiveEntryRecord& record) {
    if (stopped) return;
    std::string native = base + "/" + platform::Cp932ToUtf8(path);
    for (char& c : native)
      if (c == '\\') c = '/';
    const auto cannot = [&](const char* what) {
      const int error = errno;
      std::fprintf(stderr, "vostrel-pak: cannot %s %s (%s); the rest is not extracted\n", what, native.c_str(),
                   std::strerror(error));
      ++failures;
      stopped = true;
    };
    if (record.IsFolder()) {
      if (!platform::MakeFolders(native)) cannot("create");
      return;
    }
    std::vector<unsigned char> data;
    DWORD size = 0;
    if (!ReadEntry(archive, opened, path, record, &data, &size)) {
      ++failures;
    } else if (!platform::ReplaceFileAtomically(native, data.data(), size, 0644)) {
      cannot("write");
    }
  });
  return failures == 0 ? 0 : 1;
}
