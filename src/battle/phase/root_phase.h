// The battle's phase machine: one phase is current at a time, an advancing object owned by
// the battle's owner list; when it ends it asks the machine for its successor, which the
// transition table makes from the ending phase's number, side and result.
#pragma once

#include <memory>

#include "battle/phase/phase_host.h"
#include "framework/advancer.h"
#include "framework/suicidable.h"

namespace velmora::battle {

class root_phase_t : public suicidable_t,
                     public advancer::advancable_ex_t,
                     public std::enable_shared_from_this<root_phase_t> {
 public:
  root_phase_t(phase_host_t& system, int side, int id, const char* name)
      : system(system), side(side), id(id), name(name) {}

  // Installs the phase: owner list, advancables, `entered`.
  virtual void enter();
  // Called once when the phase stops being current.
  virtual void leave() {}
  // Read by the machine when the phase ends.
  virtual int result() const { return 0; }

  // A phase that overrides nothing lasts exactly one running frame.
  void step(const advancer::advance_context_t&) override { next(); }

  // Ends the phase and starts its successor; with none, closes the battle process.
  void next();

  phase_host_t& system;
  int side;
  int id;
  const char* name;
  bool entered = false;
};

// The hand-over: the number of the phase that ends (1 to start a battle) and a strong
// reference to it (empty at the start).
struct phase_request_t {
  int number = 1;
  std::shared_ptr<root_phase_t> phase;
};

// False when a next phase was installed, true when the machine has ended.
bool change_phase(phase_request_t request, phase_host_t& system, int side);

// What the transition table asks for: the phase number, its side and, for the escape
// phases, the escaping unit's race id. Number 0: no phase.
struct transition_t {
  int number = 0;
  int side = 0;
  int value = 0;  // escape phases: the escaping unit's race id; en_post_command: the command's result
};
transition_t next_transition(int number, int side, int result);

// Makes the phase object the table asked for (empty for an unknown number).
std::shared_ptr<root_phase_t> make_phase(phase_host_t& system, const transition_t& transition,
                                         const std::shared_ptr<root_phase_t>& ending);

}  // namespace velmora::battle
