/*
 * Packs a folder tree into an archive: the folder is checked, scanned into a list of entries, and
 * that list is written out, with the first failure ending the run.
 */
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <climits>
#include <cstdlib>

#include "core/files/archive_writer.h"
#include "pak_commands.h"

std::string AbsoluteArgument(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  char cwd[PATH_MAX];
  // Without a current directory the path stays relative.
  if (!getcwd(cwd, sizeof cwd)) return path;
  return std::string(cwd) + "/" + path;
}

int PakCreate(const std::string& folder, const std::string& archive) {
  std::vector<ArchiveSourceEntry> root;
  std::string error;
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) {
    std::fprintf(stderr, "vostrel-pak: %s: %s\n", folder.c_str(),
                 std::filesystem::exists(folder, ec) ? "not a folder" : "no such folder");
    return 1;
  }
  // The scan sees the absolute path, so its errors do too: for "data" under "/work",
  // "/work/data/a.png" is reported as "data/a.png".
  const std::string scanned = AbsoluteArgument(folder);
  if (!ScanArchiveFolder(scanned, &root, &error) || !WriteArchiveFile(AbsoluteArgument(archive), root, 9, &error)) {
    // A file of the folder is named under the folder as it was given.
    if (const std::size_t at = error.find(scanned + "/"); at != std::string::npos && scanned != folder)
      error.replace(at, scanned.size(), folder);
    std::fprintf(stderr, "vostrel-pak: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
