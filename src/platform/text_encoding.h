// Conversion between the engine's CP932 text and Unicode at the platform boundary, through
// iconv's "CP932" (which keeps 0x5C as the backslash and 0x7E as the tilde, unlike plain
// Shift-JIS).
// Bytes that do not convert become U+FFFD on the way to Unicode and '?' on the way back,
// the way the system's own converters substitute a default character.
#pragma once

#include <string>
#include <string_view>

namespace platform {

std::string Cp932ToUtf8(std::string_view text);
std::string Utf8ToCp932(std::string_view text);
std::u16string Cp932ToUtf16(std::string_view text);
std::string Utf16ToCp932(std::u16string_view text);
std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

}  // namespace platform
