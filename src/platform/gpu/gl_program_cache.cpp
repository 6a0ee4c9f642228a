/*
 * Saves a linked program's driver binary in a file named by a hash of the driver strings and both
 * shader texts, and turns such a file back into a program. A file is the magic, layout number, key
 * size, key, binary format, binary size and binary, in that order. StoreCachedProgram writes that
 * sequence and LoadCachedProgram walks it, giving 0 at the first mismatch, so the two must change
 * together. Keys and binaries come from GL, so both need the context current.
 */
#include "platform/gpu/gl_program_cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/file_ops.h"
#include "platform/log_sink.h"
#include "platform/xdg_folders.h"

namespace platform::gpu {

namespace {

constexpr char kMagic[4] = {'V', 'G', 'P', 'B'};
// Raise this when the order or width of the stored fields changes: files with another number are
// then ignored and written afresh.
constexpr std::uint32_t kLayout = 1;
// Larger files are not ours: real program binaries are a few kilobytes.
constexpr std::size_t kMaxFile = 16u << 20;

// glGetString gives null on an error, and building a std::string from null is undefined, so an
// empty text stands in.
const char* GlText(GLenum name) {
  const auto* text = reinterpret_cast<const char*>(glGetString(name));
  return text ? text : "";
}

// What decides whether a binary fits: the driver that made it and both stages' text.
std::string KeyOf(const char* vertex, const char* fragment) {
  std::string key = DriverName();
  // The zero byte marks where one part ends, since C strings can't contain it: stages "ab" and "c"
  // make a different key from "a" and "bc".
  key += '\0';
  key += vertex;
  key += '\0';
  key += fragment;
  return key;
}

// The multiplication wraps modulo 2^64 by design. Two keys may share a name, which costs only a
// recompile because the loader compares the whole key. Changing either constant renames every
// file. The name takes 16 digits, ".bin" and the terminator, 21 of the 24 bytes.
std::string FileNameOf(const std::string& key) {
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : key) h = (h ^ c) * 1099511628211ull;
  char name[24];
  std::snprintf(name, sizeof name, "%016llx.bin", static_cast<unsigned long long>(h));
  return name;
}

// glProgramBinary raises a GL error for a format the driver doesn't list, so the list is asked
// first.
bool FormatSupported(GLenum format) {
  GLint count = 0;
  glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &count);
  if (count <= 0) return false;
  std::vector<GLint> formats(static_cast<std::size_t>(count));
  glGetIntegerv(GL_PROGRAM_BINARY_FORMATS, formats.data());
  for (GLint f : formats)
    if (static_cast<GLenum>(f) == format) return true;
  return false;
}

}  // namespace

std::string DriverName() {
  std::string name = GlText(GL_VENDOR);
  name += '\n';
  name += GlText(GL_RENDERER);
  name += '\n';
  name += GlText(GL_VERSION);
  return name;
}

// On false, *bytes may already be resized and partly filled, so callers must not use it.
bool ReadCacheFile(const std::string& path, std::vector<char>* bytes) {
  // Only a regular file is read, and its open never waits: anything else of the name (a FIFO
  // would hold a blocking open until a writer came) is left alone.
  bool not_regular = false;
  const int fd = platform::OpenRegularFile(path, O_RDONLY, &not_regular);
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0) {
    if (fd >= 0) ::close(fd);
    if (not_regular) platform::LogLine("cache: %s is not a regular file; it is not read", path.c_str());
    return false;
  }
  // The size is checked before the resize, so an oversized file never causes a huge allocation.
  bool ok = st.st_size > 0 && static_cast<std::size_t>(st.st_size) <= kMaxFile;
  if (ok) {
    bytes->resize(static_cast<std::size_t>(st.st_size));
    std::size_t done = 0;
    while (ok && done < bytes->size()) {
      // A read may return fewer bytes than asked, hence the loop; zero means the file ended before
      // the size fstat gave, and counts as failure.
      const ssize_t n = ::read(fd, bytes->data() + done, bytes->size() - done);
      if (n > 0)
        done += static_cast<std::size_t>(n);
      else
        ok = false;
    }
  }
  ::close(fd);
  return ok;
}

namespace {

// Reads the 32-bit value at *at when the bytes hold it, moving *at past it.
bool Take(const std::vector<char>& bytes, std::size_t* at, std::uint32_t* value) {
  // Needs *at to be no larger than the size, or the unsigned subtraction would wrap. The copy goes
  // through memcpy because a key of odd length leaves the later fields unaligned.
  if (bytes.size() - *at < sizeof *value) return false;
  std::memcpy(value, bytes.data() + *at, sizeof *value);
  *at += sizeof *value;
  return true;
}

// Values are written in the machine's own byte order, which Take expects.
void Put(std::vector<char>* out, std::uint32_t value) {
  const char* p = reinterpret_cast<const char*>(&value);
  out->insert(out->end(), p, p + sizeof value);
}

}  // namespace

bool WriteCacheFileAtomically(const std::string& folder, const std::string& name, const std::vector<char>& bytes) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  // The temporary file lies in the target folder because rename can't cross file systems. mkstemp
  // needs the six X's last and overwrites them with a unique ending. The folder must end in "/",
  // since the names are simply joined.
  std::string temp = folder + name + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return false;
  std::size_t done = 0;
  bool ok = true;
  while (ok && done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0)
      done += static_cast<std::size_t>(n);
    else
      ok = false;
  }
  // close stands first so that it runs even after a failed write; it can also report a write error
  // that came late.
  ok = ::close(fd) == 0 && ok;
  ok = ok && ::rename(temp.c_str(), (folder + name).c_str()) == 0;
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

std::string ProgramCacheFolder() { return platform::UserCacheFolder() + "programs/"; }

GLuint LoadCachedProgram(const char* vertex, const char* fragment) {
  const std::string key = KeyOf(vertex, fragment);
  std::vector<char> bytes;
  if (!ReadCacheFile(ProgramCacheFolder() + FileNameOf(key), &bytes)) return 0;
  std::size_t at = sizeof kMagic;
  std::uint32_t layout = 0, key_size = 0, format = 0, size = 0;
  if (bytes.size() < at || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) return 0;
  if (!Take(bytes, &at, &layout) || layout != kLayout || !Take(bytes, &at, &key_size)) return 0;
  // The stored size is checked against the bytes left before the key is compared, so a damaged
  // size can't make the comparison read past the end.
  if (key_size != key.size() || bytes.size() - at < key_size || key.compare(0, key.size(), bytes.data() + at, key_size) != 0)
    return 0;
  at += key_size;
  // The binary must fill the rest of the file exactly: a stored size of 12 with 10 or 14 bytes
  // left is refused.
  if (!Take(bytes, &at, &format) || !Take(bytes, &at, &size) || size == 0 || bytes.size() - at != size) return 0;
  ProgramBinary binary{format, {}};
  binary.bytes.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.end());
  return ProgramFromBinary(binary);
}

bool HasCachedProgram(const char* vertex, const char* fragment) {
  return ::access((ProgramCacheFolder() + FileNameOf(KeyOf(vertex, fragment))).c_str(), R_OK) == 0;
}

bool GetProgramBinary(GLuint program, ProgramBinary* binary) {
  GLint size = 0;
  glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &size);
  if (size <= 0 || static_cast<std::size_t>(size) > kMaxFile) return false;
  binary->bytes.resize(static_cast<std::size_t>(size));
  GLsizei written = 0;
  glGetProgramBinary(program, size, &written, &binary->format, binary->bytes.data());
  if (written <= 0) return false;
  // The driver may write less than the length it announced; the unused tail is cut off so it isn't
  // stored.
  binary->bytes.resize(static_cast<std::size_t>(written));
  return true;
}

// Loading a binary acts as a link, so a refusal shows in the link status; the empty program is
// then deleted.
GLuint ProgramFromBinary(const ProgramBinary& binary) {
  if (binary.bytes.empty() || !FormatSupported(binary.format)) return 0;
  GLuint program = glCreateProgram();
  glProgramBinary(program, binary.format, binary.bytes.data(), static_cast<GLsizei>(binary.bytes.size()));
  GLint linked = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  if (linked) return program;
  glDeleteProgram(program);
  return 0;
}

bool StoreCachedProgram(const ProgramBinary& binary, const char* vertex, const char* fragment) {
  if (binary.bytes.empty() || binary.bytes.size() > kMaxFile) return false;
  const std::string key = KeyOf(vertex, fragment);
  std::vector<char> bytes(kMagic, kMagic + sizeof kMagic);
  Put(&bytes, kLayout);
  Put(&bytes, static_cast<std::uint32_t>(key.size()));
  bytes.insert(bytes.end(), key.begin(), key.end());
  Put(&bytes, binary.format);
  Put(&bytes, static_cast<std::uint32_t>(binary.bytes.size()));
  bytes.insert(bytes.end(), binary.bytes.begin(), binary.bytes.end());
  return WriteCacheFileAtomically(ProgramCacheFolder(), FileNameOf(key), bytes);
}

}  // namespace platform::gpu
