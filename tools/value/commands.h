// The value tool's commands; each returns the process's exit status and throws
// tool_error for bad input.
#pragma once

#include <cstdint>
#include <string>

namespace value_tool {

// Prints a binary value file as the engine's text dump, after checking every value
// against the data.
int DumpValueFile(const std::string& path, bool utf8);
// Loads a table the way the engine loads FLD tables and prints its records in hex.
int PrintFLDTable(const std::string& path, std::uint32_t record_size, bool headerless);

}  // namespace value_tool
