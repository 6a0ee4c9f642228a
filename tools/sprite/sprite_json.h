// The readable form of a sprite file (JSON, UTF-8) and the records the engine reads and
// writes (sprite_file.h): textures with blend modes, parts with optional rotation and scale,
// point lists per pattern and named animation texts.
#pragma once

#include <stdexcept>
#include <string>

#include "graphics/sprite/sprite_file.h"

namespace sprite_tool {

// A problem with the tool's input; main prints it and exits with status 1.
struct tool_error : std::runtime_error {
  using std::runtime_error::runtime_error;
};

SpriteFileContents ParseSpriteJson(const std::string& text);
// The readable form of a file's records (the names and texts back in UTF-8).
std::string SpriteJson(const SpriteFileContents& contents);

}  // namespace sprite_tool
