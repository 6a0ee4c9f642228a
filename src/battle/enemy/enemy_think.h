// The enemy's choice of skill and targets. An enemy unit uses its race's skill lists in
// turn, draws a skill by weight among the candidates whose targets suit it best, and aims
// it by rules tied to the skill's target flags and area; a shared history of the last two
// opponent choices keeps one party member from being picked again and again.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/action/action.h"
#include "battle/enemy/enemy_skills.h"
#include "battle/grid/raw_grid_manager.h"
#include "battle/unit/unit.h"

namespace velmora::battle {

class unit_manager_t;
using unit_list_t = std::vector<std::shared_ptr<unit_t>>;

// What the think sees: the party's units and every other unit, and the battle's grid and
// unit list the aiming rules consult.
struct think_context_t {
  unit_list_t party;
  unit_list_t others;
  const raw_grid_manager_t* grid = nullptr;
  unit_manager_t* units = nullptr;
  phase_host_t* system = nullptr;
};

struct skill_candidate_t {
  const skill_row_t* skill = nullptr;
  float ratio = 0;
  unit_list_t targets;
};
// Tier 0: preferred targets; tier 1: the others.
using candidate_tiers_t = std::vector<skill_candidate_t>[2];

struct think_choice_t {
  bool chosen = false;
  skill_row_t row{};
  unit_list_t targets;
};

// The targets of the last two opponent choices of all enemies, held weakly: a unit that is
// gone never matches a new one. Emptied when a battle starts.
struct target_history_t {
  std::vector<std::weak_ptr<unit_t>> recent;
  std::vector<std::weak_ptr<unit_t>> previous;
};
target_history_t& target_history();
void clear_target_history();

// Skill and condition numbers the think tests.
enum : std::uint32_t {
  kSkillAllies = 0x4,
  kSkillSelf = 0x8,
  kSkillConfined = 0x1000,
  kSkillCharge = 0x4000,
  kSkillCharged = 0x8000,
  kSkillCall = 0x80000,
  kSkillPositive = 0x4000000,
  kSkillAltAnnounce = 0x40000000,
};
enum : int { kConditionSleep = 11, kConditionConfused = 12, kConditionStopped = 13, kConditionSealed = 15,
             kConditionDecoy = 25, kConditionCharge = 26 };

// How often the enemy counts a party unit as a target: its btRace row's target weight when
// the row is a party row (below 1 counts as 1), else 1.
int target_weight(const unit_t& unit);

// The enemy part of an enemy unit: its hold on the shared skill table and the state of
// its choice. A battle's enemy unit derives from this and from `unit_t`.
class enemy_think_t {
 public:
  virtual ~enemy_think_t() = default;
  virtual unit_t& think_unit() = 0;
  // The unit's default action: its default-action row as it stands (the one its party
  // counterpart's attack list offers).
  virtual skill_row_t default_action();

  const skill_list_t& current_skill_list();
  int charge_sign();
  think_choice_t think(const think_context_t& context, bool charge);
  skill_row_t command(action_list_t& actions, const think_context_t& context);
  skill_row_t call_reinforcements(action_list_t& actions, const think_context_t& context);
  void classify_targets(candidate_tiers_t& tiers, const ratioed_skill_t& candidate, const think_context_t& context,
                        const unit_list_t& self_list);
  bool choose_targets(action_list_t& actions, const skill_row_t& row, const unit_list_t& targets,
                      const think_context_t& context);

  std::shared_ptr<race_skill_table_t> skill_table;
  std::int32_t call_flag = 0;  // 0 not known, 1 the race can call reinforcements, -1 not
  const std::vector<skill_list_t>* skill_lists = nullptr;  // the list in use: the unit's `list_index`
  std::int32_t charge_state = 0;  // 1 charged by the middle think, 2 announced

 private:
  void append_action(action_list_t& actions, const skill_row_t& row, grid_t cell, const think_context_t& context,
                     bool confused);
};

}  // namespace velmora::battle
