// Small pictures made in memory for the image, texture and cache tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/gpu/d3d9_types.h"
#include "platform/image/image.h"

namespace test_images {

// Distinct colours with varying alpha, top row first.
inline std::vector<std::uint32_t> Gradient(std::uint32_t w, std::uint32_t h) {
  std::vector<std::uint32_t> p(static_cast<std::size_t>(w) * h);
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x)
      p[y * w + x] = ((0x80 + x * 8) << 24) | ((x * 40) << 16) | ((y * 50) << 8) | (0x10 + x + y);
  return p;
}

inline std::vector<std::uint8_t> Png(std::uint32_t w, std::uint32_t h, std::uint32_t colour) {
  std::vector<std::uint32_t> p(static_cast<std::size_t>(w) * h, colour);
  return platform::image::EncodePng(w, h, p.data());
}

// 4x2 paletted PNG: red, green, blue, white / the same reversed.
inline std::vector<std::uint8_t> PalettedPng() {
  std::uint8_t indices[8] = {0, 1, 2, 3, 3, 2, 1, 0};
  return platform::image::EncodePngIndexed(4, 2, indices, {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu});
}

inline std::vector<std::uint8_t> Dds(D3DFORMAT fourcc, std::uint32_t w, std::uint32_t h,
                                     const std::vector<std::uint8_t>& data) {
  std::vector<std::uint8_t> f(128, 0);
  auto put = [&](std::size_t at, std::uint32_t v) { std::memcpy(f.data() + at, &v, 4); };
  std::memcpy(f.data(), "DDS ", 4);
  put(4, 124);
  put(8, 0x1007);
  put(12, h);
  put(16, w);
  put(76, 32);
  put(80, 0x4);  // four-character code
  put(84, fourcc);
  f.insert(f.end(), data.begin(), data.end());
  return f;
}

}  // namespace test_images
