// The readable form of binary value files: a JSON object becomes the root object.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace value_tool {

// JSON null, booleans, strings, arrays and objects map to their value types; integers
// are signed (unsigned above the signed 64-bit range) and floats take the smallest
// exact form. One-member objects mark other types: {"$uint": N}, {"$float": X} (a
// 32-bit float), {"$binary": "hex"}. With string_table, texts of 1-255 bytes go into a
// string section. The forms `dump` writes besides: {"$int8": N} ... {"$int64": N} and
// {"$uint8": N} ... {"$uint64": N} (that size class), {"$float32": X}, {"$float64": X}
// (exactly that type; a hex text "0x..." gives the raw bits), {"$float0": 0} (a float zero
// without payload), {"$inline": "text"} (inline where the string section would take it),
// {"$cp932": "hex"} (text by its bytes, inline), {"$ref": N} (string-section entry N), and a root
// {"$strings": [...], "$document": ROOT}: the string section with exactly those entries.
std::vector<std::uint8_t> CompileValueJson(const std::string& json_text, bool string_table);

// The JSON text as UTF-8: a text that is not UTF-8, or any with cp932, is CP932 (the plain
// form of `dump`).
std::string JsonTextAsUtf8(const std::string& text, bool cp932);

}  // namespace value_tool
