/*
 * Packs a memory block with zlib behind a small header and unpacks it again. The header holds two
 * letters, a 16-bit version, then the unpacked and packed sizes as 32-bit little-endian numbers,
 * and the deflate stream follows at kZfHeaderSize. Both directions run zlib in a single Z_FINISH
 * call, so the output buffer is sized beforehand. Results come from LocalAlloc and belong to the
 * caller; failure gives null.
 */
#include "core/value/zf_block.h"

#include <cstring>

#include "core/value/zstream.h"
#include "platform/local_memory.h"

namespace {

void PutLE16(unsigned char* p, std::uint16_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}
void PutLE32(unsigned char* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
std::uint32_t GetLE32(const unsigned char* p) {
  // Each byte is widened before shifting, as a top byte of 0x80 or more would otherwise shift into
  // the sign bit of an int.
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}

}  // namespace

void* CompressBlock(const void* data, int level, DWORD size, DWORD* blockSize) {
  if (size > 0xFFFFFFFFu - 0x100000u) return nullptr;
  ZStream z(0);
  if (z.BeginDeflate(level) != Z_OK) return nullptr;
  const auto room = static_cast<std::uint64_t>(static_cast<double>(size + kZfHeaderSize) * 1.001);
  // deflateBound needs the initialised stream, so this comes after BeginDeflate.
  const std::uint64_t capacity = std::max<std::uint64_t>(room, deflateBound(&z.stream(), size));
  if (capacity > 0xFFFFFFFFu - kZfHeaderSize) return nullptr;
  auto* block = static_cast<unsigned char*>(LocalAlloc(LMEM_FIXED, capacity + kZfHeaderSize));
  if (!block) return nullptr;
  block[0] = 'Z';
  block[1] = 'F';
  PutLE16(block + 2, kZfVersion);
  PutLE32(block + 4, size);
  z_stream& s = z.stream();
  s.next_in = const_cast<Bytef*>(static_cast<const Bytef*>(data));
  s.avail_in = size;
  s.next_out = block + kZfHeaderSize;
  s.avail_out = static_cast<uInt>(capacity);
  // Anything short of the stream's end would store a block that cannot be unpacked.
  if (z.Run(Z_FINISH) != Z_STREAM_END) {
    LocalFree(block);
    return nullptr;
  }
  // With a capacity of 1000 and 400 bytes left over, packed is 600; the allocation itself is not
  // shrunk.
  const auto packed = static_cast<DWORD>(capacity - s.avail_out);
  PutLE32(block + 8, packed);
  if (blockSize) *blockSize = kZfHeaderSize + packed;
  return block;
}

void* UncompressBlock(const void* block, DWORD* size, DWORD blockLength) {
  if (size) *size = 0;
  if (!block || blockLength < kZfHeaderSize) return nullptr;
  const auto* bytes = static_cast<const unsigned char*>(block);
  const std::uint32_t unpacked = GetLE32(bytes + 4);
  const std::uint32_t packed = GetLE32(bytes + 8);
  // The length check above keeps this subtraction from wrapping. Bytes after the packed data are
  // ignored.
  if (packed > blockLength - kZfHeaderSize) return nullptr;
  // Refuses an implausible size before allocating for it; the product is formed in 64 bits so it
  // cannot wrap.
  if (unpacked > std::uint64_t{packed} * kMaxInflateRatio) return nullptr;
  void* out = LocalAlloc(LMEM_FIXED, unpacked);
  if (!out) return nullptr;
  ZStream z(0);
  z_stream& s = z.stream();
  if (z.BeginInflate() == Z_OK) {
    s.next_in = const_cast<Bytef*>(bytes + kZfHeaderSize);
    s.avail_in = packed;
    s.next_out = static_cast<Bytef*>(out);
    s.avail_out = unpacked;
    // The stream must both end and fill the buffer exactly, or the header's size was wrong.
    if (z.Run(Z_FINISH) == Z_STREAM_END && s.avail_out == 0) {
      if (size) *size = unpacked;
      return out;
    }
  }
  LocalFree(out);
  return nullptr;
}
