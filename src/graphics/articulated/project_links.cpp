/*
 * Checks the part hierarchy of a pack and builds the lookup tables and raw pointers between the
 * records of a project. CheckPartHierarchy has to pass before LinkPacks runs, because the ancestor
 * walk depends on it. The links point straight into the vectors of parts, cells, animations and
 * part animations, so those vectors must not grow, shrink or be reordered afterwards.
 */
#include "graphics/articulated/project_links.h"

#include <algorithm>
#include <unordered_map>

#include "core/log.h"
#include "platform/cp932.h"
#include "platform/files/mbcs.h"

namespace articulated {
namespace {

// Cell-map names are compared within this many bytes (the terminating zero included).
constexpr std::size_t kCellMapNameBytes = 256;

using PartsByIndex = std::unordered_map<int, const SsPart*>;
using AnimesByIndex = std::unordered_map<int, const SsPartAnime*>;

// Finds the nearest animated part above `part`, skipping parents that have no animation. With hand
// -> arm -> body and just hand and body animated, the hand gets the body. Null when the chain ends
// at -1 or at an index no part has.
const SsPartAnime* FindAncestor(const SsPart& part, const AnimesByIndex& animated, const PartsByIndex& byIndex) {
  // The hierarchy was checked to be a tree when the pack loaded, so every walk ends.
  for (int parent = part.parentIndex; parent != -1;) {
    if (const auto found = animated.find(parent); found != animated.end()) return found->second;
    const auto it = byIndex.find(parent);
    if (it == byIndex.end()) return nullptr;
    parent = it->second->parentIndex;
  }
  return nullptr;
}

void LinkAnimation(SsAnimation& animation, const TextIndex<const SsPart*>& partsByName, const PartsByIndex& byIndex) {
  for (SsPartAnime& partAnime : animation.partAnimes) {
    // Moves the cell attributes to the front and keeps the file order within both groups.
    std::stable_partition(partAnime.attributes.begin(), partAnime.attributes.end(),
                          [](const SsAttribute& a) { return a.kind == kCELL; });
    const auto it = partsByName.find(partAnime.partName);
    partAnime.part = it == partsByName.end() ? nullptr : it->second;
  }
  // A separate pass, since a part's ancestor may come later in `partAnimes`: the table must be
  // complete before the first walk. If two entries animate the same part, the first is the one
  // descendants link to.
  AnimesByIndex animated;
  for (const SsPartAnime& partAnime : animation.partAnimes)
    if (partAnime.part) animated.emplace(partAnime.part->arrayIndex, &partAnime);
  for (SsPartAnime& partAnime : animation.partAnimes)
    if (partAnime.part) partAnime.ancestor = FindAncestor(*partAnime.part, animated, byIndex);
}

// "Body.ssce" -> "body"; empty when the name is too long to be a cell-map name.
std::string CellMapKey(const std::string& name) {
  if (name.size() >= kCellMapNameBytes) {
    LogPrint("%s: error: %s \"%.64s...\"", "articulated::shared::GetProject", "cell map name too long.", name.c_str());
    return {};
  }
  std::string key = name;
  const std::size_t file = platform::FileNameOffset932(key);
  const std::size_t dot = key.rfind('.');
  // A dot in the folder part is no extension: in "maps.v2\body" the dot is at 4 and the file name
  // starts at 8, so nothing is cut. The folder stays in the key.
  if (dot != std::string::npos && dot >= file) key.resize(dot);
  return Cp932ToLower(key);
}

}  // namespace

bool CheckPartHierarchy(const SsModel& model, const char* path) {
  std::unordered_map<int, std::size_t> byIndex;
  for (std::size_t i = 0; i < model.partList.size(); ++i) {
    if (!byIndex.emplace(model.partList[i].arrayIndex, i).second) {
      LogPrint("%s: error: %s \"%s\"", "articulated::LoadAnimePackFile", "two parts share an arrayIndex.", path);
      return false;
    }
  }
  // 0 unvisited, 1 on the current chain, 2 known to end.
  std::vector<char> state(model.partList.size(), 0);
  // Holds the parts visited from the current start. Meeting a part of this chain again (state 1)
  // is a cycle, as when A's parent is B and B's is A. Reaching a part in state 2 ends the walk
  // early, so each part is followed once.
  std::vector<std::size_t> chain;
  for (std::size_t start = 0; start < model.partList.size(); ++start) {
    chain.clear();
    std::size_t i = start;
    for (;;) {
      if (state[i] == 2) break;
      if (state[i] == 1) {
        LogPrint("%s: error: %s \"%s\"", "articulated::LoadAnimePackFile", "part parents form a cycle.", path);
        return false;
      }
      state[i] = 1;
      chain.push_back(i);
      const int parent = model.partList[i].parentIndex;
      // An unknown parent index ends the chain as -1 does, so a model may have several roots.
      const auto it = parent == -1 ? byIndex.end() : byIndex.find(parent);
      if (it == byIndex.end()) break;
      i = it->second;
    }
    for (std::size_t done : chain) state[done] = 2;
  }
  return true;
}

void IndexCells(SsCellMap& cellMap) {
  for (const SsCell& cell : cellMap.cells) cellMap.cellIndex.emplace(cell.name, &cell);
}

void LinkPacks(SsProject& project) {
  TextIndex<const SsCellMap*> cellMapsByName;
  for (const auto& cellMap : project.cellMaps) cellMapsByName.emplace(Cp932ToLower(cellMap->name), cellMap.get());
  for (const auto& pack : project.packs) {
    project.packIndex.emplace(Cp932ToLower(pack->name), pack.get());
    TextIndex<const SsPart*> partsByName;
    PartsByIndex byIndex;
    for (const SsPart& part : pack->Model.partList) {
      partsByName.emplace(part.name, &part);
      byIndex.emplace(part.arrayIndex, &part);
    }
    for (SsAnimation& animation : pack->animeList) {
      pack->animationIndex.emplace(Cp932ToLower(animation.name), &animation);
      LinkAnimation(animation, partsByName, byIndex);
    }
    // Emptied first so that linking again does not append a second set.
    pack->resolvedCellMaps.clear();
    for (const std::string& name : pack->cellmapNames) {
      const std::string key = CellMapKey(name);
      const auto it = key.empty() ? cellMapsByName.end() : cellMapsByName.find(key);
      // Unresolved names get a null entry, which keeps this list in step with `cellmapNames`,
      // position by position.
      pack->resolvedCellMaps.push_back(it == cellMapsByName.end() ? nullptr : it->second);
    }
  }
}

}  // namespace articulated
