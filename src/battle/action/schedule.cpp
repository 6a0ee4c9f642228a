/*
 * Places the actions in list order in one forward pass that never moves an action already placed.
 * Each start is the latest of several lower bounds: the tail of the previous action, the marks on
 * the actor's own cells, and the marks on the cells it is about to hit. Once placed, an action
 * raises the marks of the cells it occupies or affects, and later actions wait on those. The order
 * of the list therefore decides the result, and the durations from action_times must be known
 * before any bound can be worked out.
 */
#include "battle/action/schedule.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <map>
#include <tuple>

#include "battle/grid/grid_manager.h"
#include "battle/phase/phase_host.h"
#include "battle/unit/motion_set.h"
#include "battle/unit/unit.h"

namespace velmora::battle {

namespace {

constexpr std::uint32_t kScheduleOwnSide = 0x4;
constexpr std::uint32_t kScheduleRuns = 0x20;
constexpr std::uint32_t kScheduleStepsForward = 0x800;
constexpr double kEpsilon = std::numeric_limits<double>::epsilon();
// For a floating type min() is the smallest positive normal value, not the most negative one, so
// it differs from zero without adding a visible delay.
constexpr double kScheduleSmallest = std::numeric_limits<double>::min();
constexpr double kPartyLeadIn = 0.3;
constexpr double kDearLeadIn = 5.0 / 6.0;
constexpr double kHittableAfter = 0.2;
constexpr double kRequitalGap = 0.1;
constexpr double kStepBack = 0.2;
constexpr double kSplitCall = 0.5;
constexpr double kSlidePerCell = 0.075;
constexpr double kSlideBase = 0.05;
constexpr double kSlideSettle = 0.25;
constexpr double kOverlap = 0.2;

// Both marks start at 0 when a cell is first looked up and are only ever raised, so a cell keeps
// the latest time asked of it.
struct cell_times_t {
  double free = 0;      // busy until free
  double hittable = 0;  // busy until hittable
};
using cell_timeline_t = std::map<grid_t, cell_times_t>;

template <class F>
void for_cells(const box_t& box, F&& f) {
  // Both corners are inclusive; a box whose end lies before its start visits nothing.
  for (int y = box.y0; y <= box.y1; ++y)
    for (int x = box.x0; x <= box.x1; ++x) f(grid_t{x, y});
}

void raise_hittable(cell_timeline_t& timeline, const box_t& box, double until) {
  for_cells(box, [&](grid_t cell) {
    double& b = timeline[cell].hittable;
    b = std::max(b, until);
  });
}

}  // namespace

int cell_distance(grid_t a, grid_t b) { return std::max(std::abs(a.x - b.x), std::abs(a.y - b.y)); }

action_times_t action_times(const action_t& action, const unit_t& actor) {
  const std::uint32_t flags = action.skill.flags_b;
  action_times_t t;
  if (flags & kScheduleRuns)
    t.pre = actor.info.duration1;
  else if (flags & kScheduleStepsForward)
    t.pre = actor.info.duration1 * 0.5;
  // The return does not mirror the approach: a party actor with neither flag has no approach but
  // still gets half of duration2.
  if (flags & kScheduleRuns)
    t.post = actor.info.duration2;
  else if ((flags & kScheduleStepsForward) || actor.is_party())
    t.post = actor.info.duration2 * 0.5;
  const skin::motion_info_t* motion = action.skill_motion;
  t.length = motion ? motion->length : kEpsilon;
  // Taking the first and last elements as the earliest and latest hits relies on hit_times being
  // in ascending order.
  t.first_hit = motion && !motion->hit_times.empty() ? *motion->hit_times.begin() : kScheduleSmallest;
  t.last_hit = motion && !motion->hit_times.empty() ? *motion->hit_times.rbegin() : 0.0;
  // A motion without hit times still hits at its start.
  if (motion && motion->hit_times.empty()) t.first_hit = 0.0;
  return t;
}

double lead_in(int group, bool dear_request) {
  return (group == 1 ? kPartyLeadIn : 0.0) + (dear_request ? kDearLeadIn : 0.0);
}

void schedule_actions(std::vector<action_t>& actions, int group, bool dear_request) {
  cell_timeline_t timeline;
  double lead = lead_in(group, dear_request);
  // Far enough below zero that the first action is bound by its cells, whose marks start at 0, and
  // not by a predecessor.
  double previous_end = -1000.0;
  double previous_return = 0.0;
  for (action_t& action : actions) {
    const std::shared_ptr<unit_t> actor = action.actor.lock();
    // Skipping here leaves the lead and the previous action's times untouched for the next actor
    // that exists.
    if (!actor) continue;
    const action_times_t t = action_times(action, *actor);
    const double pl = t.pre + t.length;

    // Waits for the actor's cells (a counter-attack only until its attacker is nearly back).
    double s = previous_end - t.pre;
    for_cells(actor->cell_box, [&](grid_t cell) {
      const cell_times_t& c = timeline[cell];
      // Where the mark is the attacker's end, taking off its return leaves the end of its motion:
      // a mark of 3.0 with a return of 0.4 lets the counter-attack start at 2.7.
      const double b = action.requital ? std::max(c.hittable - previous_return + kRequitalGap, 0.0) : c.hittable;
      s = std::max({s, c.free, b});
    });
    if (lead > 0.0 && actor->is_party()) s += lead;
    // The lead is spent by the first existing actor, even one outside the party that was not
    // delayed by it.
    lead = 0.0;
    // Its first hit must not land before the area's cells are hittable.
    if (action.outcome) {
      // Time from the start to the first hit. With cells hittable at 3.0, an approach of 0.4 and a
      // first hit at 0.6, the action may start at 2.0.
      const double h = t.first_hit + t.pre;
      for (const grid_t& cell : action.target.cells) s = std::max(s, timeline[cell].hittable - h);
    }
    const double end = s + pl + t.post;
    action.start_time = s == 0.0 ? -kScheduleSmallest : s;

    for_cells(actor->cell_box, [&](grid_t cell) {
      cell_times_t& c = timeline[cell];
      c.free = std::max(c.free, end);
      c.hittable = std::max(c.hittable, end + kHittableAfter);
      c.hittable = std::max(c.hittable, s + pl);
    });
    if (!(action.skill.flags_b & kScheduleOwnSide)) {
      for (const grid_t& cell : action.target.cells) {
        double& b = timeline[cell].hittable;
        b = std::max(b, end);
      }
    } else if (const grid_manager_t* grid = actor->system ? actor->system->grid() : nullptr) {
      raise_hittable(timeline, grid->extent[actor->group == 1 ? side_party : side_enemy], end);
    }

    // Moves on with each extra phase, so entrances are timed after step-backs; s itself stays the
    // action's start.
    double later = s;
    const std::shared_ptr<action_t::responses_t>& outcome = action.outcome;
    if (outcome && (outcome->step_backs || outcome->splits_and_calls)) {
      bool any = false;
      if (outcome->step_backs)
        for (const auto& [unit, from, to] : *outcome->step_backs) {
          if (unit.expired()) continue;
          raise_hittable(timeline, from, later + pl + t.last_hit + kStepBack);
          raise_hittable(timeline, to, later + pl + t.last_hit + kStepBack);
          any = true;
        }
      if (any) {
        action.phase_times[1] = kStepBack;
        later += kStepBack;
      }
      any = false;
      if (outcome->splits_and_calls)
        for (const auto& entry : *outcome->splits_and_calls) {
          if (std::get<0>(entry).expired()) continue;
          raise_hittable(timeline, std::get<3>(entry), later + pl + t.last_hit + kSplitCall);
          raise_hittable(timeline, std::get<4>(entry), later + pl + t.last_hit + kSplitCall);
          any = true;
        }
      if (any) {
        action.phase_times[2] = kSplitCall;
        later += kSplitCall;
      }
    }
    // A knock-back slide counts only beside step-backs or entrances.
    if (outcome && outcome->moved && (action.phase_times[1] != 0.0 || action.phase_times[2] != 0.0)) {
      double slide = 0.0;
      for (const action_t::response_t& record : outcome->responses) {
        if (record.target.expired() || record.cell_after.x == kUnsetField) continue;
        // Slides run side by side, so the longest counts: two cells give 2 * 0.075 + 0.05 = 0.2,
        // and 0.45 once settled.
        slide = std::max(slide, cell_distance(record.cell_before, record.cell_after) * kSlidePerCell + kSlideBase);
      }
      if (slide != 0.0) {
        slide += kSlideSettle;
        action.phase_times[0] = slide;
        later += slide;
      }
    }
    // The next approach is taken off this value, so its motion begins 0.2 s before this one ends,
    // later still if extra phases were added. The clamp keeps a very short action from pulling the
    // next one before its own start.
    previous_end = later + std::max(pl - kOverlap, 0.0);
    previous_return = t.post;
  }
}

}  // namespace velmora::battle
