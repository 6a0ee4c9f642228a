// The two kinds of battle unit: a party unit made from its member (values, equipment and
// carried poison come from the member and go back to it at the end), and an enemy made
// from its btRace and btUnit rows at a level, with its activity count and extra flag.
#pragma once

#include <array>
#include <map>
#include <memory>

#include "battle/enemy/enemy_think.h"
#include "battle/unit/unit.h"
#include "gamedata/bt_rows.h"

namespace velmora {
class unit_data_t;
}

namespace velmora::battle {

class pc_unit_t : public unit_t {
 public:
  // HP within [1, maximum] and MP within [0, maximum] from the member; stats at its level,
  // equipment bonuses, element rates and equipment effects from its weapon and lapis.
  pc_unit_t(phase_host_t* system, core_t* battle, grid_t cell, std::shared_ptr<unit_data_t> data,
            const race_row_t& race, const unit_row_t& row);
  ~pc_unit_t() override;

  // Once: HP (a fallen unit keeps 1) and MP (below 1 becomes 0) within the member's maxima,
  // and the poison the unit carries (condition 10's largest rate and turns).
  void write_back() override;
  const float* equip_bonuses() const override { return bonuses.data(); }
  float element_offense(int i) const override { return i >= 0 && i < 6 ? offense[i] : 0.0f; }
  float element_defense(int i) const override { return i >= 0 && i < 6 ? defense[i] : 0.0f; }
  float equip_effect(int id) const override;
  void attack_skill(skill_row_t& out) const override;
  std::string attack_description() const override;
  void set_dead(bool dead) override;
  // The status panel, the carried poison (condition 10, reported when removed); the
  // write-back is due from now on.
  bool enter(const std::shared_ptr<unit_t>& self) override;
  std::vector<const skill_row_t*> known_skills() const override;
  std::vector<std::int32_t> mastered_skills() const override;

  std::shared_ptr<unit_data_t> data;
  bool write_back_pending = false;
  std::array<float, 8> bonuses{};  // attack, guard, magic, shield addends, then rates
  std::array<float, 6> offense{};
  std::array<float, 6> defense{};
  std::map<std::int32_t, float> equip_effects;
};

class en_unit_t : public unit_t, public enemy_think_t {
 public:
  // Stats and maxima of the race at the level; HP and MP full.
  en_unit_t(phase_host_t* system, core_t* battle, grid_t cell, const race_row_t& race, const unit_row_t& row,
            std::int32_t level, std::int32_t activity, std::uint8_t extra_flag);

  void flush_result() override;
  const float* equip_bonuses() const override;
  bool has_flagged_skill() const override { return call_flag > 0; }
  void attack_skill(skill_row_t& out) const override;
  std::string attack_description() const override;
  void reset_idle() override { set_idle_variant(true); }
  bool enter(const std::shared_ptr<unit_t>& self) override;
  // Activity 1 or more, and the box before the grid's first enemy column + engagement depth,
  // or condition 26.
  bool is_engaged() const override;
  unit_t& think_unit() override { return *this; }
  // This unit becomes the other's second half: both get half the maximum HP (at least 1),
  // share the defeat, and this one takes the other's activity and conditions.
  void split_from(en_unit_t& other);
  // 0 asks for the race's refill (1 when its flag bit 0 is set, else its default activity).
  void set_activity(std::int32_t n);

  bool record_pending = false;
  bool shared_defeat = false;
};

// The battle's unit makers: the unit made, entered (also when entering failed) and returned.
std::shared_ptr<pc_unit_t> make_pc_unit(phase_host_t* system, core_t* battle, grid_t cell,
                                        std::shared_ptr<unit_data_t> data, const unit_row_t& row);
std::shared_ptr<en_unit_t> make_en_unit(phase_host_t* system, core_t* battle, grid_t cell, const race_row_t& race,
                                        const unit_row_t& row, std::int32_t level, std::int32_t activity,
                                        std::uint8_t extra_flag);

}  // namespace velmora::battle
