// Which installed font file stands in for a face name the game asks for. The game names
// Windows faces ("ＭＳ ゴシック", "Arial"); fontconfig alone would answer those with a
// Latin font that has no Japanese glyphs, so our own alias table maps them to installed
// families, and every answer is checked to cover a test string of its face.
#pragma once

#include <span>
#include <string>

namespace platform::text {

struct FontAlias {
  const char* face;    // as the game names it (UTF-8)
  const char* family;  // the installed family that stands in
  const char* test;    // text every resolved font must be able to draw (UTF-8)
};

// The alias table, in lookup order.
std::span<const FontAlias> FontAliases();

struct ResolvedFont {
  std::string file;
  int index = 0;            // face index inside the file
  std::string family;       // the family fontconfig reported
  bool boldFace = false;    // the file itself is bold (no synthetic emboldening needed)
  bool italicFace = false;  // the file itself is italic or oblique
};

// Finds the font for a face name (UTF-8); false when no installed font covers the face's
// test string. Answers are remembered per name and style.
bool ResolveFont(const std::string& face, bool bold, bool italic, ResolvedFont* out);

// True when every character of the UTF-8 text has a glyph in the font.
bool FontCovers(const ResolvedFont& font, const std::string& utf8);

}  // namespace platform::text
