// Multibyte (CP932) path text helpers of the graphics layer: case folding that leaves the
// second byte of a double-byte character alone, and the file-name part of a path.
#pragma once

#include <string>

bool MbIsLeadByte(unsigned char c);
// Compares ignoring the case of single-byte letters.
bool MbEqualIgnoringCase(const char* a, const char* b);
std::string MbToLower(const char* text);
// The part after the last '\' or '/' that is not the second byte of a character.
const char* MbFileNamePart(const char* path);
