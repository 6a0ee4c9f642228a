// Laying scenario text out line by line: CP932 with colour tags, ruby groups and global
// words, Japanese line-breaking (kinsoku), the line-head indent, typed or drawn at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class D3DFont;

using GlyphCallback = void (*)(int x, int y, D3DFont* font, std::uint32_t colour, const char* text);

// Characters that may not start a line, and the opening characters (full-width space first).
bool MayNotStartLine(const char* character);
bool IsOpeningCharacter(const char* character);

// Lays out one visual line of `text` from `*position` at layer point (x, y) and moves the
// position past what it took (and past the line end). `line` may hold a prefix (the
// indent). Typed glyphs go to the typed-text queue; otherwise the callback draws the whole
// line at once. False when a byte had to be replaced by a space. Null font: the current
// window's text font.
bool LayoutTextLine(int y, int x, const std::string& text, std::size_t* position, std::string& line,
                    std::uint32_t colour, bool escapes, GlyphCallback callback, D3DFont* font, bool typed);

// One visual line of a `_text` line (or the page's name) in the current window, from
// `*position`; `firstLine` marks the first visual line of the text.
struct MessageLineOptions {
  bool name = false;       // the speaker's name line
  bool firstLine = true;   // the first visual line of its text
  bool newText = true;     // the first line of a `_text` call
  D3DFont* font = nullptr; // null: the window's text font
};
bool DrawMessageLine(const std::string& text, std::size_t* position, const MessageLineOptions& options);
// Whether the current window's next visual line starts above the bottom of its message layer
// (the bottom of the screen): one that does not can never show.
bool MessageLineCanShow(const MessageLineOptions& options);

// Puts the characters of a page's lines (their global words expanded already, as they are
// laid out), of its speaker's name as the name plate shows it and of the line-head indent into
// the glyph cache of `font`, and the readings over ruby groups into the ruby font's, before any
// of them is drawn: the lines drawn one after another then find them there (see
// D3DFont::PrecacheGlyphs).
void PrecacheMessageGlyphs(const std::vector<std::string>& expandedLines, const std::string& speaker,
                           D3DFont* font);
