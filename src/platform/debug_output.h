// The debugger output: the log's second copy of every line, written to stderr as UTF-8.
#pragma once

namespace platform {

// Sends CP932 text to stderr; CR LF line ends become LF for the terminal. A stderr that is
// full (a pipe nobody reads) is not waited on: the text is left out of it (the log file keeps
// its lines).
void DebugOutput(const char* text);

// Benchmarks and noisy tests turn the copy off; it is on by default.
void SetDebugOutputEnabled(bool enabled);

}  // namespace platform
