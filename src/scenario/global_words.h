// The global words: small texts a message embeds by number ("#0" … "#5", the script
// variables "Result" and "Code" in several forms), and the two text passes built on them:
// expanding the words of a message and stripping its markup down to the shown text.
#pragma once

#include <string>

// 0 "Result" and 1 "Code" as signed decimals, 2 and 3 as unsigned, 4 and 5 as floating
// values with six significant digits; any other number logs "GetGlobalWord: error. no(%d)"
// and gives an empty text.
std::string GetGlobalWord(int number);
// Every "#" followed by single-byte decimal digits becomes that word; "#" with no digits
// becomes word 0. Double-byte characters are never split.
std::string ExpandGlobalWords(const std::string& text);
// The text as shown: words expanded, each ruby group {base/ruby} by its base, each colour
// tag [..] dropped; an unterminated "{" or "[" drops the rest of the text.
std::string StripMessageMarkup(const std::string& text);
// The same for a text whose words are expanded already: it reads no word again.
std::string StripExpandedMarkup(const std::string& expanded);
// Whether a byte starts a double-byte CP932 character.
inline bool IsCp932Lead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
