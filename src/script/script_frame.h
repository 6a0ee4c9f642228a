// One running script on the script stack, and the names derived from a script's name:
// its file name and the stem that names its label functions.
#pragma once

#include <string>
#include <string_view>

struct ScriptFrame {
  std::string name;       // as given when the frame was pushed (full path or bare name)
  std::string file_name;  // without folder and extension
  std::string label;      // the label the frame was last entered at
  std::string stem;       // the file name made fit for a Lua identifier

  static ScriptFrame Make(std::string name, std::string label);
};

// The file-name part of a path: after the last "\", "/" or ":" and before the last ".",
// at most 255 bytes; double-byte characters are never split.
std::string ScriptFileName(std::string_view path);

// Every double-byte character becomes "__"; ASCII letters, digits and "_" stay; every
// other byte becomes "_".
std::string ScriptStem(std::string_view file_name);

// The name of a label function: "_<stem>_exist_", "_<stem>_jump_" or "_<stem>_loop_".
std::string LabelFunctionName(const std::string& stem, const char* which);
