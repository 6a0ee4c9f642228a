// One font at one size, measured and drawn the way the font system expects of GDI+ text:
// a character measured at the layout origin reports a box that starts a sixth of the em
// right of the origin (the padding GDI+ leaves before a string) and spans its advance and
// the line height; drawing puts white glyphs, composed over what is there, into a 16-bit
// RGB565 bitmap cleared to black. Bold faces without a bold file are widened by one pixel.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/text/text_engine.h"

namespace platform::text {

struct FontRequest {
  std::string face;  // CP932, as the game names it
  int em = 0;        // character height in pixels
  bool bold = false;
  bool italic = false;
  bool antialias = true;  // false: one bit per pixel, fitted to the pixel grid

  bool operator==(const FontRequest&) const = default;
};

struct TextBox {
  float left = 0, top = 0, width = 0, height = 0;
};

// A white-on-black picture in RGB565, rows top first.
struct GlyphBitmap {
  GlyphBitmap(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, 0) {}
  int width, height;
  std::vector<std::uint16_t> pixels;
};

// A rendered character's coverage (0 to 255 per pixel, or one bit per pixel), placed where
// Draw would put it: its top-left pixel at (left, top) of the target. Points into the
// engine's own memory, valid until the font's next call.
struct GlyphCoverage {
  int left = 0, top = 0, width = 0, height = 0;
  int pitch = 0;  // bytes from one row to the next
  bool oneBit = false;
  const unsigned char* rows = nullptr;  // null when the character leaves no ink
  unsigned At(int x, int y) const {
    const unsigned char* row = rows + static_cast<std::ptrdiff_t>(y) * pitch;
    return oneBit ? ((row[x >> 3] >> (7 - (x & 7))) & 1u) * 255u : row[x];
  }
};

// What decides how a font's characters rasterise: any face opened from the same file at
// the same size and drawn with these rules gives the same coverage (see glyph_workers.h).
struct RenderStyle {
  std::string file;
  int index = 0;  // the face within the file
  int em = 0;
  float ascent = 0;
  bool syntheticBold = false;
  bool syntheticItalic = false;
  bool antialias = true;
};

class TextFont {
 public:
  static std::unique_ptr<TextFont> Create(const FontRequest& request, Status* status);
  ~TextFont();
  TextFont(const TextFont&) = delete;
  TextFont& operator=(const TextFont&) = delete;

  // The character's box as a character-range measurement at the origin reports it; a
  // character that leaves no ink (a space) reports an empty box.
  Status MeasureRange(char32_t c, TextBox* box);
  // The layout box of the one-character string: from the origin, the advance plus the
  // padding on both sides (a space: its advance), the line height tall.
  Status MeasureString(char32_t c, TextBox* box);
  // How far the character moves the pen (a line's extent is the sum of its advances).
  Status MeasureAdvance(char32_t c, float* advance);
  // Draws the character with its layout origin at (x, y).
  Status Draw(char32_t c, float x, float y, GlyphBitmap& target);
  // Renders the character with its layout origin at (x, y) without drawing it anywhere, for
  // callers that turn coverage into their own pixels in one step.
  Status Render(char32_t c, float x, float y, GlyphCoverage* out);

  float Padding() const { return em_ / 6.0f; }
  const RenderStyle& Style() const { return style_; }
  float LineHeight() const { return lineHeight_; }
  const std::string& Family() const { return family_; }
  bool HasGlyph(char32_t c) const;

 private:
  TextFont() = default;
  struct Loaded {
    float advance = 0;
    bool ink = false;
  };
  Status Load(char32_t c, bool render, Loaded* out);
  RenderStyle style_;
  std::uint32_t measuredStyle_ = 0;  // the style's number in the measured characters

  struct Impl;
  std::unique_ptr<Impl> impl_;
  int em_ = 0;
  float ascent_ = 0;
  float lineHeight_ = 0;
  bool syntheticBold_ = false;
  bool syntheticItalic_ = false;
  bool antialias_ = true;
  std::string family_;
};

}  // namespace platform::text
