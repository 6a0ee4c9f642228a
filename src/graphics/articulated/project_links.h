// The indexes and links that a loaded project gets once, before any model uses it: packs and
// animations by lower-cased name, cells by name, part animations bound to their model parts and
// to their nearest animated ancestors, and each pack's cell-map names resolved to cell maps.
#pragma once

#include "graphics/articulated/ss_records.h"

namespace articulated {

// False (with a log line naming the file) when the part model is not a tree: two parts share an
// arrayIndex, or a chain of parentIndex values comes back on itself.
bool CheckPartHierarchy(const SsModel& model, const char* path);

// Indexes the project's packs and links their animations; the pack's cell maps are resolved
// against the project's cell maps by name.
void LinkPacks(SsProject& project);

// Indexes the cells of a cell map by name (the first cell of a name wins).
void IndexCells(SsCellMap& cellMap);

}  // namespace articulated
