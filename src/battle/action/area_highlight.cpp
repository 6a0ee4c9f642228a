// The area highlight step of an action: the target record's cells lit on the grid when the
// step begins, restricted to the cells the targets stood on when asked.
#include "battle/action/action.h"
#include "battle/action/action_callbacks.h"
#include "battle/unit/job_kinds.h"
#include "battle/unit/unit.h"

namespace velmora::battle {

target_info_t action_t::restrict_area(const target_info_t& target, const std::vector<response_t>& responses) {
  target_info_t kept = target;
  kept.cells.clear();
  kept.points.clear();
  for (std::size_t i = 0; i < target.cells.size(); ++i) {
    const grid_t cell = target.cells[i];
    bool inside = false;
    for (const response_t& response : responses)
      if (response.box_before.contains(cell)) {
        inside = true;
        break;
      }
    if (!inside) continue;
    kept.cells.push_back(cell);
    if (i < target.points.size()) kept.points.push_back(target.points[i]);
  }
  return kept;
}

void action_t::push_area_highlight(job::queue_t& queue, system_t* system, const target_info_t& target,
                                   const std::vector<response_t>* responses) {
  queue.push<job::callback_t>(
      job::callback_t::function_t(highlight_area{system, responses ? restrict_area(target, *responses) : target}));
}

void action_t::push_area_highlight(unit_t& unit, system_t* system, const target_info_t& target,
                                   const std::vector<response_t>* responses) {
  unit.push_job<job::callback_t>(
      job::callback_t::function_t(highlight_area{system, responses ? restrict_area(target, *responses) : target}));
}

}  // namespace velmora::battle
