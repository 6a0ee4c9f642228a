// The menu bar's text: one Japanese Gothic face (IPAGothic from Debian's
// fonts-ipafont-gothic) rendered with FreeType at a fixed pixel size into RGBA images.
// Missing fonts leave boxes in place of glyphs, never a failure.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win_types.h"

namespace platform::menu {

// An RGBA picture (0xAARRGGBB), top row first.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;

  Image(int w, int h, std::uint32_t fill) : width(w), height(h), pixels(static_cast<size_t>(w) * h, fill) {}
  void Fill(const RECT& r, std::uint32_t argb);
  // Mixes the colour into the pixel by coverage 0-255.
  void Blend(int x, int y, std::uint32_t rgb, int coverage);
};

constexpr int kFontPixels = 12;

// The text advance in pixels.
int TextWidth(std::u32string_view text);
// Draws the text with its top at `top`; returns the advance.
int DrawText(Image& image, int x, int top, std::u32string_view text, std::uint32_t rgb);
// UTF-8 → code points (bad bytes become U+FFFD).
std::u32string DecodeUtf8(std::string_view text);

}  // namespace platform::menu
