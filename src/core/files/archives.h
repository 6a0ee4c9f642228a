// The process-wide mounted archives ("*.pak" beside the program) that loose-file lookups fall
// back to. Start-up mounts them; every file read of the engine reaches them through
// LocateFile and LoadWholeFile.
#pragma once

#include "core/files/archive_system.h"
#include "core/files/file_info.h"
#include "platform/win_types.h"

ArchiveSystem& GetArchiveSystem();

// Opens every archive the mask finds (an engine path such as GetResourcePath(0, "*.pak")), in
// the folder search's order; stops at the first that fails. Directories merge on workers.
bool MountArchives(const char* mask);
// True when every archive's directory has been merged (at once when none was mounted).
bool ArchivesReady();
// Blocks until ArchivesReady; for start-ups that show no dialog to wait behind.
void WaitForArchives();
bool FindArchiveEntry(FileInfo* info, const char* path);
// The record of the entry a read of `path` reads and the archive that holds it.
bool FindArchiveRecord(const char* path, ArchiveEntryRecord* record, WORD* archive);
bool ReadArchiveEntry(const char* path, void* destination, DWORD limit, DWORD* size);
void UnmountArchives();
