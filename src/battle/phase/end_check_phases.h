// The end check after each side's command and conditions, and the two advances that move
// the battle line at the end of every turn.
#pragma once

#include <climits>
#include <memory>
#include <vector>

#include "battle/phase/root_phase.h"

namespace velmora::battle {

class unit_t;

class end_check_phase_t : public root_phase_t {
 public:
  // Kind 1 after the command (number 10), 2 after the conditions (12), any other 22.
  end_check_phase_t(phase_host_t& system, int side, int kind)
      : root_phase_t(system, side, kind == 1 ? 10 : kind == 2 ? 12 : 22, "end_check"), check_kind(kind) {}
  // Judges once; a battle that goes on passes at once, a decided one waits until every
  // living unit is settled.
  bool can_begin(const advancer::advance_context_t& context) override;
  // Stores a decided outcome while the battle's is still unset.
  void begin(const advancer::advance_context_t& context) override;
  int check_kind;
  int judged = -3;
};

class pc_advance_phase_t : public root_phase_t {
 public:
  static constexpr int kNothing = INT_MAX;
  pc_advance_phase_t(phase_host_t& system, int side) : root_phase_t(system, side, 14, "pc_advance") {}
  bool can_begin(const advancer::advance_context_t& context) override;
  void begin(const advancer::advance_context_t& context) override;
  int target_column = 0;  // 0: not computed yet
};

class en_advance_phase_t : public root_phase_t {
 public:
  en_advance_phase_t(phase_host_t& system, int side) : root_phase_t(system, side, 15, "en_advance") {}
  bool can_begin(const advancer::advance_context_t& context) override;
  void begin(const advancer::advance_context_t& context) override;
  void step(const advancer::advance_context_t& context) override;
  std::vector<std::weak_ptr<unit_t>> units;
  double wait_timer = 0.0;
};

}  // namespace velmora::battle
