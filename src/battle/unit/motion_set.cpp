/*
 * Turns value trees of motion timings into motion_info_t records and shares the resulting sets
 * through a cache. motion_set_for builds a unit's chain out of load_motion_set calls, each of
 * which returns a live set or fills a new one by way of read_motion_set and read_entry. Lookups
 * then go through find, which tries the set and its two fallbacks. The cache holds weak references
 * only, so a set lives as long as a caller or another set's fallback holds it and is read anew
 * after that.
 */
#include "battle/unit/motion_set.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "core/log.h"
#include "core/value/binary_value_convert.h"
#include "core/value/loaded_value.h"

namespace velmora::battle::skin {

namespace {

using binary_value::array_t;
using binary_value::document_t;

// Text that looks like a number does not count, so the readers below give their fallback for it.
bool is_number(const document_t* node) {
  if (!node || !node->is_scalar()) return false;
  const std::uint8_t type = binary_value::type_of(*node->lead());
  return type == binary_value::type_int || type == binary_value::type_uint || type == binary_value::type_float;
}

double number_or(const array_t& items, std::size_t i, double fallback) {
  const document_t* node = i < items.size() ? &items[i] : nullptr;
  if (!is_number(node)) return fallback;
  const auto v = binary_value::to_double(*node);
  return v.valid ? v.value : fallback;
}

std::int32_t int_or(const array_t& items, std::size_t i, std::int32_t fallback) {
  const document_t* node = i < items.size() ? &items[i] : nullptr;
  if (!is_number(node)) return fallback;
  const auto v = binary_value::to_int(*node);
  return v.valid ? v.value : fallback;
}

basic_string_t<char> text_at(const array_t& items, std::size_t i) {
  return i < items.size() ? binary_value::as_string(&items[i]) : basic_string_t<char>();
}

// One entry: [code, ...]; entries of other codes or with too few items change nothing.
void read_entry(const array_t& e, motion_info_t& info) {
  if (e.empty()) return;
  // A code that is not a number becomes 0, which matches no case, so the entry is ignored.
  const std::int32_t code = int_or(e, 0, 0);
  const std::size_t n = e.size();
  switch (code) {
    case 1:
      if (n >= 2) info.length = number_or(e, 1, info.length);
      break;
    case 2:
      if (n >= 2) info.value_2 = number_or(e, 1, 0.0);
      break;
    case 3:
      for (std::size_t i = 1; i < n; ++i) {
        // NaN marks an item that is no number: [3, 0.2, "x", 0.5] adds hits at 0.2 and 0.5 and
        // skips the text.
        const double t = number_or(e, i, NAN);
        if (!std::isnan(t)) info.hit_times.insert(t);
      }
      break;
    case 4:
      if (n >= 2) {
        const double t = number_or(e, 1, 0.0);
        // An entry with a time but no number is stored with a null effect, so readers of
        // effect_entries must test the pointer.
        std::unique_ptr<motion_effect_t> entry;
        if (n >= 3) {
          entry = std::make_unique<motion_effect_t>();
          entry->id = int_or(e, 2, 0);
        }
        info.effect_entries.emplace(t, std::move(entry));
      }
      break;
    case 5:
      if (n >= 3) info.sounds.emplace(number_or(e, 1, 0.0), text_at(e, 2));
      break;
    case 6:
      if (n >= 3) info.voices.emplace(number_or(e, 1, 0.0), int_or(e, 2, 0));
      break;
    case 7:
      if (n >= 4)
        info.pairs.emplace(number_or(e, 1, 0.0),
                           std::make_pair(number_or(e, 2, 1.0), static_cast<float>(number_or(e, 3, 1.0))));
      break;
    case 10:
      // The items are time, name, flag and value: [10, 0.4, "a", true, 2] files a cue named "a"
      // under 0.4 with value 2.
      if (n >= 5) {
        motion_cue_t cue;
        cue.name = text_at(e, 2);
        cue.flag = binary_value::to_bool(e[3]).value;
        cue.value = number_or(e, 4, 0.0);
        info.cues.emplace(number_or(e, 1, 0.0), std::move(cue));
      }
      break;
    case 11:
      // The two ranges are single values, so a later entry replaces an earlier one, while the
      // timed entries above accumulate.
      if (n >= 3) info.range_a = std::make_unique<std::pair<double, double>>(number_or(e, 1, 0.0), number_or(e, 2, 0.0));
      break;
    case 12:
      if (n >= 4)
        info.range_b = std::make_unique<motion_info_t::range_b_t>(motion_info_t::range_b_t{
            number_or(e, 1, 0.0), number_or(e, 2, 0.0), static_cast<float>(number_or(e, 3, 0.0))});
      break;
    default:
      break;
  }
}

// Not recursive: load_motion_set must not be entered by a thread that already holds it.
std::mutex& cache_lock() {
  static std::mutex lock;
  return lock;
}

std::unordered_map<std::string, std::weak_ptr<motion_set_t>>& cache() {
  static std::unordered_map<std::string, std::weak_ptr<motion_set_t>> sets;
  return sets;
}

}  // namespace

// The first record found is returned whole; fields it lacks are not filled in from a set behind
// it. The pointer belongs to the set that holds the record, so the caller must keep the chain
// alive while using it.
const motion_info_t* motion_set_t::find(const basic_string_t<char>& motion) const {
  const motion_set_t* const order[] = {this, fallback_a.get(), fallback_b.get()};
  for (const motion_set_t* set : order) {
    if (!set) continue;
    if (const auto it = set->motions.find(motion); it != set->motions.end()) return it->second.get();
  }
  return nullptr;
}

void read_motion_set(const document_t& root, motion_set_t& set) {
  const binary_value::object_t* members = root.as_object();
  if (!members) return;
  for (const auto& [name, value] : *members) {
    // This member is not a motion and must not become a record of that name.
    if (std::strcmp(name.c_str(), "@skill") == 0) continue;
    const array_t* entries = value.as_array();
    if (!entries) continue;
    std::unique_ptr<motion_info_t>& slot = set.motions[name];
    if (!slot) slot = std::make_unique<motion_info_t>();
    for (const document_t& entry : *entries)
      if (const array_t* items = entry.as_array()) read_entry(*items, *slot);
    // A motion without hit times gets one at its middle: length 1.2 gives a hit at 0.6. It has to
    // follow the entry loop, since the length may come from any entry.
    if (slot->hit_times.empty()) slot->hit_times.insert(slot->length * 0.5);
  }
}

std::shared_ptr<motion_set_t> load_motion_set(const std::string& file) {
  // Held through the whole read, so a second thread asking for the same file waits and gets the
  // filled set instead of reading it again or seeing it half filled.
  std::lock_guard<std::mutex> guard(cache_lock());
  std::weak_ptr<motion_set_t>& slot = cache()[file];
  if (std::shared_ptr<motion_set_t> live = slot.lock()) return live;
  auto set = std::make_shared<motion_set_t>();
  slot = set;
  LogSwitchOff quiet;  // a missing motion file is no error
  const loaded_value_t loaded = loaded_value_t::load({file.c_str(), false, false});
  read_motion_set(loaded.root(), *set);
  return set;
}

// Kind 12 with character 7 gives "btU00012" backed by "btSch007". The set is shared by all rows of
// one kind, so the fallbacks are attached once, by the first caller, and kept while the set lives.
std::shared_ptr<motion_set_t> motion_set_for(const unit_row_t& row) {
  char name[32];
  std::snprintf(name, sizeof name, "btU%05d", row.kind);
  std::shared_ptr<motion_set_t> set = load_motion_set(name);
  if (!set->fallback_a) {
    std::snprintf(name, sizeof name, "btSch%03d", row.character);
    set->fallback_a = load_motion_set(name);
  }
  if (!set->fallback_b) set->fallback_b = load_motion_set("btMotion");
  return set;
}

}  // namespace velmora::battle::skin
