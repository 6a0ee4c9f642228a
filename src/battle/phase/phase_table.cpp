// The transition table of the phase machine and the making of each phase object.
#include <cstdlib>

#include "battle/phase/condition_phase.h"
#include "battle/phase/end_check_phases.h"
#include "battle/phase/later_phases.h"
#include "battle/phase/null_phase.h"
#include "battle/phase/root_phase.h"
#include "battle/phase/turn_phases.h"

namespace velmora::battle {

// Side 1 runs 4, 5, 6, 7, 9 to 15 and then starts side 2 at 4; side 2 runs 4, 17, 5, 6, 8, 9 to 15
// and 16, and then side 1 is back at 4. The result matters only after phases 7 and 8. An unknown
// number gives number 0, for which make_phase returns no phase, and that ends the machine.
transition_t next_transition(int number, int side, int result) {
  switch (number) {
    case 1:
      return {2, side};
    case 2:
      // Here the side is still the start mode. Mode 1 goes straight to the turn, while other modes
      // pass through phase 3 and keep their value into phase 4.
      return side == 1 ? transition_t{4, 1} : transition_t{3, side};
    case 3:
      return {4, side};
    case 4:
      // A start mode of 3 arrives here as the side and is turned into 2, so the later phases of
      // that turn see side 2.
      return side == 1 ? transition_t{5, 1} : transition_t{17, 2};
    case 5:
      return {6, side};
    case 6:
      return side == 1 ? transition_t{7, 1} : transition_t{8, 2};
    case 7:
      // The sign of the result picks the phase and its size travels on as the value: 7 gives phase
      // 18 with value 7, -7 gives phase 19 with value 7, and 0 carries on to phase 9. Both escape
      // phases rejoin at 10, so they skip 9.
      if (result > 0) return {18, 1, result};
      if (result < 0) return {19, 1, -result};
      return {9, 1};
    case 8:
      return {9, 2, result};
    case 9:
      return {10, side};
    case 10:
      return {11, side};
    case 11:
      return {12, side};
    case 12:
      return {13, side};
    case 13:
      return {14, side};
    case 14:
      return {15, side};
    case 15:
      return side == 1 ? transition_t{4, 2} : transition_t{16, side};
    case 16:
      return {4, 1};
    case 17:
      return {5, side};
    case 18:
    case 19:
      return {10, side};
    default:
      return {};
  }
}

// The ending phase is looked at only for number 9, where two classes share one number. Numbers 0
// and 1 have no case: 1 exists just as the request that starts a battle.
std::shared_ptr<root_phase_t> make_phase(phase_host_t& system, const transition_t& t,
                                         const std::shared_ptr<root_phase_t>& ending) {
  switch (t.number) {
    case 2:
      return std::make_shared<opening_phase_t>(system, t.side);
    case 3:
      return std::make_shared<off_guard_phase_t>(system, t.side);
    case 4:
      return std::make_shared<begin_turn_phase_t>(system, t.side);
    case 5:
      return std::make_shared<pre_condition_phase_t>(system, t.side);
    case 6:
      return std::make_shared<pre_command_phase_t>(system, t.side);
    case 7:
      return std::make_shared<pc_command_phase_t>(system);
    case 8:
      return std::make_shared<en_command_phase_t>(system);
    case 9:
      // After the enemy's command the enemy variant keeps the command's result.
      if (ending && ending->id == 8) return std::make_shared<en_post_command_phase_t>(system, t.value);
      return std::make_shared<post_command_phase_t>(system, t.side);
    case 10:
      return std::make_shared<end_check_phase_t>(system, t.side, 1);
    case 11:
      return std::make_shared<post_condition_phase_t>(system, t.side);
    case 12:
      return std::make_shared<end_check_phase_t>(system, t.side, 2);
    case 13:
      return std::make_shared<end_turn_phase_t>(system, t.side);
    case 14:
      return std::make_shared<pc_advance_phase_t>(system, t.side);
    case 15:
      return std::make_shared<en_advance_phase_t>(system, t.side);
    case 16:
      return std::make_shared<middle_think_phase_t>(system, t.side);
    case 17:
      return std::make_shared<decrement_phase_t>(system);
    case 18:
      return std::make_shared<escape_success_phase_t>(system, t.side, t.value);
    case 19:
      return std::make_shared<escape_fail_phase_t>(system, t.side, t.value);
    case 20:
      return std::make_shared<ending_phase_t>(system, t.side);
    case 21:
      return std::make_shared<dummy_phase_t>(system, t.side);
    // change_phase takes the empty pointer as the end of the machine.
    default:
      return nullptr;
  }
}

}  // namespace velmora::battle
