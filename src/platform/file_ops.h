// Small POSIX file operations shared by the log and the settings store: appending,
// emptying, creating folders, and replacing a file atomically.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

// Opens, appends at the end, closes: the file is complete after every call. Only a regular
// file (or a missing one, made) is written, and the open never waits (a FIFO of the name);
// something else under the name (a FIFO, a folder, a device) fails with *not_regular set,
// without a log line: these write the log itself.
bool AppendToFile(const std::string& path, const void* data, std::size_t size, bool* not_regular = nullptr);

// Creates the file empty (or empties it); only a regular file is emptied.
bool TruncateFile(const std::string& path, bool* not_regular = nullptr);

// Creates every missing folder above the file (mode 0700 for the ones made here). False with
// errno set when one cannot be made (ENOTDIR where a file stands in a folder's place).
bool MakeParentFolders(const std::string& filePath);
bool MakeFolders(const std::string& folder);

// Writes a temporary file beside the target, syncs it, renames it over the target and syncs
// the folder, so a crash leaves either the old or the new file. The file gets the mode given.
// False with errno set to the failing step's error (ENOSPC for a full disk, EISDIR for a
// folder of the name, EACCES, ENOTDIR...); the file that was there is then untouched.
bool ReplaceFileAtomically(const std::string& path, const void* data, std::size_t size,
                           unsigned mode);

// Tests: every ReplaceFileAtomically whose path ends with `name` fails at its write with
// `error`, as a full disk (ENOSPC) or a failing device (EIO) makes it fail; "" ends that.
void FailFileWritesForTest(std::string name, int error);

// Removes the temporaries ReplaceFileAtomically left beside `path` when a write was cut
// short (a kill between creating and renaming them): "path.XXXXXX" files older than this
// process, so no write of this process is touched. Returns how many were removed.
int RemoveStaleTemporaries(const std::string& path);

// As RemoveStaleTemporaries for every file of `folder`: each "NAME.EXT.XXXXXX" left beside
// a "NAME.EXT" (or its place) by a cut write. Returns how many were removed.
int RemoveStaleTemporariesIn(const std::string& folder);

// Renames path to a free name "path.badN" (never over an existing file); the new name or "".
std::string MoveAside(const std::string& path, const char* suffix);

}  // namespace platform
