#include "battle/action/action.h"

namespace velmora::battle {

void resolve_actions(phase_host_t&, action_list_t&, int, bool) {}
void apply_actions(action_list_t&, phase_host_t&, int, bool, int) {}

}  // namespace velmora::battle
