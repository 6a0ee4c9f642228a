// What a file lookup reports, for a file on disk or an entry of a mounted archive.
#pragma once

#include <string>

#include "platform/win_types.h"

struct DirectoryNode;
struct ArchiveDirectory;

struct FileInfo {
  // A disk file's searched path, or an archive entry's name lower-cased.
  std::string path;
  QWORD size = 0;
  DWORD attributes = 0;
  FILETIME creationTime, lastAccessTime, lastWriteTime;
  // The last path component that was looked up (the file's own name on disk).
  std::string name;
  // For archive entries: the node found and the directory that holds it (owned by the
  // archive tree; valid while the archives stay mounted).
  const DirectoryNode* entry = nullptr;
  const ArchiveDirectory* directory = nullptr;
};
