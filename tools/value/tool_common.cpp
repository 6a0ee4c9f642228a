// Files and text conversion for the value tool.
#include "tool_common.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "common/input_file.h"
#include "core/files/file_access.h"
#include "platform/files/disk_path.h"
#include "platform/text_encoding.h"

namespace value_tool {

namespace {

// The engine's spelling of a command-line path, made absolute so that the engine does
// not look for it under the program folder.
std::string EnginePath(const std::string& path) {
  return platform::NativeToEngine(std::filesystem::absolute(path).string());
}

}  // namespace

FileBuffer LoadDataFile(const std::string& path) {
  std::string problem;
  FileBuffer buffer = tool_input::Load(path, &problem);
  if (!buffer) throw tool_error(problem);
  return buffer;
}

void WriteFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  if (bytes.size() > 0xFFFFFFFFu) throw tool_error("output too large: " + path);
  if (!SaveFileSafely(EnginePath(path).c_str(), bytes.data(), static_cast<DWORD>(bytes.size())))
    throw tool_error("cannot write " + path);
}

std::string ToEngineText(const std::string& utf8, const std::string& where) {
  std::string text = platform::Utf8ToCp932(utf8);
  // The converter stands a '?' in for anything it cannot convert.
  if (std::count(text.begin(), text.end(), '?') != std::count(utf8.begin(), utf8.end(), '?'))
    throw tool_error(where + ": text has characters that CP932 cannot hold: " + utf8);
  return text;
}

std::string TableName(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return name;
}

}  // namespace value_tool
