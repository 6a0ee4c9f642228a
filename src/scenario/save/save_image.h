// Game save files: one save image (a 208-byte header, the body of self-delimiting sections,
// the scenario's script-state block) packed as one ZF block. The reader checks every length
// and offset against the bytes held before it takes anything, so a damaged file is reported
// and the caller's current image is never touched by a failed read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace save {

constexpr std::size_t kSaveHeaderSize = 208;
constexpr std::uint32_t kSaveVersion = 5;
constexpr const char* kSaveProductName = "Vostrel";
constexpr const char* kSaveBuild = "release";

struct SaveImageHeader {
  std::uint32_t size = 0;            // 208 when filled; a written file holds the image length
  std::uint32_t version = 0;         // 5; 2 and above carry the script-state block
  std::uint32_t reserved = 0;
  std::uint32_t productVersion = 0;  // major << 24 | minor << 16 | third number
  char productName[48] = {};
  char build[16] = {};
  char title[64] = {};
  char scriptName[32] = {};
  char label[32] = {};
};
static_assert(sizeof(SaveImageHeader) == kSaveHeaderSize);

struct SaveImage {
  SaveImageHeader header;
  std::vector<std::uint8_t> body;
  // The body's sections as (offset, length) pairs; empty for an image read from a file.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> sections;
  std::vector<std::uint8_t> scriptState;
};

enum class SaveReadResult {
  ok = 0,
  damaged = 1,  // the file is there but is no whole save: short, not a ZF block, bad lengths
  missing = 2,  // no such file, or it cannot be read
};

// Copies text into a fixed field, cut to the field's size less one and always terminated.
void SetHeaderText(char* field, std::size_t fieldSize, const char* text);
template <std::size_t N>
void SetHeaderText(char (&field)[N], const char* text) { SetHeaderText(field, N, text); }

// The uncompressed file content of an image: header (with the total length at offset 0),
// u32 body length and body, u32 script-state length and block.
std::vector<std::uint8_t> SerializeSaveImage(const SaveImage& image);

// Checks and takes an uncompressed image. The header's text fields are terminated; the body
// and, from version 2 on, the script-state block must be present and lie inside the bytes.
// On failure `image` is unchanged and `why` says what was wrong.
bool ParseSaveImage(const std::uint8_t* data, std::size_t size, SaveImage& image, std::string* why = nullptr);

// The same from a file's bytes (the ZF block); files under 12 bytes are no save.
bool ParseSaveFile(const std::uint8_t* data, std::size_t size, SaveImage& image, std::string* why = nullptr);

// Reads the file at an engine path into `image`; `image` changes only on ok.
SaveReadResult ReadSaveImage(const char* path, SaveImage& image, std::string* why = nullptr);

// Packs the image and writes it with the safe save (the previous file stays whole until the
// new one is complete). True when written.
bool WriteSaveImage(const char* path, const SaveImage& image);

// True for a script or label name a save may enter: letters, digits and '_', not starting with
// a digit, 1 to 31 characters.
bool IsBareSaveName(const char* name);

// What a load needs beyond a whole image: our product name and a script and label that are
// bare names. False (with `why`) for anything else.
bool IsLoadableSaveImage(const SaveImage& image, std::string* why = nullptr);

}  // namespace save
