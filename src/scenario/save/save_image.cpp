/*
 * Converts a save image to and from its file form and decides whether a read image may be loaded.
 * The plain form is the header, a body length, the body, a script-state length and the script
 * state, with numbers in little-endian order; the whole is then compressed into one block. Reading
 * unpacks, checks each length against the bytes held and only then fills the caller's image.
 * Whether the names in the header are acceptable is a separate question, so callers run
 * IsLoadableSaveImage after a successful read.
 */
#include "scenario/save/save_image.h"

#include <cstring>

#include "platform/cp932.h"
#include "core/files/file_access.h"
#include "core/value/zf_block.h"
#include "platform/local_memory.h"

namespace save {
namespace {

std::uint32_t GetLE32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}
void PutLE32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void SetWhy(std::string* why, const char* text) {
  if (why) *why = text;
}
template <std::size_t N>
void Terminate(char (&field)[N]) { field[N - 1] = '\0'; }

// Fields are copied one by one from fixed offsets, so the file layout does not depend on how the
// compiler lays out the struct. AppendHeader must write the same fields in the same order and
// sizes.
SaveImageHeader HeaderFromBytes(const std::uint8_t* p) {
  SaveImageHeader h;
  h.size = GetLE32(p);
  h.version = GetLE32(p + 4);
  h.reserved = GetLE32(p + 8);
  h.productVersion = GetLE32(p + 12);
  std::memcpy(h.productName, p + 16, sizeof h.productName);
  std::memcpy(h.build, p + 64, sizeof h.build);
  std::memcpy(h.title, p + 80, sizeof h.title);
  std::memcpy(h.scriptName, p + 144, sizeof h.scriptName);
  std::memcpy(h.label, p + 176, sizeof h.label);
  // A field that fills its bytes without a terminator keeps all but its last byte.
  Terminate(h.productName);
  Terminate(h.build);
  Terminate(h.title);
  Terminate(h.scriptName);
  Terminate(h.label);
  return h;
}

void AppendHeader(std::vector<std::uint8_t>& out, const SaveImageHeader& h) {
  PutLE32(out, h.size);
  PutLE32(out, h.version);
  PutLE32(out, h.reserved);
  PutLE32(out, h.productVersion);
  const auto text = [&out](const char* field, std::size_t n) {
    // At most n - 1 bytes are copied and the rest is zeros, so each field ends with a terminator
    // and bytes left behind an earlier text do not reach the file. "abc" in a 16-byte field gives
    // 3 characters and 13 zeros.
    const std::size_t used = strnlen(field, n - 1);
    out.insert(out.end(), field, field + used);
    out.insert(out.end(), n - used, 0);
  };
  text(h.productName, sizeof h.productName);
  text(h.build, sizeof h.build);
  text(h.title, sizeof h.title);
  text(h.scriptName, sizeof h.scriptName);
  text(h.label, sizeof h.label);
}

}  // namespace

void SetHeaderText(char* field, std::size_t fieldSize, const char* text) {
  if (!field || fieldSize == 0) return;
  // Clearing first supplies the terminator and the padding, so `text` must not point into `field`
  // itself.
  std::memset(field, 0, fieldSize);
  // A text too long for the field loses whole characters, never half of one.
  if (text) std::memcpy(field, text, Cp932FitLength(text, fieldSize - 1));
}

std::vector<std::uint8_t> SerializeSaveImage(const SaveImage& image) {
  std::vector<std::uint8_t> out;
  out.reserve(2048 + image.body.size() + image.scriptState.size());
  AppendHeader(out, image.header);
  PutLE32(out, static_cast<std::uint32_t>(image.body.size()));
  out.insert(out.end(), image.body.begin(), image.body.end());
  PutLE32(out, static_cast<std::uint32_t>(image.scriptState.size()));
  out.insert(out.end(), image.scriptState.begin(), image.scriptState.end());
  const auto total = static_cast<std::uint32_t>(out.size());
  // The first four bytes, written from h.size, are replaced by the full uncompressed length. A
  // body of 100 bytes and a script state of 20 give the header size plus 128, counting the two
  // length fields.
  for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(total >> (8 * i));
  return out;
}

bool ParseSaveImage(const std::uint8_t* data, std::size_t size, SaveImage& image, std::string* why) {
  // Null data counts as zero bytes and fails the first check. The 64-bit type keeps the sums below
  // from wrapping when a stored length is close to 4 GB.
  const std::uint64_t held = data ? size : 0;
  if (held < kSaveHeaderSize + 4) {
    SetWhy(why, "image shorter than its header and body length");
    return false;
  }
  // Parsing fills a local image that is moved out at the end, so a failure leaves the caller's
  // image unchanged.
  SaveImage read;
  read.header = HeaderFromBytes(data);
  const std::uint64_t bodyLength = GetLE32(data + kSaveHeaderSize);
  if (bodyLength == 0) {
    SetWhy(why, "no body");
    return false;
  }
  const std::uint64_t bodyEnd = kSaveHeaderSize + 4 + bodyLength;
  if (bodyEnd > held) {
    SetWhy(why, "body runs past the end of the image");
    return false;
  }
  read.body.assign(data + kSaveHeaderSize + 4, data + bodyEnd);
  // Version 1 ends with the body; later versions must also have a script-state block that is not
  // empty.
  if (read.header.version > 1) {
    if (bodyEnd + 4 > held) {
      SetWhy(why, "no script-state length after the body");
      return false;
    }
    const std::uint64_t stateLength = GetLE32(data + bodyEnd);
    if (stateLength == 0) {
      SetWhy(why, "no script-state block");
      return false;
    }
    if (bodyEnd + 4 + stateLength > held) {
      SetWhy(why, "script-state block runs past the end of the image");
      return false;
    }
    read.scriptState.assign(data + bodyEnd + 4, data + bodyEnd + 4 + stateLength);
  }
  image = std::move(read);
  return true;
}

bool ParseSaveFile(const std::uint8_t* data, std::size_t size, SaveImage& image, std::string* why) {
  if (!data || size < kZfHeaderSize) {
    SetWhy(why, "file shorter than 12 bytes");
    return false;
  }
  // The unpacker takes a 32-bit size, and a larger one would be cut short by the cast below.
  if (size > 0xFFFFFFFFu) {
    SetWhy(why, "file too large");
    return false;
  }
  DWORD unpackedSize = 0;
  LocalMemoryHolder unpacked(UncompressBlock(data, &unpackedSize, static_cast<DWORD>(size)));
  if (!unpacked) {
    SetWhy(why, "not a whole compressed block");
    return false;
  }
  // The parser copies what it needs into vectors, so the unpacked memory can be released on
  // return.
  return ParseSaveImage(static_cast<const std::uint8_t*>(unpacked.get()), unpackedSize, image, why);
}

// `missing` covers an empty path and a failed read, while `damaged` means bytes were read but did
// not parse.
SaveReadResult ReadSaveImage(const char* path, SaveImage& image, std::string* why) {
  FileBuffer file = path && *path ? LoadFileBuffer(path) : FileBuffer();
  if (!file) {
    SetWhy(why, "missing or unreadable");
    return SaveReadResult::missing;
  }
  return ParseSaveFile(file.data(), file.size(), image, why) ? SaveReadResult::ok : SaveReadResult::damaged;
}

bool WriteSaveImage(const char* path, const SaveImage& image) {
  if (!path || !*path) return false;
  // The two parts together must stay within 0x7FFFFFFF bytes. Testing the body first keeps the
  // subtraction from wrapping, and subtracting avoids a sum that could overflow.
  if (image.body.size() > 0x7FFFFFFFu || image.scriptState.size() > 0x7FFFFFFFu - image.body.size()) return false;
  const std::vector<std::uint8_t> bytes = SerializeSaveImage(image);
  DWORD blockSize = 0;
  LocalMemoryHolder block(CompressBlock(bytes.data(), -1, static_cast<DWORD>(bytes.size()), &blockSize));
  if (!block) return false;
  return SaveFileSafely(path, block.get(), blockSize);
}

bool IsBareSaveName(const char* name) {
  if (!name || !*name) return false;
  // The scan stops after 32 characters, so 31 is the longest name accepted.
  const std::size_t n = strnlen(name, 32);
  if (n > 31) return false;
  // "scene_01" passes, while "01_scene" fails here and "a/b" or "a.b" fail in the loop. The script
  // name later becomes part of a resource path, so separators and dots must not get through.
  if (name[0] >= '0' && name[0] <= '9') return false;
  for (std::size_t i = 0; i < n; ++i) {
    const char c = name[i];
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) return false;
  }
  return true;
}

bool IsLoadableSaveImage(const SaveImage& image, std::string* why) {
  // The plain string compare relies on the terminators that HeaderFromBytes puts into each text
  // field.
  if (std::strcmp(image.header.productName, kSaveProductName) != 0) {
    SetWhy(why, "saved by another product");
    return false;
  }
  if (!IsBareSaveName(image.header.scriptName)) {
    SetWhy(why, "script name is not a bare name");
    return false;
  }
  if (!IsBareSaveName(image.header.label)) {
    SetWhy(why, "label is not a bare name");
    return false;
  }
  return true;
}

}  // namespace save
