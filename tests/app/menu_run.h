// What the program runs of the town menus share: key presses and pointer taps written as input
// lines, and the caption green of the menu windows counted in a capture.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

// Each (frame, key) pressed on its frame and released on the next.
inline std::filesystem::path WriteKeyPresses(const std::filesystem::path& path,
                                             const std::vector<std::pair<int, const char*>>& keys) {
  std::ofstream out(path);
  for (const auto& [frame, key] : keys)
    out << frame << " key " << key << " down\n" << frame + 1 << " key " << key << " up\n";
  return path;
}

// A tap at (x, y) of the client area on `frame`: the pointer comes there from the corner it
// waited in and the left button goes down in that one poll, as a touch screen's tap and a
// quick click give them; the button is let go `held` polls later.
inline std::vector<std::string> Tap(int frame, int x, int y, int held = 1) {
  const std::string at = std::to_string(frame);
  return {std::to_string(frame - 1) + " mouse move -2000 -2000", at + " mouse move " + std::to_string(x) + " " +
          std::to_string(y), at + " mouse left down", std::to_string(frame + held) + " mouse left up"};
}

// Input lines, group after group.
inline std::filesystem::path WriteInputLines(const std::filesystem::path& path,
                                             const std::vector<std::vector<std::string>>& groups) {
  std::ofstream out(path);
  for (const auto& group : groups)
    for (const std::string& line : group) out << line << "\n";
  return path;
}

// Pixels of the caption green (0xff80ff80, antialiased) inside a rectangle.
inline int GreenPixels(const std::vector<std::uint32_t>& pixels, int width, int left, int top, int right,
                       int bottom) {
  int n = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) {
      const std::uint32_t p = pixels[static_cast<std::size_t>(y) * width + x];
      const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      n += g > 0xC0 && r > 0x50 && r < 0xB0 && b > 0x50 && b < 0xB0;
    }
  return n;
}
