/*
 * Drives the hand-over between battle phases. A phase ends itself through next(), which asks
 * change_phase for a successor; that makes the new phase, leaves the old one, enters the new one
 * and records it as running. When no successor is installed, next() closes the battle's process
 * instead.
 */
#include "battle/phase/root_phase.h"

#include "core/process.h"
#include "framework/core.h"

namespace velmora::battle {

void root_phase_t::enter() {
  // The phase must be held by a shared_ptr before it is entered, else this reference is empty and
  // the phase is not added to the advancables.
  std::shared_ptr<root_phase_t> self = weak_from_this().lock();
  core_t& core = system.core();
  core.owned.add(self);
  if (self) core.advancables.add(self);
  entered = true;
}

void root_phase_t::next() {
  // Taken before suicide() so that the phase stays alive until this call returns, whichever owners
  // let go of it meanwhile.
  std::shared_ptr<root_phase_t> self = weak_from_this().lock();
  suicide();
  phase_host_t& host = system;
  const bool ended = change_phase(phase_request_t{id, self}, host, side);
  // The frame update holds its own reference, so the process outlives this call.
  if (ended) host.close_after_machine();
}

void phase_host_t::close_after_machine() {
  // Closed as a released battle is: the ended bit and the outcome stay as they are.
  core_t& c = core();
  c.context.flags &= static_cast<std::uint8_t>(~(advancer::advance_context_t::kClockRuns |
                                                 advancer::advance_context_t::kOwnsInput |
                                                 advancer::advance_context_t::kOverlayInput));
  c.active = false;
  c.visible = false;
  SendProcessToBottom(&c);
  c.drop_ref();
}

bool start_phases(phase_host_t& host, int start_mode) {
  // The mode travels as the side of request 1, with 0 read as 1. The answer is the reverse of
  // change_phase's: true when the first phase was installed.
  return !change_phase(phase_request_t{1, nullptr}, host, start_mode == 0 ? 1 : start_mode);
}

bool change_phase(phase_request_t request, phase_host_t& system, int side) {
  // Phase 20 is the last one, so its end stops the machine before any state is touched.
  if (request.number == 20) return true;
  core_t& core = system.core();
  core.first_frame = 1;

  std::shared_ptr<root_phase_t> current = system.current_phase();
  transition_t wanted;
  // The order sets the priority: a dying core gets phase 21 even when a result is set, and a
  // result of -1 or more gets phase 20 with that result as its side. The table decides only below
  // -1.
  if (core.dying) {
    wanted = transition_t{21, side, 0};
  } else if (core.result >= -1) {
    wanted = transition_t{20, core.result, 0};
  } else {
    wanted = next_transition(request.number, side, current ? current->result() : 0);
  }
  std::shared_ptr<root_phase_t> phase = make_phase(system, wanted, current);
  if (!phase) return true;

  if (current && current->entered) {
    // Cleared before leave() so that a hand-over started from inside leave() does not call it a
    // second time.
    current->entered = false;
    current->leave();
  }
  phase->enter();
  system.running_phase = phase;
  return false;
}

}  // namespace velmora::battle
