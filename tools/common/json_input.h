// A JSON file named on a tool's command line, read and turned into what the tool makes of it.
// Every problem with its contents is told as "PATH: ...", whichever part of the tool finds it:
// a syntax error with its line and column, a value with its place in the document.
#pragma once

#include <exception>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "common/input_file.h"

namespace tool_input {

// The JSON library's message without its own tag ("[json.exception.parse_error.101] parse
// error at "): "line 3, column 7: syntax error while parsing object ...".
inline std::string JsonProblem(const std::exception& e) {
  std::string text = e.what();
  if (text.starts_with("[json.exception.")) {
    if (const std::size_t close = text.find("] "); close != std::string::npos) text.erase(0, close + 2);
  }
  constexpr std::string_view kAt = "parse error at ";
  if (text.starts_with(kAt)) text.erase(0, kAt.size());
  return text;
}

// compile(text) on the file's text; its errors (Error, or the JSON library's) come back as Error
// naming the file. A file that cannot be read is told as ReadText tells it.
template <class Error, class Compile>
auto CompileJsonFile(const std::string& path, Compile&& compile) -> decltype(compile(std::string())) {
  std::string problem;
  std::optional<std::string> text = ReadText(path, &problem);
  if (!text) throw Error(problem);
  try {
    return std::forward<Compile>(compile)(*text);
  } catch (const nlohmann::json::exception& e) {
    throw Error(path + ": " + JsonProblem(e));
  } catch (const Error& e) {
    throw Error(path + ": " + e.what());
  }
}

}  // namespace tool_input
