// The battle's log lines: the writing module's source path, "(", the line, "): error: " or
// "): warning: ", the message, "\r" and a line end.
#pragma once

#include <string>

namespace velmora::battle {

inline constexpr const char* kMainSource = "battle\\btMain";
inline constexpr const char* kPortSource = "battle\\btPortImpl";

void log_error(const char* source, int line, const std::string& message);
void log_warning(const char* source, int line, const std::string& message);

}  // namespace velmora::battle
