// The part states of an animation: one per part animation with a model part, parents first.
#include <unordered_map>

#include "graphics/articulated/articulated.h"

namespace articulated {

void CArticulated::BuildPartStates(const SsAnimePack* pack, const SsAnimation* animation) {
  states_.clear();
  drawList_.clear();
  if (!animation) return;
  const auto& partAnimes = animation->partAnimes;
  states_.reserve(partAnimes.size());
  std::vector<char> handled(partAnimes.size(), 0);
  std::unordered_map<const SsPartAnime*, std::size_t> indexOf;
  std::unordered_map<const SsPart*, int> stateOfPart;
  for (std::size_t i = 0; i < partAnimes.size(); ++i) indexOf.emplace(&partAnimes[i], i);
  // A part animation waits for its ancestor; a pass that handles nothing new ends the loop, so a
  // malformed chain can never make it endless.
  for (bool deferred = true, progress = true; deferred && progress;) {
    deferred = progress = false;
    for (std::size_t i = 0; i < partAnimes.size(); ++i) {
      if (handled[i]) continue;
      const SsPartAnime& partAnime = partAnimes[i];
      if (partAnime.ancestor) {
        const auto it = indexOf.find(partAnime.ancestor);
        if (it != indexOf.end() && !handled[it->second]) {
          deferred = true;
          continue;
        }
      }
      handled[i] = 1;
      progress = true;
      if (!partAnime.part) continue;
      SPartState& state = states_.emplace_back();
      state.part = partAnime.part;
      state.partAnime = &partAnime;
      state.index = static_cast<int>(states_.size() - 1);
      if (partAnime.ancestor && partAnime.ancestor->part) {
        const auto parent = stateOfPart.find(partAnime.ancestor->part);
        if (parent != stateOfPart.end()) state.parent = parent->second;
      }
      stateOfPart.emplace(partAnime.part, state.index);
    }
  }
  states_.shrink_to_fit();
  drawList_.reserve(states_.size());
}

}  // namespace articulated
