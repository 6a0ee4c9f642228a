// The options every vostrel-NAME command answers alike: "--help" (or "-h") prints the usage on
// stdout and ends with status 0, "--version" prints the command's name with the engine's
// version. A wrong command line prints the usage on stderr and ends with status 2, after a line
// that names what is unknown when a command or an option is.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "platform/build_info.h"

namespace tool_options {

// -1 when the arguments are not one of the common options, else the exit status after
// answering it.
inline int Answer(const char* tool, const char* usage, const std::vector<std::string>& args) {
  if (args.size() != 1) return -1;
  if (args[0] == "--help" || args[0] == "-h") {
    std::fputs(usage, stdout);
    return 0;
  }
  if (args[0] == "--version") {
    std::printf("%s %s\n", tool, VOSTREL_VERSION_STRING);
    return 0;
  }
  return -1;
}

inline int UsageError(const char* usage) {
  std::fputs(usage, stderr);
  return 2;
}

// "TOOL: unknown command "bogus"" (what: "command", "option", "argument"), then the usage.
inline int Unknown(const char* tool, const char* what, const std::string& given, const char* usage) {
  std::fprintf(stderr, "%s: unknown %s \"%s\"\n", tool, what, given.c_str());
  return UsageError(usage);
}

// An unknown first word: a command, or an option when it starts with "-".
inline int UnknownCommand(const char* tool, const std::string& given, const char* usage) {
  return Unknown(tool, !given.empty() && given[0] == '-' ? "option" : "command", given, usage);
}

}  // namespace tool_options
