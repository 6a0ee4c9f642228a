// The readable form of the cursor-set file "mainCursor.dat" (JSON, UTF-8) and the records
// the engine reads (core/cursor_definitions.h).
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "core/cursor_definitions.h"

namespace cursor_tool {

// A problem with the tool's input; main prints it and exits with status 1.
struct tool_error : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::vector<CursorRecord> ParseCursorJson(const std::string& text);
// What makes the 360 bytes at `record` no cursor set (a name that is not a closed, printable
// CP932 text; a cell, frame count or interval the game refuses as damaged), or empty.
std::string CursorRecordProblem(const unsigned char* record);
// The readable form of the records, every kind spelled out (the names back in UTF-8).
std::string CursorJson(const std::vector<CursorRecord>& records);

}  // namespace cursor_tool
