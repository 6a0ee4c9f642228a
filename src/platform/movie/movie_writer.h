// Writes small movie files (AVI with uncompressed or Motion-JPEG pictures and PCM sound)
// for tests and demo content, so no movie of anyone else's is needed.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace platform::movie {

struct MovieDescription {
  int width = 64;
  int height = 48;
  int fps = 24;
  int frames = 12;
  bool motion_jpeg = false;  // else uncompressed pictures (exact colours)
  bool sound = true;         // a 440 Hz tone, 22.05 kHz 16-bit stereo
  // The colour (0xRRGGBB) of frame i, all over the picture.
  std::function<std::uint32_t(int frame)> colour = [](int) { return 0xFF0000u; };
};

// False with a reason in *error.
bool WriteMovieFile(const std::string& path, const MovieDescription& description, std::string* error);

}  // namespace platform::movie
