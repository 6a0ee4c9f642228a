#include "battle/unit/job.h"

#include "battle/unit/unit.h"
#include "framework/core.h"

namespace velmora::battle::job {

void job_t::finish() {
  if (std::shared_ptr<unit_t> unit = owner()) unit->job_finished(this);
  suicide();  // may destroy the job: nothing after this
}

void queue_t::start_next(unit_t& unit) {
  if (pending.empty()) return;
  std::shared_ptr<job_t> job = pending.front();
  pending.pop_front();
  if (core_t* battle = unit.battle) {
    battle->advancables.add(job);
    battle->owned.add(job);
  }
  job->owner_ = unit.weak_from_this();
  current = job;
  job->on_current();
}

void move_wait_t::step(const advancer::advance_context_t&) {
  std::shared_ptr<unit_t> unit = owner();
  if (!unit || (unit->move_a.expired() && unit->move_b.expired())) finish();
}

void callback_t::begin(const advancer::advance_context_t&) {
  if (std::shared_ptr<unit_t> unit = owner(); unit && function) function(*unit);
  finish();
}

void anime_t::begin(const advancer::advance_context_t&) {
  if (std::shared_ptr<unit_t> unit = owner()) unit->play_motion(motion, 0.0, mode != 0);
  finish();
}

void burial_outfit_t::begin(const advancer::advance_context_t&) {
  if (std::shared_ptr<unit_t> unit = owner()) unit->set_dead(flag != 0);
  finish();
}

void retreat_t::begin(const advancer::advance_context_t&) {
  if (std::shared_ptr<unit_t> unit = owner()) {
    unit->position = target;
    unit->update_model_position();
  }
  finish();
}

}  // namespace velmora::battle::job
