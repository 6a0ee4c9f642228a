// Preeffects: the short effects played before an action's hits, by effect id from the
// battle's effect table "btEffect". The table's steps belong to the battle presentation;
// until it exists the table holds no steps and every id makes a bare record.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace velmora::battle {

class unit_t;

struct preeffect_param_t {
  std::int32_t kind = 0;
  float values[4] = {};
};

struct preeffect_t {
  explicit preeffect_t(std::int32_t table_id) : effect_id(0x0FF00000u | static_cast<std::uint32_t>(table_id)) {}
  virtual ~preeffect_t() = default;
  // Spawns the preeffect for an actor and one target (nothing to show without steps).
  void launch_between(unit_t& actor, unit_t& target);

  std::uint32_t effect_id;
  float timing[4] = {};
  double start_time = std::numeric_limits<double>::quiet_NaN();
  float rate = 1.0f;
  std::vector<preeffect_param_t> params;
};

// A launch of a preeffect: a copy of the record with the start time unset and no lists.
struct preeffect_launcher_t {
  explicit preeffect_launcher_t(const preeffect_t& record) : record(record) {
    this->record.start_time = std::numeric_limits<double>::quiet_NaN();
    this->record.params.clear();
  }
  preeffect_t record;
  std::vector<std::weak_ptr<unit_t>> targets;
};

class preeffect_table_t {
 public:
  // Reads "btEffect" (a missing table leaves it empty).
  preeffect_table_t();
  std::shared_ptr<preeffect_t> make_preeffect(std::int32_t table_id) const {
    return std::make_shared<preeffect_t>(table_id);
  }
  bool loaded = false;
};

}  // namespace velmora::battle
