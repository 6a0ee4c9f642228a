// What the phase machine needs of the battle it runs in. The battle system is a host: it
// gives the machine its battle-framework core (owner list, advancables, first-frame and
// dying flags, result and state bits) and keeps the running-phase reference and the phase
// counters here. The battle starts the machine with `start_phases` once it is set up.
#pragma once

#include <cstdint>
#include <memory>

namespace velmora {
class core_t;
}

namespace velmora::battle {

class root_phase_t;

class phase_host_t {
 public:
  virtual ~phase_host_t() = default;
  virtual core_t& core() = 0;

  // Empty before the first phase and after the machine has ended.
  std::shared_ptr<root_phase_t> current_phase() const { return running_phase.lock(); }

  std::weak_ptr<root_phase_t> running_phase;
  // Party turns, enemy turns, and a third counter of the enemy's phases.
  std::int32_t phase_counters[3] = {0, 0, INT32_MIN};
};

// Installs the opening phase for the start mode (1 normal, 2 or 3 off guard; 0 counts as 1).
// False when no phase could be made.
bool start_phases(phase_host_t& host, int start_mode);

}  // namespace velmora::battle
