#include "platform/audio/disc_image_check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <vector>

#include "platform/files/regular_file.h"

namespace platform {
namespace {

// Sheets are a few lines per track; an nrg's chunks a few kilobytes. Larger ones are not
// images of an audio disc.
constexpr std::size_t kMaxSheetBytes = 1u << 20;
constexpr std::uint64_t kMaxNrgChunkBytes = 1u << 20;

// A file opened without blocking (a FIFO's open would wait for a writer), kept only when it
// is a regular file. The check names another kind of file in its own words, so such a file is
// left before the open would name it too.
class RegularFile {
 public:
  explicit RegularFile(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
    fd_ = OpenRegularFile(path, O_RDONLY);
    if (fd_ >= 0 && ::fstat(fd_, &st) == 0) {
      size_ = static_cast<std::uint64_t>(st.st_size);
      return;
    }
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  ~RegularFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  RegularFile(const RegularFile&) = delete;
  RegularFile& operator=(const RegularFile&) = delete;

  bool ok() const { return fd_ >= 0; }
  std::uint64_t size() const { return size_; }
  bool Read(std::uint64_t at, std::size_t count, void* out) const {
    auto* bytes = static_cast<char*>(out);
    while (count > 0) {
      const ssize_t n = ::pread(fd_, bytes, count, static_cast<off_t>(at));
      if (n <= 0) return false;
      bytes += n;
      at += static_cast<std::uint64_t>(n);
      count -= static_cast<std::size_t>(n);
    }
    return true;
  }

 private:
  int fd_ = -1;
  std::uint64_t size_ = 0;
};

std::string LowerExtension(const std::string& path) {
  const std::size_t dot = path.rfind('.'), slash = path.rfind('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string ext = path.substr(dot + 1);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

std::string Folder(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// "" when `name` (relative to the sheet's folder) is a regular file; else why not.
std::string DataFileProblem(const std::string& sheet, const std::string& name) {
  const std::string path = !name.empty() && name[0] == '/' ? name : Folder(sheet) + name;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return "the file \"" + name + "\" it names is missing";
  if (!S_ISREG(st.st_mode)) return "the file \"" + name + "\" it names is not a regular file";
  return {};
}

// The file name after a keyword: quoted, or up to the next blank.
std::string NameAfter(std::istringstream& line) {
  line >> std::ws;
  if (line.peek() != '"') {
    std::string name;
    line >> name;
    return name;
  }
  line.get();
  std::string name;
  std::getline(line, name, '"');
  return name;
}

// Every data file a cue sheet (FILE) or a toc file (FILE, AUDIOFILE, DATAFILE) names must be
// a regular file.
std::string SheetProblem(const std::string& sheet, bool toc) {
  RegularFile file(sheet);
  if (!file.ok()) return "the sheet \"" + sheet + "\" is missing or not a regular file";
  if (file.size() > kMaxSheetBytes) return "the sheet \"" + sheet + "\" is too large";
  std::string text(static_cast<std::size_t>(file.size()), '\0');
  if (!file.Read(0, text.size(), text.data())) return "the sheet \"" + sheet + "\" cannot be read";
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    // The keyword starts its line (a title's text may hold the same word).
    std::istringstream words(line);
    std::string keyword;
    if (!(words >> keyword)) continue;
    for (char& c : keyword) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const bool names_file = keyword == "FILE" || (toc && (keyword == "AUDIOFILE" || keyword == "DATAFILE"));
    if (!names_file) continue;
    if (std::string problem = DataFileProblem(sheet, NameAfter(words)); !problem.empty()) return problem;
  }
  return {};
}

std::uint32_t Be32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
         static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

std::string ChunkName(const unsigned char* id) {
  std::string name;
  for (int i = 0; i < 4; ++i) name += std::isprint(id[i]) ? static_cast<char>(id[i]) : '?';
  return name;
}

// An nrg image ends with a footer ("NER5" and a 64-bit offset, or "NERO" and a 32-bit one)
// that points at a chain of chunks (a name and a 32-bit big-endian size) closed by "END!".
DiscImageCheck CheckNrg(const std::string& path) {
  DiscImageCheck check;
  RegularFile file(path);
  if (!file.ok() || file.size() < 12) return check;
  unsigned char tail[12];
  if (!file.Read(file.size() - 12, sizeof tail, tail)) return check;
  std::uint64_t start = 0;
  if (std::memcmp(tail, "NER5", 4) == 0) {
    start = static_cast<std::uint64_t>(Be32(tail + 4)) << 32 | Be32(tail + 8);
  } else if (std::memcmp(tail + 4, "NERO", 4) == 0) {
    start = Be32(tail + 8);
  } else {
    return check;
  }
  check.kind = DiscImageKind::kNrg;
  if (start >= file.size()) {
    check.problem = "a damaged nrg image: its chunks start past the end of the file";
    return check;
  }
  const std::uint64_t area = file.size() - start;
  if (area > kMaxNrgChunkBytes) {
    check.problem = "a damaged nrg image: its chunks take more than a megabyte";
    return check;
  }
  std::vector<unsigned char> chunks(static_cast<std::size_t>(area));
  if (!file.Read(start, chunks.size(), chunks.data())) {
    check.problem = "the nrg image cannot be read";
    return check;
  }
  // The least size of the chunks whose fixed fields are read whatever their size says.
  struct Least {
    const char* name;
    std::uint32_t bytes;
  };
  constexpr Least kLeast[] = {{"DAOX", 22}, {"DAOI", 22}, {"SINF", 4}, {"MTYP", 4}};
  std::size_t at = 0;
  for (;;) {
    if (area - at < 8) {
      check.problem = "a damaged nrg image: its chunks have no end";
      return check;
    }
    const unsigned char* chunk = chunks.data() + at;
    if (std::memcmp(chunk, "END!", 4) == 0) return check;
    const std::uint32_t bytes = Be32(chunk + 4);
    const std::string name = ChunkName(chunk);
    if (bytes > area - at - 8) {
      check.problem = "a damaged nrg image: its chunk \"" + name + "\" claims " + std::to_string(bytes) +
                      " bytes, past the end of the file";
      return check;
    }
    for (const Least& least : kLeast)
      if (name == least.name && bytes < least.bytes) {
        check.problem = "a damaged nrg image: its chunk \"" + name + "\" is too short";
        return check;
      }
    at += 8 + bytes;
  }
}

}  // namespace

DiscImageCheck CheckDiscImage(const std::string& path) {
  const std::string ext = LowerExtension(path);
  if (ext == "cue" || ext == "toc") return {DiscImageKind::kSheet, SheetProblem(path, ext == "toc")};
  if (ext == "bin") {
    // The cue sheet beside it is what the library reads.
    const std::string cue = path.substr(0, path.size() - 3) + "cue";
    struct stat st {};
    if (::stat(cue.c_str(), &st) != 0) return {DiscImageKind::kSheet, "no cue sheet \"" + cue + "\" beside it"};
    return {DiscImageKind::kSheet, SheetProblem(cue, false)};
  }
  return CheckNrg(path);
}

}  // namespace platform
