// Writing pictures as PNG files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {
// Pixels are 0xAARRGGBB, top row first; `path` is a native (UTF-8) path. False with errno
// saying why: the open's error (platform::kNotRegularFile for a FIFO or device of the name), or
// the first failed write's.
bool WritePngFile(const std::string& path, int width, int height, const std::uint32_t* pixels);
}  // namespace platform

namespace platform {
// Reads a PNG file into 0xAARRGGBB pixels, top row first; false on any error.
bool ReadPngFile(const std::string& path, int* width, int* height, std::vector<std::uint32_t>* pixels);
}  // namespace platform
