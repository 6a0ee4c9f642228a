// The two kinds of battle unit the set-up makes: a party unit from its member's record, an
// enemy from its btRace and btUnit rows with a level, a wait and the key flag.
#pragma once

#include <memory>

#include "battle/enemy/enemy_think.h"
#include "battle/unit/unit.h"
#include "gamedata/bt_rows.h"

namespace velmora {
class unit_data_t;
}

namespace velmora::battle {

class system_t;

class pc_unit_t : public unit_t {
 public:
  // HP, MP and level come from the record.
  pc_unit_t(system_t& system, std::shared_ptr<unit_data_t> record, const race_row_t& race, const unit_row_t& row);
  void write_back() override;
  // From the record: race skills by level and lapis skills; mastered skills; the weapon's
  // attack (the generic attack without a weapon).
  std::vector<const skill_row_t*> known_skills() const override;
  std::vector<std::int32_t> mastered_skills() const override;
  skill_row_t default_action_row() const override;

  system_t& system;
  std::shared_ptr<unit_data_t> record;
};

class en_unit_t : public unit_t, public enemy_think_t {
 public:
  en_unit_t(system_t& system, grid_t cell, const race_row_t& race, const unit_row_t& row, std::int32_t level,
            std::int32_t wait, bool marked);
  // Activity 1 or more, and the box before the first enemy column + the far depth, or
  // condition 26.
  bool is_engaged() const override;
  unit_t& think_unit() override { return *this; }
  // Hands a pending defeat to the battle's tallies.
  void flush_result();

  system_t& system;
  std::int32_t wait;
  bool half_reward = false;
};

}  // namespace velmora::battle
