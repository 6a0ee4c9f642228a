// The phases that open the battle and each side's turn: the opening camera sweep with a
// first line, the turn counter and log line, and the enemies' activity countdown.
#pragma once

#include <memory>
#include <vector>

#include "battle/phase/root_phase.h"

namespace velmora::battle {

class unit_t;

class opening_phase_t : public root_phase_t {
 public:
  // The side holds the start mode (1 normal, 2 or 3 caught off guard).
  opening_phase_t(phase_host_t& system, int start_mode) : root_phase_t(system, start_mode, 2, "opening") {}
  void begin(const advancer::advance_context_t& context) override;
  void step(const advancer::advance_context_t& context) override;

  double camera_timer = 0.0;
  bool once = true;
};

class begin_turn_phase_t : public root_phase_t {
 public:
  begin_turn_phase_t(phase_host_t& system, int side) : root_phase_t(system, side, 4, "begin_turn") {}
  bool can_begin(const advancer::advance_context_t& context) override;
  void begin(const advancer::advance_context_t& context) override;
};

class decrement_phase_t : public root_phase_t {
 public:
  explicit decrement_phase_t(phase_host_t& system) : root_phase_t(system, 2, 17, "decrement") {}
  bool can_begin(const advancer::advance_context_t& context) override;
  void begin(const advancer::advance_context_t& context) override;
  void step(const advancer::advance_context_t& context) override;

  std::vector<std::weak_ptr<unit_t>> units;
  std::shared_ptr<int> focus;
  double wait_timer = 0.5;
};

// The column the enemy side's extent is widened to at the start of a turn: the first enemy
// column plus the near depth less 1, or the far edge of a living enemy beyond it.
void widen_enemy_columns(phase_host_t& system);

bool clock_runs(const advancer::advance_context_t& context);

}  // namespace velmora::battle
