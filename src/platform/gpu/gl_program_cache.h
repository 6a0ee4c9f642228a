// Linked GLSL programs kept on disk between runs, as the driver's own program binaries, in
// "programs/" under the user's cache folder ($XDG_CACHE_HOME, else ~/.cache, then
// "PellumorWorks/Vostrel/"). A program built again from the same two stages by the same
// driver is loaded from its binary instead of being compiled: the driver's GLSL compiler then
// never starts, which is most of what the first frame's first program costs.
//
// A file holds its whole key (driver, version, both stages' text), so a file of another
// program (a name clash) or of another driver is never taken; a damaged or refused file is
// ignored and the program compiled and written again. Files are replaced atomically, so runs
// side by side share the folder safely. Nothing here is needed: without a writable folder or
// program binaries every program is simply compiled.
#pragma once

#include <string>
#include <vector>

#include "platform/gpu/gl_api.h"

namespace platform::gpu {

// The folder the binaries go to (trailing "/"), from the environment of the moment.
std::string ProgramCacheFolder();

// A cache file's bytes (false when it is missing, empty or larger than a cache file can be).
bool ReadCacheFile(const std::string& path, std::vector<char>* bytes);
// Replaces `folder` + `name` by `bytes` at once (made in a temporary file and renamed), making
// the folder when needed: runs side by side never read a file half written.
bool WriteCacheFileAtomically(const std::string& folder, const std::string& name, const std::vector<char>& bytes);

// The driver a cache file belongs to (its vendor, renderer and version).
std::string DriverName();

// A linked program as the driver's binary.
struct ProgramBinary {
  GLenum format = 0;
  std::vector<char> bytes;
};

// The linked `program`'s binary; false when the driver gives none.
bool GetProgramBinary(GLuint program, ProgramBinary* binary);

// A new program made from a binary (linked, ready to use), or 0 when the driver refuses it.
// A program linked from source keeps what its compiler made on the way (about a megabyte a
// program with the software driver); one made from its binary holds only what drawing needs.
GLuint ProgramFromBinary(const ProgramBinary& binary);

// A program loaded from its cached binary (linked, ready to use), or 0 when there is none
// or the driver refuses it.
GLuint LoadCachedProgram(const char* vertex, const char* fragment);

// True when the cache holds a file for the two stages (not read: LoadCachedProgram checks it).
bool HasCachedProgram(const char* vertex, const char* fragment);

// Writes a program's binary for the two stages it was built from; false when the file cannot
// be written.
bool StoreCachedProgram(const ProgramBinary& binary, const char* vertex, const char* fragment);

}  // namespace platform::gpu
