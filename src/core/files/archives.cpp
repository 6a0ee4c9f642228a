/*
 * Forwards the free functions to one process-wide ArchiveSystem, turning a null mask or path into
 * a plain false before it gets there.
 */
#include "core/files/archives.h"

ArchiveSystem& GetArchiveSystem() {
  // Constructed on the first call; C++ guarantees this happens once even when threads race to it.
  static ArchiveSystem system;
  return system;
}

bool MountArchives(const char* mask) { return mask && GetArchiveSystem().Mount(mask); }
bool ArchivesReady() { return GetArchiveSystem().Ready(); }
void WaitForArchives() { GetArchiveSystem().WaitUntilReady(); }
bool FindArchiveEntry(FileInfo* info, const char* path) { return path && GetArchiveSystem().Find(info, path); }
bool FindArchiveRecord(const char* path, ArchiveEntryRecord* record, WORD* archive) {
  return path && GetArchiveSystem().FindRecord(path, record, archive);
}
bool ReadArchiveEntry(const char* path, void* destination, DWORD limit, DWORD* size) {
  return path && GetArchiveSystem().Read(path, destination, limit, size);
}
void UnmountArchives() { GetArchiveSystem().Unmount(); }
