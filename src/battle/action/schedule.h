// The first pass of showing a side's turn: every action of the resolved list gets a start
// time on a common clock, so that actions on different cells overlap and actions on the same
// cells wait for each other, and the extra phase times its knock-back slides, step-backs and
// entrances need. A timeline of the grid's cells (busy until free, busy until hittable) is
// kept for the one call; no job is built here.
#pragma once

#include <vector>

#include "battle/action/action.h"

namespace velmora::battle {

// The durations of an action its presentation is laid out with, from the actor's btUnit row,
// the action's flags and its skill motion.
struct action_times_t {
  double pre = 0;        // the approach before the motion
  double post = 0;       // the return after it
  double length = 0;     // the skill motion's length (one double epsilon without one)
  double first_hit = 0;  // the smallest normal double without a skill motion
  double last_hit = 0;
};
action_times_t action_times(const action_t& action, const unit_t& actor);

// The distance in cells a knock-back slides over: the larger of the column and row steps.
int cell_distance(grid_t a, grid_t b);

// The time before the first party action: 0.3 s for a party turn, 5/6 s more with the dear
// request.
double lead_in(int group, bool dear_request);

// Writes the start time and the phase times of every action whose actor still exists (the
// others are skipped and keep theirs). A start time is never exactly 0.
void schedule_actions(std::vector<action_t>& actions, int group, bool dear_request);

}  // namespace velmora::battle
