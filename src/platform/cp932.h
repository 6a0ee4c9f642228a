// Byte-level rules of the engine's text encoding (code page 932): which bytes start a
// double-byte character, stepping over characters, and the case folding that names
// compared "without regard to case" use (ASCII letters only, never inside a character).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

inline bool IsCp932LeadByte(unsigned char c) {
  return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// The position after the character at p; a lead byte at the very end counts alone.
const char* Cp932CharNext(const char* p, const char* end);

// The start of the character before p, found by walking from the text's start.
const char* Cp932CharPrev(const char* start, const char* p);

// The length of the longest start of the text (up to its first NUL) that holds at most
// `limit` bytes and ends after a whole character: a cut there never leaves half a character.
std::size_t Cp932FitLength(std::string_view text, std::size_t limit);

// ASCII letters lowered; the trail byte of a double-byte character is left alone even
// when it looks like a letter (0x41-0x5A lies in the trail range).
std::string Cp932ToLower(std::string_view text);

// Three-way comparison that ignores ASCII letter case outside double-byte characters.
int Cp932CompareNoCase(std::string_view a, std::string_view b);
