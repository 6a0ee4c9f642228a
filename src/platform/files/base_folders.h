// The folders that resource paths are built on, in the engine's spelling (CP932, "\"):
// the program folder (the executable's folder, or the one given with --data), the
// documents folder ($XDG_DATA_HOME) and a private temporary folder for this user.
#pragma once

#include <string>

namespace platform {

// The executable's full path.
std::string GetExecutablePath();

// The folder searched for archives and loose game files, ending in "\".
std::string GetProgramFolder();
// The program folder's path with the executable's file name: what base folder 0 formats
// names over.
std::string GetProgramModulePath();
// Makes a disk folder (absolute or relative to the current directory) the program folder;
// an empty text goes back to the executable's folder. False when the folder does not exist.
bool SetProgramFolder(const std::string& nativeDir);

// The user's documents folder: $XDG_DATA_HOME, else ~/.local/share; no trailing "\".
std::string GetDocumentsFolder();

// A folder private to this user for temporary files, ending in "\": $TMPDIR (or /tmp)
// "/vostrel-<uid>", created with mode 0700. A folder of that name that belongs to someone
// else, is a link or is open to others is never used; a fresh private folder is made instead.
std::string GetTempFolder();

}  // namespace platform
