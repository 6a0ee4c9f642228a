// A unit's conditions (status effects): per condition id a list of instances, each with its
// remaining turns and, for most ids, two values. The turn phases count them down by their
// count-down class, the drawers show them by display kind, and ids marked to be carried
// report their removal to the caller (the action resolution collects those).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace velmora::battle {

class unit_t;

// Turns of a condition that never runs out.
inline constexpr int kEndlessTurns = 0x7FFFFFFF;
// Turns asked for at `add`: a random count of 3 to 5.
inline constexpr int kRandomTurns = INT32_MIN;

class condition_t {
 public:
  condition_t(int id, int turns) : id(id), turns(turns) {}
  virtual ~condition_t() = default;
  virtual std::unique_ptr<condition_t> clone() const = 0;
  // Folds the instance's values into the pair (nothing for a condition without values).
  virtual void fold_values(std::pair<float, float>& pair) const { (void)pair; }

  int id;
  int turns;
};

class valueless_condition_t : public condition_t {
 public:
  using condition_t::condition_t;
  std::unique_ptr<condition_t> clone() const override { return std::make_unique<valueless_condition_t>(*this); }
};

class addscl_condition_t : public condition_t {
 public:
  addscl_condition_t(int id, int turns, float a, float b) : condition_t(id, turns), value_a(a), value_b(b) {}
  std::unique_ptr<condition_t> clone() const override { return std::make_unique<addscl_condition_t>(*this); }
  // Each component keeps the larger value; a NaN value leaves its component as it is.
  void fold_values(std::pair<float, float>& pair) const override;

  float value_a;
  float value_b;
};

// Whether an id's instances carry two values (`addscl_condition_t`).
bool condition_has_values(int id);
// The count-down class `conditions_t::tick` counts an id down in.
bool condition_tick_class(int id);

// Ids whose removal was reported: made on first need, so an empty pointer means none.
using removed_ids_t = std::shared_ptr<std::vector<int>>;

class conditions_t {
 public:
  struct entry_t {
    std::vector<std::unique_ptr<condition_t>> instances;  // in the order they were added
    bool carry = false;
  };
  struct request_t {
    int id = 0;
    bool carry = false;
    int turns = kRandomTurns;
    std::pair<float, float> values{0.0f, 0.0f};
  };

  conditions_t() = default;
  conditions_t(const conditions_t& other) { *this = other; }
  // A deep copy of the entries (their instances cloned, their carry flags kept) and the mask;
  // the owner stays this collection's own.
  conditions_t& operator=(const conditions_t& other);

  // Appends an instance (turns kRandomTurns: 3, 4 or 5 from the shared generator); sets the
  // entry's carry flag when asked, never clears it. The mask field is left as it is.
  condition_t& add(const request_t& request);
  condition_t& add(int id, int turns = kEndlessTurns, std::pair<float, float> values = {0.0f, 0.0f},
                   bool carry = false) {
    return add(request_t{id, carry, turns, values});
  }
  bool has(int id) const { return entries_.count(id) != 0; }
  // The id's entry; null when absent.
  const entry_t* find(int id) const;
  // Erases the id with all its instances; a carried id is appended to `removed`.
  bool remove(int id, removed_ids_t& removed);
  bool remove(int id) {
    removed_ids_t dropped;
    return remove(id, dropped);
  }
  // Id 26, whose removal goes unreported.
  bool remove_26() { return remove(26); }
  // Removes every id 1 to 31 whose bit (1 << id) is set, ascending.
  bool remove_mask(std::uint32_t bits, removed_ids_t& removed);
  // Removes everything, reporting the carried ids ascending; false when empty.
  bool clear_all(removed_ids_t& removed);
  bool clear() {
    removed_ids_t dropped;
    return clear_all(dropped);
  }
  bool empty() const { return entries_.empty(); }
  // The largest remaining turns among the id's instances, at least 0; 0 when absent.
  int max_turns(int id) const;
  // Folds every instance of the id into the pair, in the order they were added.
  std::pair<float, float> fold(int id, std::pair<float, float> pair) const;
  // Bit (id & 31) for each id present.
  std::uint32_t compute_mask() const;
  // Stores `compute_mask` in `mask` and returns it.
  std::uint32_t recompute_mask() { return mask = compute_mask(); }
  // Counts down the instances of the ids in that class (endless ones excepted) and drops
  // those at 0 or below; ids left without instances are erased and, when carried, reported.
  // Whether the number of ids changed.
  bool tick(bool tick_class, removed_ids_t& removed);
  // The ids present, ascending: without `show_others` only ids 10 to 15, without
  // `show_10_to_15` none of them; ids without a display kind dropped, and of ids sharing a
  // display kind only the lowest kept.
  std::vector<int> display_ids(bool show_others, bool show_10_to_15) const;
  // The ids present, ascending.
  std::vector<int> ids() const;

  unit_t* owner = nullptr;
  std::uint32_t mask = 0;

 private:
  std::map<int, entry_t> entries_;
};

}  // namespace velmora::battle
