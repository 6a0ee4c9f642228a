// ZF blocks from outside (saves, the stored login): unpacking must fail cleanly or give exactly
// the stated size, and never read past the block or allocate more than its data can hold.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/value/zf_block.h"
#include "core/value/zstream.h"
#include "platform/local_memory.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A copy of exactly the block's bytes, so any read past it is caught.
  std::vector<std::uint8_t> block(data, data + size);
  DWORD unpacked = 0;
  void* out = UncompressBlock(block.data(), &unpacked, static_cast<DWORD>(block.size()));
  if (out) {
    if (size < kZfHeaderSize) __builtin_trap();
    std::uint32_t stated = 0;
    std::memcpy(&stated, block.data() + 4, 4);
    if (unpacked != stated) __builtin_trap();
    // What comes out packs and unpacks to itself.
    DWORD packedSize = 0;
    void* again = CompressBlock(out, 1, unpacked, &packedSize);
    if (!again) __builtin_trap();
    DWORD roundTrip = 0;
    void* back = UncompressBlock(again, &roundTrip, packedSize);
    if (!back || roundTrip != unpacked || std::memcmp(back, out, unpacked) != 0) __builtin_trap();
    LocalFree(back);
    LocalFree(again);
    LocalFree(out);
  } else if (unpacked != 0) {
    __builtin_trap();
  }
  // The same bytes as a raw stream fed in pieces through the wrapper.
  ZStream z(4096);
  if (z.BeginInflate() != Z_OK) return 0;
  char sink[1000];
  std::size_t total = 0;
  for (std::size_t pos = 0; pos < size && total < (1u << 22); pos += 97) {
    const int r = z.Write(data + pos, static_cast<std::uint32_t>(std::min<std::size_t>(97, size - pos)));
    if (r < 0 && r != Z_BUF_ERROR) break;
    for (int n; (n = z.Read(sink, sizeof sink)) > 0 && total < (1u << 22);) total += static_cast<std::size_t>(n);
  }
  return 0;
}
