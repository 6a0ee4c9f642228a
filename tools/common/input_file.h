// Files named on a tool's command line. A tool reads them the way the engine reads its files
// (LoadWholeFile, so any letter case and the engine's limits hold), but a file that cannot be
// read is reported once, by the tool, with the path as the user typed it: the engine's own
// log line (its spelling of the path) stays out of the tool's output.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "core/files/file_access.h"
#include "core/log.h"
#include "platform/files/disk_path.h"
#include "platform/files/regular_file.h"

namespace tool_input {

// Why the path cannot be read as a file ("no such file", "a folder, not a file", the
// system's reason), or empty when it can.
inline std::string Problem(const std::string& path) {
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (path.empty() || status.type() == std::filesystem::file_type::not_found) return "no such file";
  if (std::string kind = platform::NotARegularFile(path, "a file"); !kind.empty()) return kind;
  // Opened as the engine opens a file: a FIFO or a device of the name is not waited on.
  LogSwitchOff quiet;
  const int fd = platform::OpenRegularFile(path, O_RDONLY);
  if (fd < 0 && errno == platform::kNotRegularFile) return platform::FileErrorText(errno);
  if (fd < 0) return std::string("cannot be read (") + std::strerror(errno) + ")";
  ::close(fd);
  return "";
}

// The engine's spelling of a command-line path, made absolute so that the engine does not
// look for it under the program folder.
inline std::string EnginePath(const std::string& path) {
  return platform::NativeToEngine(std::filesystem::absolute(path).string());
}

// The file's bytes, or nothing after `problem` was given the reason "PATH: why".
inline FileBuffer Load(const std::string& path, std::string* problem) {
  std::string why = Problem(path);
  if (why.empty()) {
    LogSwitchOff quiet;
    FileBuffer buffer = LoadFileBuffer(EnginePath(path).c_str());
    if (buffer) return buffer;
    why = "cannot be read";
  }
  *problem = path + ": " + why;
  return FileBuffer();
}

// A text file (JSON) whole, or nothing after `problem` was given the reason.
inline std::optional<std::string> ReadText(const std::string& path, std::string* problem) {
  if (std::string why = Problem(path); !why.empty()) {
    *problem = path + ": " + why;
    return std::nullopt;
  }
  std::string text;
  if (platform::ReadRegularFile(path, &text, text.max_size()) != 0) {
    *problem = path + ": cannot be read";
    return std::nullopt;
  }
  return text;
}

}  // namespace tool_input
