// Save thumbnails: a bitmap file beside the slot's save with a 128-byte block ("TZNQ", size,
// version, slot number, label, CRC-32 of the block) inserted where the pixel data began. The
// block binds the picture to its slot, so a thumbnail left by another slot or damaged is not
// shown. The block is found at bfOffBits - 128, which holds for any header and colour table.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace save {

constexpr std::size_t kThumbnailBlockSize = 128;
constexpr std::size_t kThumbnailLabelChars = 106;
constexpr std::size_t kBitmapHeadersSize = 54;

using ThumbnailBlock = std::array<std::uint8_t, kThumbnailBlockSize>;

// A block for a slot and label (cut to 106 bytes without splitting a double-byte character).
ThumbnailBlock MakeThumbnailBlock(int slot, const std::string& label);
// True when the block holds the magic, size 128, version 1, the slot and a matching CRC-32.
bool CheckThumbnailBlock(const std::uint8_t* block, int slot);

// Where the block of a thumbnail file starts, or -1 when the file is too short or its
// bfOffBits leaves no room for the block behind the file header.
std::int64_t FindThumbnailBlock(const std::uint8_t* file, std::size_t size);

// The thumbnail file for a plain bitmap (more than 54 bytes, "BM", bfOffBits inside it):
// the bytes up to bfOffBits, the block, the pixels; bfOffBits raised by 128. Empty when the
// bitmap is not usable.
std::vector<std::uint8_t> BuildThumbnailFile(const std::uint8_t* bitmap, std::size_t size, int slot,
                                             const std::string& label);

struct ThumbnailContent {
  std::string label;                 // cleaned for display
  std::vector<std::uint8_t> bitmap;  // the plain bitmap without the block
};
// Checks a thumbnail file's bytes for a slot; false when it is not usable for that slot.
bool ParseThumbnailFile(const std::uint8_t* file, std::size_t size, int slot, ThumbnailContent* out);

// Writes the thumbnail with the safe save; on failure no file is left. Engine path.
bool WriteThumbnailFile(const char* path, int slot, const std::string& label, const std::uint8_t* bitmap,
                        std::size_t size);
// The same write on a worker thread, so that an auto save's thumbnail costs its frame only the
// picture's read back: the file is there (or, should the write fail, not there) once
// FinishThumbnailWrites returns. Every path of a slot's thumbnail (SlotThumbnailPath) is taken
// after that, so nothing reads, copies or deletes a thumbnail being written; the program's end
// waits for it too.
void WriteThumbnailFileLater(std::string path, int slot, std::string label, std::vector<std::uint8_t> bitmap);
// Waits until the thumbnail write started last has ended (at once when none runs).
void FinishThumbnailWrites();
// Reads the thumbnail of a file for a slot; false when missing or not usable.
bool ReadThumbnailFile(const char* path, int slot, ThumbnailContent* out);

// Re-keys a thumbnail from the expected slot to a new one. A missing file is done (true); a
// file that is not a usable thumbnail of the expected slot is deleted (true: the slot simply
// has no picture); a write that fails deletes the file and gives false.
bool RelabelSaveThumbnail(const char* path, int newSlot, int expectedSlot);

// The label as shown: ruby in braces keeps its base text, colour tags in brackets and line
// breaks are dropped; searches step by whole cp932 characters.
std::string CleanThumbnailLabel(const std::string& text);

}  // namespace save
