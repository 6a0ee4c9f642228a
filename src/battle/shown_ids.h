// The ids the battle presentation has already shown (first-time notices); emptied when the
// party's command begins, when an enemy acts or calls reinforcements, when the presentation
// is stopped with clearing asked, and when the battle goes.
#pragma once

#include <set>

namespace velmora::battle {

inline std::set<int>& shown_ids() {
  static std::set<int> ids;
  return ids;
}

}  // namespace velmora::battle
