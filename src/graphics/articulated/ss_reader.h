// Turns the elements of a parsed project, animation pack or cell-map document into records.
// Only the elements the model player relies on are read; anything missing keeps the record's
// default, and values outside what the player can use are clamped with a log line naming the
// file.
#pragma once

#include "graphics/articulated/ss_records.h"

namespace tinyxml2 {
class XMLElement;
}

namespace articulated {

// `root` is the document's root element; false when it is missing or not of the expected name.
bool ReadProject(const tinyxml2::XMLElement* root, SsProject& project, const char* path);
bool ReadAnimePack(const tinyxml2::XMLElement* root, SsAnimePack& pack, const char* path);
bool ReadCellMap(const tinyxml2::XMLElement* root, SsCellMap& cellMap, const char* path);

}  // namespace articulated
