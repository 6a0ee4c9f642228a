// The pictures PrintScreen takes in a program run (the run's "ss" folder), read back in the
// order they were taken.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "game_run.h"
#include "platform/image/png_file.h"

// One picture, its pixels 0xAARRGGBB row by row.
struct RunPicture {
  int w = 0, h = 0;
  std::vector<std::uint32_t> pixels;
  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * w + x]; }
  int r(int x, int y) const { return (At(x, y) >> 16) & 0xFF; }
  int g(int x, int y) const { return (At(x, y) >> 8) & 0xFF; }
  int b(int x, int y) const { return At(x, y) & 0xFF; }
};

// A PNG file as a picture (the test fails when it cannot be read).
inline RunPicture ReadRunPicture(const std::filesystem::path& png) {
  RunPicture p;
  EXPECT_TRUE(platform::ReadPngFile(png.string(), &p.w, &p.h, &p.pixels)) << png;
  return p;
}

// The files of the run's pictures in the order taken: "YYMMDD_hhmmss.png", then "_2", "_3" …
// within a second.
inline std::vector<std::filesystem::path> Screenshots(const GameRun& run) {
  std::vector<std::pair<std::pair<std::string, int>, std::filesystem::path>> files;
  const auto folder = run.home / "data/PellumorWorks/Vostrel/ss";
  if (std::filesystem::is_directory(folder))
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      const std::string stem = entry.path().stem().string();
      files.push_back({{stem.substr(0, 13), stem.size() > 14 ? std::atoi(stem.c_str() + 14) : 1}, entry.path()});
    }
  std::sort(files.begin(), files.end());
  std::vector<std::filesystem::path> out;
  for (const auto& file : files) out.push_back(file.second);
  return out;
}

// The run's pictures themselves, in the order taken.
inline std::vector<RunPicture> ScreenshotPictures(const GameRun& run) {
  std::vector<RunPicture> pictures;
  for (const auto& path : Screenshots(run)) pictures.push_back(ReadRunPicture(path));
  return pictures;
}

// A window's picture as xwd writes it (32 bits a pixel): its header and colours are big-endian,
// its pixels in the byte order the header gives.
inline bool ReadXwd(const std::string& bytes, RunPicture* picture) {
  auto field = [&bytes](std::size_t i) {
    std::uint32_t v = 0;
    for (std::size_t k = 0; k < 4; ++k) v = v << 8 | static_cast<unsigned char>(bytes[i * 4 + k]);
    return v;
  };
  if (bytes.size() < 100) return false;
  const std::uint32_t header = field(0), width = field(4), height = field(5), order = field(7), bits = field(11),
                      row = field(12), colours = field(19);
  const std::size_t start = static_cast<std::size_t>(header) + static_cast<std::size_t>(colours) * 12;
  if (bits != 32 || width == 0 || width > 4096 || height > 4096 || row < width * 4 ||
      bytes.size() < start + static_cast<std::size_t>(row) * height)
    return false;
  picture->w = static_cast<int>(width);
  picture->h = static_cast<int>(height);
  picture->pixels.assign(static_cast<std::size_t>(width) * height, 0);
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x) {
      const char* p = bytes.data() + start + static_cast<std::size_t>(y) * row + x * 4;
      std::uint32_t v = 0;
      for (int k = 0; k < 4; ++k) {
        const auto byte = static_cast<std::uint32_t>(static_cast<unsigned char>(p[order == 0 ? 3 - k : k]));
        v = v << 8 | byte;
      }
      picture->pixels[static_cast<std::size_t>(y) * width + x] = v & 0xFFFFFFu;
    }
  return true;
}
