// Writing "*.pak" archives (the packer and test fixtures): a tree of folders and files,
// every file raw-deflated, the directory in pre-order.
#pragma once

#include <string>
#include <vector>

#include "platform/win_types.h"

struct ArchiveSourceEntry {
  std::string name;  // one path component, CP932
  bool folder = false;
  FILETIME creationTime, lastAccessTime, lastWriteTime;
  std::vector<ArchiveSourceEntry> children;  // folders
  std::string data;                          // a file's content, unless sourcePath is set
  std::string sourcePath;                    // disk path of a file's content
};

// The tree of a disk folder: names in CP932 in byte order, times from the disk. Names that
// begin with "." are left out. False (with *error) when the folder cannot be read.
bool ScanArchiveFolder(const std::string& nativeFolder, std::vector<ArchiveSourceEntry>* root, std::string* error);

// The archive's bytes, for archives made in memory.
bool BuildArchive(const std::vector<ArchiveSourceEntry>& root, int level, std::string* out, std::string* error);

// Writes the archive to a disk path, replacing it atomically.
bool WriteArchiveFile(const std::string& nativePath, const std::vector<ArchiveSourceEntry>& root, int level,
                      std::string* error);
