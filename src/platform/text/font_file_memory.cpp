#include "platform/text/font_file_memory.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cerrno>
#include <map>
#include <mutex>
#include <utility>

#include "platform/files/regular_file.h"

namespace platform::text {

namespace {

struct FontFileMapping {
  const FT_Byte* bytes = nullptr;
  FT_Long size = 0;
  bool refused = false;  // no regular file: the library is not given its name either
};

// The mapping of the file, made on first use; empty when the file cannot be mapped. Files
// are told apart by device and inode, so a link and its target share one mapping.
FontFileMapping MapFontFile(const std::string& file) {
  static std::mutex lock;
  static std::map<std::pair<dev_t, ino_t>, FontFileMapping> mappings;
  const int fd = OpenRegularFile(file, O_RDONLY);
  if (fd < 0) return {nullptr, 0, errno == kNotRegularFile || errno == EISDIR};
  FontFileMapping mapping;
  struct stat info {};
  if (::fstat(fd, &info) == 0 && info.st_size > 0 && info.st_size <= 0x7FFFFFFF) {
    std::lock_guard guard(lock);
    const auto key = std::make_pair(info.st_dev, info.st_ino);
    if (auto found = mappings.find(key); found != mappings.end()) {
      mapping = found->second;
    } else {
      void* bytes = ::mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
      if (bytes != MAP_FAILED) {
        mapping = {static_cast<const FT_Byte*>(bytes), static_cast<FT_Long>(info.st_size)};
        mappings.emplace(key, mapping);
      }
    }
  }
  ::close(fd);
  return mapping;
}

}  // namespace

int NewSharedFace(FT_LibraryRec_* library, const std::string& file, long index, FT_FaceRec_** face) {
  const FontFileMapping mapping = MapFontFile(file);
  if (mapping.refused) return FT_Err_Cannot_Open_Resource;
  if (!mapping.bytes) return FT_New_Face(library, file.c_str(), index, face);
  return FT_New_Memory_Face(library, mapping.bytes, mapping.size, index, face);
}

}  // namespace platform::text
