/*
 * Runs a unit's jobs one after another. The queue moves a pending job into the battle's lists,
 * which own and advance it, and keeps only a weak reference to it as the current one. A finishing
 * job reports to its unit before it goes, and a queue left without work while the clock runs
 * retires itself.
 */
#include "battle/unit/job.h"

#include "battle/unit/unit.h"
#include "core/log.h"
#include "framework/core.h"

namespace velmora::battle::job {

void job_t::advance(const advancer::advance_context_t& context) {
  if (finished_) return;
  advancable_ex_t::advance(context);
}

void job_t::finish() {
  if (finished_) return;
  // Set before the unit is told, so a finish called again from there returns at once.
  finished_ = true;
  if (std::shared_ptr<unit_t> unit = owner()) unit->job_finished(this);
  suicide();  // may destroy the job: nothing after this
}

void static_queue_t::start_next(core_t* system, unit_t* unit) {
  if (pending.empty()) return;
  // A job may finish inside its own start, so the loop goes on to the next one for as long as
  // can_start_next allows. The caller must have checked that for the first job.
  do {
    std::shared_ptr<job_t> job = pending.front();
    pending.pop_front();
    if (!job) continue;
    if (system) {
      system->owned.add(job);
      system->advancables.add(job);
    }
    if (unit)
      job->owner_ = unit->weak_from_this();
    else
      job->owner_.reset();
    // Set before the start, so that a job finishing at once can already be found as the current
    // one. The local pointer keeps the job alive until start returns.
    current = job;
    job->start();
  } while (can_start_next());
}

bool static_queue_t::remove(const job_t* job) {
  if (!job) return false;
  // Pending entries are dropped as well, but the result is true only when the job was the current
  // one.
  std::erase_if(pending, [job](const std::shared_ptr<job_t>& entry) { return entry.get() == job; });
  if (current.lock().get() != job) return false;
  current.reset();
  return true;
}

queue_t::queue_t(core_t* system, const std::shared_ptr<unit_t>& owner) : system(system), owner(owner) {}

queue_t::~queue_t() = default;

void queue_t::try_start_next() {
  if (!can_start_next()) return;
  const std::shared_ptr<unit_t> unit = owner.lock();
  start_next(system, unit.get());
}

void queue_t::advance(const advancer::advance_context_t& context) {
  if (retired_) return;
  // Comes before the clock test, so jobs are started even while the clock stands; only the idle
  // countdown waits for it.
  try_start_next();
  if (!(context.flags & advancer::advance_context_t::kClockRuns)) return;
  if (!pending.empty() || has_current()) {
    idle = kIdleLife;
    return;
  }
  idle -= context.elapsed;
  if (idle > 0.0) return;
  // Marks the queue before it goes, so further advances do nothing if something still holds it.
  retired_ = true;
  suicide();  // may destroy the queue: nothing after this
}

void queue_t::refuse() const {
  const std::shared_ptr<unit_t> unit = owner.lock();
  LogPrint("%s: error: %s \"%s\"", "battle job queue", "a job was pushed to a retired queue and is refused",
           unit ? unit->name.c_str() : "");
}

std::shared_ptr<queue_t> make_queue(const std::shared_ptr<unit_t>& unit) {
  if (!unit) return nullptr;
  auto queue = std::make_shared<queue_t>(unit->battle, unit);
  if (core_t* system = unit->battle) {
    system->owned.add(queue);
    system->advancables.add(queue);
  }
  return queue;
}

}  // namespace velmora::battle::job
