// Phases whose work belongs to the command, enemy, escape and ending screens: here they
// carry their numbers, names, sides and the state the machine hands them, and end in their
// first running frame until those screens take them over.
#pragma once

#include "battle/phase/root_phase.h"

namespace velmora::battle {

class off_guard_phase_t : public root_phase_t {
 public:
  // Side 1 when given 1, else 2; a given value above 2 means the hook has decided.
  off_guard_phase_t(phase_host_t& system, int given)
      : root_phase_t(system, given == 1 ? 1 : 2, 3, "off_guard"), hook_decided(given > 2) {}
  bool hook_decided;
  bool message_open = false;
};

class input_phase_t : public root_phase_t {
 public:
  using root_phase_t::root_phase_t;
};

// The party's command phase; its result is the escape verdict (race id of the escaping
// unit, negative when the escape fails, 0 for none).
class pc_command_phase_t : public input_phase_t {
 public:
  explicit pc_command_phase_t(phase_host_t& system) : input_phase_t(system, 1, 7, "pc_command") {}
  int result() const override { return escape_verdict; }
  int escape_verdict = 0;
};

class en_think_phase_t : public root_phase_t {
 public:
  using root_phase_t::root_phase_t;
};

class en_command_phase_t : public en_think_phase_t {
 public:
  explicit en_command_phase_t(phase_host_t& system) : en_think_phase_t(system, 2, 8, "en_command") {}
  int result() const override { return stored_result; }
  int stored_result = 0;
};

class en_post_command_phase_t : public en_think_phase_t {
 public:
  en_post_command_phase_t(phase_host_t& system, int command_result)
      : en_think_phase_t(system, 2, 9, "post_command"), command_result(command_result) {}
  int command_result;
};

class middle_think_phase_t : public en_think_phase_t {
 public:
  middle_think_phase_t(phase_host_t& system, int side) : en_think_phase_t(system, side, 16, "middle_think") {}
  double wait_timer = 0.0;
};

class escape_common_phase_t : public root_phase_t {
 public:
  escape_common_phase_t(phase_host_t& system, int side, int id, const char* name, int race_id)
      : root_phase_t(system, side, id, name), race_id(race_id) {}
  int race_id;  // the escaping unit
};

class escape_success_phase_t : public escape_common_phase_t {
 public:
  escape_success_phase_t(phase_host_t& system, int side, int race_id)
      : escape_common_phase_t(system, side, 18, "escape_success", race_id) {}
};

class escape_fail_phase_t : public escape_common_phase_t {
 public:
  escape_fail_phase_t(phase_host_t& system, int side, int race_id)
      : escape_common_phase_t(system, side, 19, "escape_fail", race_id) {}
  double timer = -1.0;
};

class ending_phase_t : public root_phase_t {
 public:
  // Side 2 after a defeat, else 1.
  ending_phase_t(phase_host_t& system, int outcome) : root_phase_t(system, outcome == -1 ? 2 : 1, 20, "ending") {}
};

}  // namespace velmora::battle
