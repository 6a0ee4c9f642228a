/*
 * Keeps a unit's conditions in a map ordered by id, each entry holding the stacked instances of
 * that id. An entry exists only while it has an instance, so presence in the map is what the
 * queries, the mask and the display list go by. Adding, removing and ticking leave the stored mask
 * as it was, and the caller recomputes it afterwards. Removals of carried ids gather in a list the
 * caller passes through, which may span several calls.
 */
#include "battle/unit/conditions.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "core/random.h"
#include "gamedata/bt_utility.h"

namespace velmora::battle {

namespace {

void report(removed_ids_t& removed, int id) {
  if (!removed) removed = std::make_shared<std::vector<int>>();
  removed->push_back(id);
}

}  // namespace

// A NaN already in the pair stays, since no comparison with it holds. For example, the pair (1.0,
// 2.0) folded with the values (1.5, NaN) becomes (1.5, 2.0).
void addscl_condition_t::fold_values(std::pair<float, float>& pair) const {
  if (!std::isnan(value_a) && value_a > pair.first) pair.first = value_a;
  if (!std::isnan(value_b) && value_b > pair.second) pair.second = value_b;
}

// An id outside 1 to 27 counts as having no values, so add drops the values requested for it.
bool condition_has_values(int id) {
  if (id < 1 || id > 27) return false;
  switch (id) {
    case 7: case 8: case 9: case 11: case 12: case 13: case 14: case 15: case 16: case 25:
      return false;
    default:
      return true;
  }
}

// Every id not listed, unknown ones included, falls in the false class. Counting down all
// conditions therefore takes one tick with each class.
bool condition_tick_class(int id) {
  switch (id) {
    case 3: case 4: case 5: case 6: case 10: case 11: case 13: case 14: case 15: case 19: case 20:
    case 23: case 24: case 25: case 27: case 28: case 29:
      return true;
    default:
      return false;
  }
}

conditions_t& conditions_t::operator=(const conditions_t& other) {
  if (this == &other) return *this;
  // The clones are gathered aside and moved in at the end, so this collection keeps its old
  // entries if cloning throws.
  std::map<int, entry_t> copy;
  for (const auto& [id, entry] : other.entries_) {
    entry_t& mine = copy[id];
    mine.carry = entry.carry;
    for (const auto& instance : entry.instances) mine.instances.push_back(instance->clone());
  }
  entries_ = std::move(copy);
  mask = other.mask;
  return *this;
}

condition_t& conditions_t::add(const request_t& request) {
  const int turns = request.turns == kRandomTurns ? RandomRange(3, 6) : request.turns;
  std::unique_ptr<condition_t> instance;
  if (condition_has_values(request.id))
    instance = std::make_unique<addscl_condition_t>(request.id, turns, request.values.first, request.values.second);
  else
    instance = std::make_unique<valueless_condition_t>(request.id, turns);
  // A second add of the same id stacks another instance beside the first. The returned reference
  // outlives later adds, because the vector holds pointers and the instance itself doesn't move;
  // it ends when the instance is removed or runs out.
  entry_t& entry = entries_[request.id];
  if (request.carry) entry.carry = true;
  entry.instances.push_back(std::move(instance));
  return *entry.instances.back();
}

const conditions_t::entry_t* conditions_t::find(int id) const {
  auto it = entries_.find(id);
  return it == entries_.end() ? nullptr : &it->second;
}

bool conditions_t::remove(int id, removed_ids_t& removed) {
  auto it = entries_.find(id);
  if (it == entries_.end()) return false;
  // The carry flag lives in the entry, so it has to be read before the erase.
  if (it->second.carry) report(removed, id);
  entries_.erase(it);
  return true;
}

bool conditions_t::remove_mask(std::uint32_t bits, removed_ids_t& removed) {
  bool any = false;
  // Bit 0 is not looked at, and remove stands left of the || so that it runs for every set bit
  // even after one has succeeded.
  for (int id = 1; id <= 31; ++id)
    if ((bits >> id) & 1u) any = remove(id, removed) || any;
  return any;
}

bool conditions_t::clear_all(removed_ids_t& removed) {
  if (entries_.empty()) return false;
  for (const auto& [id, entry] : entries_)
    if (entry.carry) report(removed, id);
  entries_.clear();
  return true;
}

int conditions_t::max_turns(int id) const {
  const entry_t* entry = find(id);
  if (!entry) return 0;
  int most = 0;
  for (const auto& instance : entry->instances) most = std::max(most, instance->turns);
  return most;
}

std::pair<float, float> conditions_t::fold(int id, std::pair<float, float> pair) const {
  if (const entry_t* entry = find(id))
    for (const auto& instance : entry->instances) instance->fold_values(pair);
  return pair;
}

std::uint32_t conditions_t::compute_mask() const {
  std::uint32_t bits = 0;
  // Ids 3 and 10 give 0x408. Ids that are 32 apart share a bit, so the mask alone can't tell them
  // apart.
  for (const auto& [id, entry] : entries_) bits |= 1u << (static_cast<unsigned>(id) & 31u);
  return bits;
}

// The result tells of vanished ids, not of expired instances: an id with instances at 1 and 3
// turns loses the first, keeps the second at 2, and doesn't count as a change.
bool conditions_t::tick(bool tick_class, removed_ids_t& removed) {
  const std::size_t before = entries_.size();
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (condition_tick_class(it->first) != tick_class) {
      ++it;
      continue;
    }
    auto& instances = it->second.instances;
    for (auto& instance : instances)
      if (instance->turns != kEndlessTurns) --instance->turns;
    instances.erase(std::remove_if(instances.begin(), instances.end(),
                                   [](const std::unique_ptr<condition_t>& i) { return i->turns <= 0; }),
                    instances.end());
    if (instances.empty()) {
      if (it->second.carry) report(removed, it->first);
      // Erasing yields the next entry, so the iterator is advanced only in the other branches.
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
  return entries_.size() != before;
}

std::vector<int> conditions_t::display_ids(bool show_others, bool show_10_to_15) const {
  std::vector<int> out;
  std::set<int> kinds;
  for (const auto& [id, entry] : entries_) {
    const bool over_unit = id >= 10 && id <= 15;
    if (!show_others && !over_unit) continue;
    if (!show_10_to_15 && over_unit) continue;
    const int kind = condition_display_kind(id);
    // The kind is recorded only after the range filters, so a hidden id doesn't use up the kind of
    // a shown one. Ascending order makes the first of a kind the lowest.
    if (kind == 0 || !kinds.insert(kind).second) continue;
    out.push_back(id);
  }
  return out;
}

std::vector<int> conditions_t::ids() const {
  std::vector<int> out;
  for (const auto& entry : entries_) out.push_back(entry.first);
  return out;
}

}  // namespace velmora::battle
