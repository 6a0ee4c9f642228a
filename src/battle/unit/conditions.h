// A unit's conditions (status effects) by condition id, as far as the turn phases use
// them: each instance adds a flat amount and a rate to a pair of sums, lasts a number of
// ticks of its timing, and carries flag bits that make up the unit's flag mask.
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace velmora::battle {

struct condition_instance_t {
  double flat = 0;
  double rate = 0;
  int turns = -1;   // ticks left; below 0 lasts until removed
  int timing = 0;   // the timing whose tick counts it down (1 before the command, 0 after)
  std::uint32_t flags = 0;

  // Adds this instance's contribution to {flat, rate}.
  void add_to(std::pair<double, double>& sums) const {
    sums.first += flat;
    sums.second += rate;
  }
};

class conditions_t {
 public:
  void add(int id, const condition_instance_t& instance) { map_[id].push_back(instance); }
  bool has(int id) const { return map_.count(id) != 0; }
  const std::vector<condition_instance_t>* find(int id) const {
    auto it = map_.find(id);
    return it == map_.end() ? nullptr : &it->second;
  }
  void remove(int id) { map_.erase(id); }
  // Removes every condition; whether there were any.
  bool clear() {
    const bool any = !map_.empty();
    map_.clear();
    return any;
  }
  bool empty() const { return map_.empty(); }
  // The ids held, ascending (the status drawers' icons).
  std::vector<int> ids() const {
    std::vector<int> out;
    for (const auto& entry : map_) out.push_back(entry.first);
    return out;
  }

  // Counts down the instances of this timing; whether anything changed, and the ids of the
  // conditions that ended (in the order met).
  bool tick(int timing, std::vector<int>& ended);

  std::uint32_t recompute_mask();
  std::uint32_t mask = 0;

 private:
  std::map<int, std::vector<condition_instance_t>> map_;
};

}  // namespace velmora::battle
