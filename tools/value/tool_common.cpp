// Files and text conversion for the value tool.
#include "tool_common.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "platform/text_encoding.h"

namespace value_tool {

std::vector<std::uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw tool_error("cannot read " + path);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw tool_error("cannot read " + path);
  return bytes;
}

std::string ReadFileText(const std::string& path) {
  std::vector<std::uint8_t> bytes = ReadFileBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

void WriteFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) throw tool_error("cannot write " + path);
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
