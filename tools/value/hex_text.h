// Bytes as hex text, both ways.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace value_tool {

// Pairs of hex digits; spaces between pairs are allowed.
std::vector<std::uint8_t> ParseHex(const std::string& text, const std::string& where);
// "0a 1b ..." for the bytes [data, data + size).
std::string FormatHex(const std::uint8_t* data, std::size_t size);

}  // namespace value_tool
