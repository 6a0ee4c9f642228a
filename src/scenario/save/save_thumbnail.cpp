/*
 * Puts a 128-byte block into a bitmap file and takes it out again, tying a picture and a label to
 * one slot number. Building, parsing and relabelling share one block layout and find the block
 * through the bitmap's pixel offset, so what MakeThumbnailBlock stores must match what
 * CheckThumbnailBlock reads. Writes run in the caller's thread or on a single background thread
 * held by a static object, and a new background write first waits for the last one. Labels are
 * stored as given, cut to length, and cleaned when a file is parsed.
 */
#include "scenario/save/save_thumbnail.h"

#include <cstring>

#include "core/crc32.h"
#include "core/files/file_access.h"
#include "core/log.h"
#include "platform/cp932.h"
#include "platform/files/disk_path.h"

#include <unistd.h>

#include <cerrno>
#include <optional>
#include <thread>

namespace save {
namespace {

constexpr std::uint32_t kBlockVersion = 1;

// Assembled byte by byte, so the result depends neither on the machine's byte order nor on p being
// aligned.
std::uint32_t SaveThumbnailGetLE32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}
void PutLE32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The position of ch at or after `from`, stepping by whole characters; npos when absent.
std::size_t FindChar(const std::string& text, std::size_t from, char ch) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  // Clamping from lets a search start at or past the end and find nothing. Whole-character steps
  // matter because the second byte of a cp932 character can have the value of '[' or '{', which a
  // plain byte search would take for a tag.
  for (const char* p = begin + std::min(from, text.size()); p < end; p = Cp932CharNext(p, end))
    if (*p == ch) return static_cast<std::size_t>(p - begin);
  return std::string::npos;
}
// The position behind the character at `at`, which must be the start of a character.
std::size_t After(const std::string& text, std::size_t at) {
  return static_cast<std::size_t>(Cp932CharNext(text.data() + at, text.data() + text.size()) - text.data());
}

bool DeleteFileAt(const char* path) {
  const auto native = path ? platform::DiskPathFor(path) : std::nullopt;
  if (!native) return false;
  // ENOENT counts as success: callers need the file to be absent, not to have removed it
  // themselves.
  return ::unlink(native->c_str()) == 0 || errno == ENOENT;
}

}  // namespace

ThumbnailBlock MakeThumbnailBlock(int slot, const std::string& label) {
  // Zeroed first, so unused label bytes are zero: a full label of 106 bytes fills 16 to 121, and
  // 122 and 123 still terminate it before the CRC at 124.
  ThumbnailBlock block{};
  std::memcpy(block.data(), "TZNQ", 4);
  PutLE32(block.data() + 4, kThumbnailBlockSize);
  PutLE32(block.data() + 8, kBlockVersion);
  PutLE32(block.data() + 12, static_cast<std::uint32_t>(slot));
  // Cut at a character boundary so the stored label never ends inside a character.
  std::memcpy(block.data() + 16, label.data(), Cp932FitLength(label, kThumbnailLabelChars));
  // Must be the last write, as the sum covers the slot, the label and everything else before byte
  // 124.
  PutLE32(block.data() + 124, Crc32(block.data(), 124));
  return block;
}

bool CheckThumbnailBlock(const std::uint8_t* block, int slot) {
  // The caller must supply 128 readable bytes or null. The slot was stored unsigned and is turned
  // back to signed here, so a negative number also compares equal to itself.
  return block && std::memcmp(block, "TZNQ", 4) == 0 && SaveThumbnailGetLE32(block + 4) == kThumbnailBlockSize &&
         SaveThumbnailGetLE32(block + 8) == kBlockVersion && static_cast<std::int32_t>(SaveThumbnailGetLE32(block + 12)) == slot &&
         SaveThumbnailGetLE32(block + 124) == Crc32(block, 124);
}

std::int64_t FindThumbnailBlock(const std::uint8_t* file, std::size_t size) {
  if (!file || size <= kBitmapHeadersSize || file[0] != 'B' || file[1] != 'M') return -1;
  const std::uint64_t offBits = SaveThumbnailGetLE32(file + 10);
  // With 54 bytes of headers the smallest offset accepted is 54 + 128 = 182, which puts the block
  // at 54. An offset equal to size passes too; the block then ends the file.
  if (offBits < kBitmapHeadersSize + kThumbnailBlockSize || offBits > size) return -1;
  return static_cast<std::int64_t>(offBits - kThumbnailBlockSize);
}

std::vector<std::uint8_t> BuildThumbnailFile(const std::uint8_t* bitmap, std::size_t size, int slot,
                                             const std::string& label) {
  if (!bitmap || size <= kBitmapHeadersSize || bitmap[0] != 'B' || bitmap[1] != 'M') return {};
  const std::uint64_t offBits = SaveThumbnailGetLE32(bitmap + 10);
  // The sum is made in 64 bits, so an offset near the 32-bit limit is refused instead of wrapping
  // when 128 is added.
  if (offBits < kBitmapHeadersSize || offBits > size || offBits + kThumbnailBlockSize > 0xFFFFFFFFu) return {};
  const ThumbnailBlock block = MakeThumbnailBlock(slot, label);
  std::vector<std::uint8_t> out;
  out.reserve(size + kThumbnailBlockSize);
  // For pixels at 54, bytes 0 to 53 come first, the block fills 54 to 181 and the pixels follow at
  // 182, which becomes the offset stored at byte 10. Programs that go by that offset skip the
  // block.
  out.insert(out.end(), bitmap, bitmap + offBits);
  out.insert(out.end(), block.begin(), block.end());
  out.insert(out.end(), bitmap + offBits, bitmap + size);
  PutLE32(out.data() + 10, static_cast<std::uint32_t>(offBits + kThumbnailBlockSize));
  // The file size field follows the file when it was right before.
  if (SaveThumbnailGetLE32(bitmap + 2) == size) PutLE32(out.data() + 2, static_cast<std::uint32_t>(out.size()));
  return out;
}

bool ParseThumbnailFile(const std::uint8_t* file, std::size_t size, int slot, ThumbnailContent* out) {
  const std::int64_t at = FindThumbnailBlock(file, size);
  if (at < 0 || !CheckThumbnailBlock(file + at, slot)) return false;
  // A null out asks for the check alone. Since out is touched after the checks, a refused file
  // leaves it as it was.
  if (!out) return true;
  const auto* label = reinterpret_cast<const char*>(file + at + 16);
  // 108 bytes reach from the label's start at 16 to the CRC at 124, so the read stays in its field
  // even without a terminator.
  out->label = CleanThumbnailLabel(std::string(label, strnlen(label, 108)));
  const auto offset = static_cast<std::size_t>(at);
  out->bitmap.assign(file, file + offset);
  out->bitmap.insert(out->bitmap.end(), file + offset + kThumbnailBlockSize, file + size);
  // The block sits where the pixels first began, so its position is the plain bitmap's offset
  // again: 182 in the file gives 54 here.
  PutLE32(out->bitmap.data() + 10, static_cast<std::uint32_t>(offset));
  if (SaveThumbnailGetLE32(file + 2) == size) PutLE32(out->bitmap.data() + 2, static_cast<std::uint32_t>(out->bitmap.size()));
  return true;
}

bool WriteThumbnailFile(const char* path, int slot, const std::string& label, const std::uint8_t* bitmap,
                        std::size_t size) {
  if (!path || !*path) return false;
  const std::vector<std::uint8_t> file = BuildThumbnailFile(bitmap, size, slot, label);
  if (!file.empty() && SaveFileSafely(path, file.data(), static_cast<DWORD>(file.size()))) return true;
  // A failed write can leave the slot's former thumbnail, whose block still matches the slot
  // number; without this delete the old picture would appear beside the new save.
  DeleteFileAt(path);
  return false;
}

namespace {

// The write in flight; joined before the next starts and at the program's end.
struct ThumbnailWriter {
  // Destroying or overwriting a std::thread that is still joinable ends the program, hence the
  // join in the destructor and before a new start. No lock guards it, so writes must not be
  // started and finished from several threads at once.
  std::thread worker;
  ~ThumbnailWriter() { Finish(); }
  void Finish() {
    if (worker.joinable()) worker.join();
  }
};

ThumbnailWriter& Writer() {
  static ThumbnailWriter writer;
  return writer;
}

}  // namespace

void WriteThumbnailFileLater(std::string path, int slot, std::string label, std::vector<std::uint8_t> bitmap) {
  ThumbnailWriter& writer = Writer();
  writer.Finish();
  // The thread owns its path, label and pixels, so the caller's buffers may go at once. Nothing
  // run here may call FinishThumbnailWrites, which would make the thread join itself.
  writer.worker = std::thread([path = std::move(path), slot, label = std::move(label), bitmap = std::move(bitmap)] {
    if (!WriteThumbnailFile(path.c_str(), slot, label, bitmap.data(), bitmap.size()))
      LogPrint("save: the thumbnail %s cannot be written; slot %d is saved without it", path.c_str(), slot);
  });
}

void FinishThumbnailWrites() { Writer().Finish(); }

bool ReadThumbnailFile(const char* path, int slot, ThumbnailContent* out) {
  const FileBuffer file = path && *path ? LoadFileBuffer(path) : FileBuffer();
  return file && ParseThumbnailFile(file.data(), file.size(), slot, out);
}

bool RelabelSaveThumbnail(const char* path, int newSlot, int expectedSlot) {
  const auto native = path ? platform::DiskPathFor(path) : std::nullopt;
  if (!native) return false;
  if (::access(native->c_str(), F_OK) != 0 && errno == ENOENT) return true;
  FileBuffer file = LoadFileBuffer(path);
  if (!file) return false;
  const std::int64_t at = FindThumbnailBlock(file.data(), file.size());
  if (at < 0 || !CheckThumbnailBlock(file.data() + at, expectedSlot)) return DeleteFileAt(path);
  std::uint8_t* block = file.data() + at;
  // The CRC covers the slot number, so both change together; otherwise CheckThumbnailBlock would
  // refuse the file under its new slot. Label and pixels stay as they are.
  PutLE32(block + 12, static_cast<std::uint32_t>(newSlot));
  PutLE32(block + 124, Crc32(block, 124));
  if (SaveFileSafely(path, file.data(), file.size())) return true;
  DeleteFileAt(path);
  return false;
}

// Braces go first, then brackets, then line breaks: "{base/ruby}[x]A" becomes "base[x]A" and then
// "baseA". With this order a colour tag inside a ruby's base text is still removed.
std::string CleanThumbnailLabel(const std::string& text) {
  // Ruby and codes in braces.
  std::string pass1;
  for (std::size_t pos = 0;;) {
    const std::size_t brace = FindChar(text, pos, '{');
    if (brace == std::string::npos) {
      pass1.append(text, pos, std::string::npos);
      break;
    }
    pass1.append(text, pos, brace - pos);
    const std::size_t inside = After(text, brace);
    const std::size_t slash = FindChar(text, inside, '/');
    if (slash != std::string::npos) pass1.append(text, inside, slash - inside);
    const std::size_t close = FindChar(text, slash != std::string::npos ? After(text, slash) : inside, '}');
    if (close == std::string::npos) {
      // With a slash but no closing brace, the base text is kept and the rest dropped. With
      // neither, just the brace goes and the scan resumes behind it, so "{abc" gives "abc".
      if (slash != std::string::npos) break;
      pos = inside;
      continue;
    }
    pos = After(text, close);
  }
  // Colour tags.
  std::string pass2;
  for (std::size_t pos = 0;;) {
    const std::size_t open = FindChar(pass1, pos, '[');
    if (open == std::string::npos) {
      pass2.append(pass1, pos, std::string::npos);
      break;
    }
    pass2.append(pass1, pos, open - pos);
    const std::size_t close = FindChar(pass1, After(pass1, open), ']');
    // An unclosed bracket drops everything from it to the end: "A[b" gives "A".
    if (close == std::string::npos) break;
    pos = After(pass1, close);
  }
  // Line breaks.
  std::string out;
  const char* end = pass2.data() + pass2.size();
  for (const char* p = pass2.data(); p < end;) {
    const char* next = Cp932CharNext(p, end);
    if (!(next - p == 1 && (*p == '\r' || *p == '\n'))) out.append(p, next);
    p = next;
  }
  return out;
}

}  // namespace save
