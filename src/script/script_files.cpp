#include "script/script_files.h"

#include <fstream>
#include <iterator>

// Interim: scripts are read from the current folder until the resource layer is in place.
std::string ScriptResourcePath(const char* name) {
  std::string path = std::string("script\\") + (name ? name : "");
  const std::size_t slash = path.find_last_of('\\');
  if (path.find('.', slash) == std::string::npos) path += ".scb";
  return path;
}

bool IsRelativeScriptPath(std::string_view path) {
  return !path.empty() && path[0] != '\\' && path.find(':') == std::string_view::npos;
}

bool ReadScriptFile(const char* path, std::string* data) {
  std::string native(path);
  for (char& c : native)
    if (c == '\\') c = '/';
  std::ifstream in(native, std::ios::binary);
  if (!in) return false;
  data->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !data->empty();
}

std::vector<std::string> ListProgramFolder(const std::string& pattern, bool folders) { return {}; }
