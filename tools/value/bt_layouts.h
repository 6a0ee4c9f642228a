// The record layouts of the game's tables, so a table source can say "table": "btRace"
// instead of spelling its layout. Each layout's size is checked against the engine's own
// row type, so the tool and the game read the same bytes.
#pragma once

#include <cstddef>
#include <string>

namespace value_tool {

struct builtin_layout_t {
  const char* name;
  std::size_t record_size;  // sizeof the engine's row
  const char* layout;       // JSON array of fields
};

// The layout of a game table by its name, or null.
const builtin_layout_t* FindBuiltinLayout(const std::string& name);

}  // namespace value_tool
