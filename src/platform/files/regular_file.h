// Opening a file that a player or a modder can put anything in the place of. A FIFO there
// holds a blocking open until a writer (or reader) comes, which may be never; a device may
// never answer. So every such open here is made without waiting, and only a regular file is
// kept: anything else of the name is named in the log and refused, and its caller
// treats it as a missing or damaged file. A name that is not there yet can be created.
#pragma once

#include <sys/types.h>

#include <cerrno>
#include <cstddef>
#include <string>

namespace platform {

// The error of a refused name that is there but is no regular file (a FIFO, a socket, a
// device): the system's "wrong medium type", which no open of a regular file or a folder
// answers, so a caller can tell it from a missing, locked or unreadable file.
inline constexpr int kNotRegularFile = EMEDIUMTYPE;

// The reason of a failed open, read or write as log lines give it: "not a regular file" for a
// folder or another kind of file in the place of a file, "too large", else the system's text
// ("No space left on device", "Permission denied"...).
std::string FileErrorText(int error);

// "a FIFO", "a socket", "a character device", "a block device", "a folder", "a regular file".
const char* FileKindName(mode_t mode);

// What stands at `path` when it is there but is no regular file, as messages name it: "a
// folder, not " followed by `noun` for a folder ("a folder, not a file"), "not a regular file"
// for any other kind (a FIFO, a socket, a device); empty for a regular file or nothing there.
std::string NotARegularFile(const std::string& path, const char* noun);

// Opens `path` with the given open flags (O_CLOEXEC is added; O_NONBLOCK is added for the
// open itself and dropped again from a regular file's descriptor). Returns the descriptor,
// or -1 with errno set: kNotRegularFile for another kind of file (logged, naming the file
// and its kind; a kind that is there is never opened), EISDIR for a folder (not logged:
// callers already tell of a folder), else the system's error.
int OpenRegularFile(const std::string& path, int flags, mode_t mode = 0666);

// As OpenRegularFile, but a refused kind of file is not logged: for the log file itself,
// whose own refusal goes to stderr.
int OpenRegularFileQuietly(const std::string& path, int flags, mode_t mode = 0666);

// True (and logged) when `path` names something that is there but is neither a regular file
// nor a folder: for a library that opens names itself, which is then not given the name.
bool IsAnotherKindOfFile(const std::string& path);

// Reads the whole regular file at `path` (opened with OpenRegularFile and `extraFlags`, such
// as O_NOFOLLOW) into *out. Returns 0, or an errno value: the open's, EFBIG when the file
// holds more than `limit` bytes, or the read's.
int ReadRegularFile(const std::string& path, std::string* out, std::size_t limit, int extraFlags = 0);

// Writes `size` bytes as the whole regular file at `path` in place (made when missing, emptied
// when there), with `mode` for a new file. Returns 0 or an errno value as OpenRegularFile and
// the writes give. A FIFO or device of the name is never written into.
int WriteRegularFile(const std::string& path, const void* data, std::size_t size, mode_t mode = 0666);

}  // namespace platform
