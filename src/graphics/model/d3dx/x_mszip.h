// The compressed X-file forms ("tzip" text, "bzip" binary): after the 16-byte header a
// 32-bit size of the whole uncompressed file (header included), then blocks of
// {16-bit uncompressed size, 16-bit packed size, "CK", raw deflate data}. Each block holds at
// most 32 KiB and may refer back into the block before it, so it is inflated with the
// previous output as its dictionary.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace d3dx {

// The largest uncompressed X file accepted (a stated size beyond it is refused unread).
constexpr std::uint32_t kMaxInflatedXFile = 256u << 20;

// Inflates the body after the 16-byte header (`data` points just past it). False with a
// reason on damaged or inconsistent data; `out` then holds nothing useful.
bool InflateXBody(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>* out, std::string* error);

}  // namespace d3dx
