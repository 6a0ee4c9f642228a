/*
 * Keeps registries of weak members in priority order. Additions gather in pending_ until refresh
 * merges them at the start of an outermost pass, and comparing the change counter with seen_
 * decides whether the list is cleaned and sorted.
 */
#include "framework/enumeratable.h"

#include <algorithm>

namespace velmora::enumeratable {

// Starting one behind the counter forces a sort at the first refresh; unsigned wrap-around keeps
// this true for a counter of 0.
enumeratables_t<void>::enumeratables_t(const std::uint32_t* counter, bool resort_every_pass)
    : seen_(*counter - 1), counter_(counter), resort_every_pass_(resort_every_pass) {}

void enumeratables_t<void>::sort(entries_t::iterator first, entries_t::iterator last, bool) {
  // Dead entries (a re-sort may meet them) go last; their order does not matter.
  std::stable_sort(first, last, [](const entry_t& a, const entry_t& b) {
    const bool da = a.expired(), db = b.expired();
    // Settles dead entries before raw is read, since their raw pointer dangles.
    if (da || db) return !da && db;
    return a.raw->priority() < b.raw->priority();
  });
}

void enumeratables_t<void>::add_entry(const std::shared_ptr<member_base_t>& member) {
  if (!member) return;
  pending_.push_back(entry_t{member, member.get()});
  idle_ = false;
}

void enumeratables_t<void>::refresh(bool again) {
  // Merging or sorting in a nested pass would shift entries under the outer walk.
  if (depth_ != 1) return;
  const std::uint32_t counter = *counter_;
  if (!pending_.empty()) {
    members_.insert(members_.end(), pending_.begin(), pending_.end());
    pending_.clear();
    seen_ = counter - 1;
  }
  if (seen_ != counter) {
    seen_ = counter;
    std::erase_if(members_, [](const entry_t& e) { return e.expired(); });
    sort(members_.begin(), members_.end(), false);
  } else if (again) {
    sort(members_.begin(), members_.end(), true);
  }
}

void enumeratables_t<void>::purge() {
  std::erase_if(members_, [](const entry_t& e) { return e.expired(); });
  idle_ = members_.empty();
}

}  // namespace velmora::enumeratable
