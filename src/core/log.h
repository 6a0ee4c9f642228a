// The program's one log channel.
#pragma once

// Writes one printf-style line to the log.
void LogPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
