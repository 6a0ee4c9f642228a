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
// string section.
std::vector<std::uint8_t> CompileValueJson(const std::string& json_text, bool string_table);

}  // namespace value_tool
