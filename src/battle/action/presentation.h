// Showing a resolved turn: every action gets its start on the turn's common clock (the
// scheduling), then its timelines of jobs on the actor's own queue and on free queues made
// for the actor, each step placed at an absolute moment of the unit's clock. The timelines
// only replay what the resolution decided.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "battle/action/action.h"

namespace velmora::battle {

namespace job {
class queue_t;
}

// The free queues one action's presentation made for its actor, by their letters: M the hit
// displays and the aftermath, V voices, N sounds, K screen quakes, F effects and the area
// highlight, G the log line, B the knock-back display.
struct action_timeline_t {
  std::weak_ptr<unit_t> actor;
  std::map<char, std::shared_ptr<job::queue_t>> queues;
};

// `action_t::apply` with the timelines it built written out (one entry per action shown, in
// list order), for tools and tests that read the queues back.
void present_actions(std::vector<action_t>& actions, phase_host_t& host, int group, bool dear_request,
                     int first_enemy_column, std::vector<action_timeline_t>* timelines);

}  // namespace velmora::battle
