// Shared plumbing of the value tool: file access, engine text and its one error type.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/files/file_buffer.h"

namespace value_tool {

// A problem with the tool's input; main prints it and exits with status 1.
struct tool_error : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A data file loaded the way the engine loads its files (LoadWholeFile); a path on
// the command line is relative to the current directory.
FileBuffer LoadDataFile(const std::string& path);
// Saved the way the engine saves (a temporary file renamed over the target).
void WriteFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);

// UTF-8 text of the readable form as the engine's CP932 bytes; text that CP932 cannot
// hold is an error rather than a silent '?'.
std::string ToEngineText(const std::string& utf8, const std::string& where);

// The table name a file stands for: its name without folder and extension.
std::string TableName(const std::string& path);

}  // namespace value_tool
