#include "battle/unit/conditions.h"

namespace velmora::battle {

bool conditions_t::tick(int timing, std::vector<int>& ended) {
  bool changed = false;
  for (auto it = map_.begin(); it != map_.end();) {
    auto& instances = it->second;
    for (auto i = instances.begin(); i != instances.end();) {
      if (i->timing == timing && i->turns > 0) {
        changed = true;
        if (--i->turns == 0) {
          i = instances.erase(i);
          continue;
        }
      }
      ++i;
    }
    if (instances.empty()) {
      ended.push_back(it->first);
      it = map_.erase(it);
    } else {
      ++it;
    }
  }
  return changed;
}

std::uint32_t conditions_t::recompute_mask() {
  mask = 0;
  for (const auto& [id, instances] : map_)
    for (const auto& i : instances) mask |= i.flags;
  return mask;
}

}  // namespace velmora::battle
