// The CRC-32 that guards saved data: the one of zlib and PNG (reflected polynomial
// 0xEDB88320, initial and final value all ones).
#pragma once

#include <cstddef>
#include <cstdint>

std::uint32_t Crc32(const void* data, std::size_t length);
