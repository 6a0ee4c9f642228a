// Conversion between the engine's CP932 text and UTF-8 at the platform boundary.
#pragma once

#include <string>
#include <string_view>

namespace platform {
// Undecodable bytes become U+FFFD / '?'.
std::string Cp932ToUtf8(std::string_view text);
std::string Utf8ToCp932(std::string_view text);
}  // namespace platform
