// Conversions between the engine's code-page text and UTF-16 "wide" text, and the few
// clean-ups of wide text that several parts share. The ANSI code page is 932.
#pragma once

#include <cstddef>
#include <string>

#include "platform/win_types.h"

constexpr UINT CP_ACP = 0;
constexpr UINT CP_SJIS = 932;
constexpr UINT CP_UTF8 = 65001;

// Wide text (length -1: up to the terminator) to the ANSI code page; null or empty → "".
std::string WStringToMultiByte(const char16_t* text, int length = -1);
// Text of a code page (0 and 932: CP932, 65001: UTF-8) to wide text; null or empty → "".
std::u16string MultiByteToWString(UINT codePage, const char* text, int length = -1);
std::string WStringToAnsi(const std::u16string& text);
std::u16string AnsiToWString(const char* text, int length = -1);

// The two bytes of every UTF-16 unit swapped (big-endian text to little-endian).
std::u16string ReverseWideByteOrder(const char16_t* text, int length = -1);

// The byte-order mark at the start: 0 none, 1 UTF-32 BE, 2 UTF-32 LE, 3 UTF-16 BE,
// 4 UTF-16 LE, 5 UTF-8.
int DetectTextEncoding(const void* bytes, std::size_t size);

// Leading and trailing white space removed.
std::u16string TrimWString(const char16_t* text, int length = -1);

// Every CR LF, lone CR and lone LF becomes CR LF.
std::u16string NormalizeLineBreaks(const char16_t* text, int length = -1);
