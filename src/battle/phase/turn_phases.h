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
  double camera_timer = 0.0;
  bool once = true;
};

class begin_turn_phase_t : public root_phase_t {
 public:
  begin_turn_phase_t(phase_host_t& system, int side) : root_phase_t(system, side, 4, "begin_turn") {}
};

class decrement_phase_t : public root_phase_t {
 public:
  explicit decrement_phase_t(phase_host_t& system) : root_phase_t(system, 2, 17, "decrement") {}
  std::vector<std::weak_ptr<unit_t>> units;
  std::shared_ptr<int> focus;
  double wait_timer = 0.5;
};

}  // namespace velmora::battle
