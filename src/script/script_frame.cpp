/*
 * Derives a script's names in a chain: path to file name, file name to stem, stem to label
 * function name. For example "script\ab-1.scb" gives "ab-1", then "ab_1", then "_ab_1_jump_" for
 * "jump".
 */
#include "script/script_frame.h"

#include <cstdio>

#include "platform/cp932.h"

ScriptFrame ScriptFrame::Make(std::string name, std::string label) {
  ScriptFrame frame;
  frame.file_name = ScriptFileName(name);
  frame.stem = ScriptStem(frame.file_name);
  // Moved only now, because the file name above is read from it.
  frame.name = std::move(name);
  frame.label = std::move(label);
  return frame;
}

std::string ScriptFileName(std::string_view path) {
  std::size_t start = 0;
  std::size_t dot = std::string_view::npos;
  for (std::size_t i = 0; i < path.size(); ++i) {
    const char c = path[i];
    // The second byte of a CP932 character can equal "\", so the pair is skipped whole and never
    // taken for a separator.
    if (IsCp932LeadByte(static_cast<unsigned char>(c)) && i + 1 < path.size()) {
      ++i;
    } else if (c == '\\' || c == '/' || c == ':') {
      start = i + 1;
      dot = std::string_view::npos;
    } else if (c == '.') {
      dot = i;
    }
  }
  std::string_view name = path.substr(start, (dot == std::string_view::npos ? path.size() : dot) - start);
  if (name.size() > 255) {
    // Cut before a double-byte character that would be split.
    std::size_t end = 0;
    while (end < name.size()) {
      std::size_t next = end + (IsCp932LeadByte(static_cast<unsigned char>(name[end])) ? 2 : 1);
      // With 254 bytes kept, a double-byte character would end at 256, so the cut stays at 254.
      if (next > 255) break;
      end = next;
    }
    name = name.substr(0, end);
  }
  return std::string(name);
}

std::string ScriptStem(std::string_view file_name) {
  std::string stem;
  for (std::size_t i = 0; i < file_name.size(); ++i) {
    const auto c = static_cast<unsigned char>(file_name[i]);
    if (IsCp932LeadByte(c) && i + 1 < file_name.size()) {
      // Two underscores for two bytes keep the stem as long as the file name.
      stem += "__";
      ++i;
    } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_') {
      stem += static_cast<char>(c);
    } else {
      stem += '_';
    }
  }
  return stem;
}

std::string LabelFunctionName(const std::string& stem, const char* which) {
  char name[256];
  std::snprintf(name, sizeof name, "_%s_%s_", stem.c_str(), which);
  return name;
}
