/*
 * Turns the value tree of a group file into a group_file_t, writing over the defaults already in
 * it. Entries are taken in file order, checked for type, length and repetition, then read by a
 * switch on the type. Small readers supply a fallback for absent elements, so short inner arrays
 * still give usable values. Bad entries are passed over; a failed map load is what ends the
 * reading early.
 */
#include "battle/group_file.h"

#include <cstdio>

#include "battle/battle_log.h"
#include "core/value/binary_value_convert.h"

namespace velmora::battle {

namespace {

using binary_value::array_t;
using binary_value::document_t;

// An index past the end yields the fallback just as an unconvertible value does, so callers need
// no length check of their own.
std::int32_t int_at(const array_t& a, std::size_t i, std::int32_t fallback) {
  return i < a.size() ? binary_value::to_int_or(&a[i], fallback) : fallback;
}

bool bool_at(const array_t& a, std::size_t i, bool fallback) {
  return i < a.size() ? binary_value::to_bool_or(&a[i], fallback) : fallback;
}

float float_at(const array_t& a, std::size_t i, float fallback) {
  return i < a.size() ? binary_value::float_or(&a[i], fallback) : fallback;
}

// A unit descriptor [number, kind, flags, level, wait]; false when it names no unit.
bool read_descriptor(const document_t& node, unit_descriptor_t& out) {
  const array_t* a = node.as_array();
  if (!a) return false;
  // INT32_MIN stands for absent. It rejects the descriptor when the number is missing, but stays
  // in level and wait for the user of the record to recognise.
  out.number = int_at(*a, 0, INT32_MIN);
  out.record.kind = int_at(*a, 1, 0);
  out.record.flags = int_at(*a, 2, 0);
  out.record.level = int_at(*a, 3, INT32_MIN);
  out.record.wait = int_at(*a, 4, INT32_MIN);
  return out.number != INT32_MIN && out.record.kind != 0;
}

// Elements an entry must have besides its type: a name, a flag or a unit kind.
std::size_t required_size(std::int32_t type) {
  switch (type) {
    // For these types the element after the type must exist; the field map reads it directly,
    // without a bounds check.
    case 1: case 4: case 9: case 10: case 11: case 12: return 2;
    default: return 1;
  }
}

// Clamps to 1 through kMaxAreaSide: 80 becomes 64 with a warning, 0 becomes 1 silently. The caller
// shares one flag between columns and rows, so an entry warns at most once.
std::int32_t area_side(std::int32_t value, std::int32_t group, bool& warned) {
  if (value >= 1 && value <= kMaxAreaSide) return value;
  if (value > kMaxAreaSide && !warned) {
    log_warning(kMainSource, __LINE__,
                "Map is too large! Grp:" + std::to_string(group) + " " + std::to_string(value));
    warned = true;
  }
  return value < 1 ? 1 : kMaxAreaSide;
}

}  // namespace

std::string group_file_name(std::int32_t group) {
  if (group < 0) return {};
  // Five digits are a minimum width, so larger numbers make longer names; the buffer holds the
  // longest int.
  char name[32];
  std::snprintf(name, sizeof name, "btG%05d", static_cast<int>(group));
  return name;
}

bool read_group_entries(const array_t& root, std::int32_t group, group_file_t& out,
                        const std::function<bool(const std::string&)>& load_map) {
  const std::string grp = std::to_string(group);
  // Indexed directly by type, 1 to 13, which the range check below guarantees; place 0 stays
  // unused.
  bool seen[14] = {};
  for (const document_t& node : root) {
    const array_t* entry = node.as_array();
    if (!entry) continue;
    if (entry->empty()) {
      log_warning(kMainSource, __LINE__, "A short entry is skipped! Grp:" + grp);
      continue;
    }
    // An entry led by something that is no integer gets type 0 and is reported as unknown.
    const std::int32_t type = binary_value::to_int_or(&(*entry)[0], 0);
    if (type < 1 || type > 13) {
      log_warning(kMainSource, __LINE__, "A type of the unknown! Grp:" + grp + " " + std::to_string(type));
      continue;
    }
    if (entry->size() < required_size(type)) {
      log_warning(kMainSource, __LINE__, "A short entry is skipped! Grp:" + grp + " " + std::to_string(type));
      continue;
    }
    // Types 1 to 4, 6 and 7 count once each. The two map types are tracked apart, so a file may
    // hold both and the later one wins.
    const bool once = type <= 7 && type != 5;
    if (once && seen[type]) {
      static const char* const kRepeated[8] = {nullptr,
                                               "Field maps can be loaded just once! Grp:",
                                               "Front is that you can setup just once! Grp:",
                                               "Wait is that you can setup just once! Grp:",
                                               "Escape is that you can setup just once! Grp:",
                                               nullptr,
                                               "Map is that you can setup just once! Grp:",
                                               "Map is that you can setup just once! Grp:"};
      log_warning(kMainSource, __LINE__, kRepeated[type] + grp);
      continue;
    }
    // Marked after the length check, so a short entry does not block a complete one of the same
    // type later.
    seen[type] = true;
    const array_t& e = *entry;
    switch (type) {
      case 1:
        out.has_field_map = true;
        out.field_map = binary_value::as_string(&e[1]).c_str();
        // On failure the fields read so far, this name included, stay in the output. An empty
        // function skips the loading.
        if (load_map && !load_map(out.field_map)) return false;
        break;
      case 2:
        out.near_depth = std::max(int_at(e, 1, 1), 1);
        out.far_depth = std::max(int_at(e, 2, 1), 1);
        break;
      case 3: out.wait = int_at(e, 1, 1); break;
      case 4: out.escape_allowed = bool_at(e, 1, true); break;
      case 5:
        for (std::size_t i = 1; i < e.size(); ++i) {
          const array_t* drop = e[i].as_array();
          if (!drop) continue;
          const std::int32_t item = int_at(*drop, 0, 0);
          if (item == 0) continue;
          // A drop is item, count, probability. Counts add up for the same item and probability:
          // [7, 2, 0.5] and [7, 1, 0.5] give 3, while [7] alone means one at 1.0.
          out.extra_drops[item][float_at(*drop, 2, 1.0f)] += int_at(*drop, 1, 1);
        }
        break;
      case 6:
      case 7: {
        bool warned = false;
        out.map_type = type;
        out.columns = area_side(int_at(e, 1, 1), group, warned);
        out.rows = area_side(int_at(e, 2, 1), group, warned);
        // Clears the placements of an earlier map entry, which would otherwise survive a switch
        // from fixed to random.
        out.placements.clear();
        if (type == 7) {
          for (std::size_t i = 3; i < e.size(); ++i) {
            const array_t* p = e[i].as_array();
            if (!p) continue;
            placement_t placement{int_at(*p, 0, INT32_MIN), int_at(*p, 1, 0), int_at(*p, 2, 0)};
            if (placement.number != INT32_MIN) out.placements.push_back(placement);
          }
        }
        break;
      }
      case 8:
        for (std::size_t i = 1; i < e.size(); ++i) {
          unit_descriptor_t d;
          if (read_descriptor(e[i], d)) out.units.push_back(d);
        }
        break;
      case 9: out.intro_camera = bool_at(e, 1, true); break;
      // Either value leaves 0, so 0 remains the sign that the file has no such entry.
      case 10: out.start_mode = bool_at(e, 1, false) ? 2 : 1; break;
      case 11: out.absolute_levels = bool_at(e, 1, false); break;
      case 12: {
        // Repeated ids extend the same list: [12, 3, 10] then [12, 3, 11] gives list 3 the values
        // 10, 11. An entry with an id alone creates an empty list.
        auto& list = out.reinforcement_lists[int_at(e, 1, 0)];
        for (std::size_t i = 2; i < e.size(); ++i) list.push_back(int_at(e, i, 0));
        break;
      }
      case 13:
        for (std::size_t i = 1; i < e.size(); ++i) {
          unit_descriptor_t d;
          if (read_descriptor(e[i], d)) out.reinforcement_entries.push_back(d);
        }
        break;
    }
  }
  return true;
}

}  // namespace velmora::battle
