// The condition phases: before and after each side's command the conditions of that
// side's units tick; the changes they cause are shown in batches, unit by unit.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "battle/phase/root_phase.h"
#include "battle/unit/unit.h"

namespace velmora::battle {

class unit_t;

class condition_phase_t : public root_phase_t {
 public:
  struct change_t {
    std::weak_ptr<unit_t> unit;
    float hp_change = 0;
    float mp_change = 0;
    std::uint32_t flash_colour = 0;
    std::uint8_t show_hp_recovery = 0;
    std::uint8_t show_mp_recovery = 0;
    int number = 0;
    std::uint8_t is_damage = 0;
    int preeffect_id = 0;
    std::vector<std::string> log_texts;
  };
  using batch_t = std::vector<change_t>;
  struct ended_t {
    std::weak_ptr<unit_t> unit;
    std::vector<int> ids;
  };

  condition_phase_t(phase_host_t& system, int side, int id, const char* name, int flag)
      : root_phase_t(system, side, id, name), condition_flag(flag) {}

  bool can_begin(const advancer::advance_context_t& context) override;
  void begin(const advancer::advance_context_t& context) override;
  void step(const advancer::advance_context_t& context) override;

  // Collects the unit's changes into the batches; whether an entry was added for it.
  bool handle_unit(unit_t& unit);
  // Shows one batch; the play timer then holds the next back.
  void play_batch(batch_t& batch);
  // One log line per unit whose conditions ended.
  void report_ended();

  int condition_flag;
  double play_timer = 0.0;
  std::deque<batch_t> batches;
  std::vector<ended_t> ended;
};

class pre_condition_phase_t : public condition_phase_t {
 public:
  pre_condition_phase_t(phase_host_t& system, int side) : condition_phase_t(system, side, 5, "pre_condition", 1) {}
};

class post_condition_phase_t : public condition_phase_t {
 public:
  post_condition_phase_t(phase_host_t& system, int side)
      : condition_phase_t(system, side, 11, "post_condition", 0) {}
};

}  // namespace velmora::battle
