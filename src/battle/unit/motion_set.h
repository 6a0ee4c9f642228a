// Motion sets: per-motion timing records (length, hit times, sounds, voices, effect and cue
// entries) read from the value-tree files "btU%05d" (a unit), "btSch%03d" (a character) and
// "btMotion" (the shared default). A unit's set falls back to its character's, then to the
// default; sets are cached process-wide by file name while something holds them.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>

#include "core/value/basic_string.h"
#include "gamedata/bt_rows.h"
#include "platform/gpu/d3dx_math.h"

namespace binary_value {
class document_t;
}

namespace velmora::battle::skin {

// An effect entry of a motion (code 4 with a number): the number, two floats and the place
// fields the action presentation fills later.
struct motion_effect_t {
  std::int32_t id = 0;
  float a = 0.0f, b = 0.0f;
  D3DXVECTOR3 offset{0, 0, 0};  // the grid's default vector: no offset
  D3DXVECTOR3 target{0, 0, 0};
  std::int32_t words[4] = {};
};

struct motion_cue_t {
  basic_string_t<char> name;
  double value = 0.0;
  bool flag = false;
};

struct motion_info_t {
  double length = 0x1p-52;
  std::multiset<double> hit_times;
  double value_2 = 0.0;
  std::multimap<double, std::unique_ptr<motion_effect_t>> effect_entries;
  std::multimap<double, basic_string_t<char>> sounds;
  std::multimap<double, int> voices;
  std::multimap<double, std::pair<double, float>> pairs;
  std::multimap<double, motion_cue_t> cues;
  std::unique_ptr<std::pair<double, double>> range_a;
  struct range_b_t {
    double a, b;
    float c;
  };
  std::unique_ptr<range_b_t> range_b;
};

class motion_set_t {
 public:
  // The record of the name: this set's own, then `fallback_a`'s own, then `fallback_b`'s.
  const motion_info_t* find(const basic_string_t<char>& motion) const;

  std::unordered_map<basic_string_t<char>, std::unique_ptr<motion_info_t>, basic_string_t<char>::hasher> motions;
  std::shared_ptr<motion_set_t> fallback_a;
  std::shared_ptr<motion_set_t> fallback_b;
};

// Adds the motions of a file's tree to the set (a motion named again adds to its record).
void read_motion_set(const binary_value::document_t& root, motion_set_t& set);
// The cached set of the file, read on first use (an empty set when the file is missing).
std::shared_ptr<motion_set_t> load_motion_set(const std::string& file);
// "btU%05d" of the row's id with "btSch%03d" of its character and "btMotion" behind it.
std::shared_ptr<motion_set_t> motion_set_for(const unit_row_t& row);

}  // namespace velmora::battle::skin
