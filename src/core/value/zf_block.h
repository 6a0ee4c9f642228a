// ZF blocks: a buffer behind a 12-byte header ("ZF", version 1, unpacked size, packed size)
// as raw deflate data. Saves and the stored login keep their data this way.
#pragma once

#include <cstdint>

#include "platform/win_types.h"

constexpr DWORD kZfHeaderSize = 12;
constexpr WORD kZfVersion = 1;

// Packs size bytes of data at a zlib level (-1 = zlib's default). Result: the block in
// LocalAlloc memory (free with LocalFree) with its length in *blockSize, or null.
void* CompressBlock(const void* data, int level, DWORD size, DWORD* blockSize);

// Unpacks a block of blockLength bytes. Result: the data in LocalAlloc memory with its size in
// *size, or null (and *size 0) when the block is short, its sizes do not fit the data, or the
// stream does not inflate to exactly the stated size. The magic and version are not checked.
void* UncompressBlock(const void* block, DWORD* size, DWORD blockLength);
