// Battle jobs and their queues. Everything the battle shows after an action has been decided
// is a job: it waits in a queue, is started once (the battle's owner list takes it over and it
// joins the advancing registry), begins on a pass while the battle clock runs, may step every
// pass, and ends by finishing itself. A unit's own queue starts its next job inside the finish
// of the one before; free queues of a unit run beside it and retire after a second of clocked
// idleness.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "framework/advancer.h"
#include "framework/suicidable.h"
#include "platform/gpu/d3dx_math.h"

namespace velmora {
class core_t;
}

namespace velmora::battle {
class unit_t;
}

namespace velmora::battle::job {

class job_t : public advancer::advancable_ex_t,
              public suicidable_t,
              public std::enable_shared_from_this<job_t> {
 public:
  // Called once, when a queue starts the job (before it begins).
  virtual void start() {}
  // A finished job that someone still holds is not begun or stepped again.
  void advance(const advancer::advance_context_t& context) override;

  // The owning unit; empty when it is gone or the job concerns no unit.
  std::shared_ptr<unit_t> owner() const { return owner_.lock(); }
  // Tells a living owner that the job is done (its queue goes on), then leaves the owner
  // list, which may destroy the job inside this call. A second call does nothing.
  void finish();
  bool finished() const { return finished_; }

 private:
  friend class static_queue_t;
  std::weak_ptr<unit_t> owner_;
  bool finished_ = false;
};

// A queue of jobs run one after another: the current job and the jobs not started yet.
class static_queue_t {
 public:
  // No job runs and a job waits.
  bool can_start_next() const { return current.expired() && !pending.empty(); }
  // Starts the front pending job in `system` for `unit` (null: the job runs without an
  // owner), and goes on while the job just started has already ended and jobs wait.
  void start_next(core_t* system, unit_t* unit);
  // Takes every pending entry of the job out; true when it was the current job (which is
  // then cleared).
  bool remove(const job_t* job);

  bool has_current() const { return !current.expired(); }
  bool busy() const { return has_current() || !pending.empty(); }

  std::weak_ptr<job_t> current;
  std::deque<std::shared_ptr<job_t>> pending;
};

// Makes a job of kind K: a kind whose first construction value is its unit gets the unit.
template <class K, class... Args>
std::shared_ptr<K> make_job(const std::shared_ptr<unit_t>& unit, Args&&... args) {
  if constexpr (std::is_constructible_v<K, const std::shared_ptr<unit_t>&, Args&&...>)
    return std::make_shared<K>(unit, std::forward<Args>(args)...);
  else
    return std::make_shared<K>(std::forward<Args>(args)...);
}

// A free queue of a unit: owned by the battle's owner list and advanced by the battle; it
// starts its jobs as they come and retires after one second of clocked idleness.
class queue_t : public static_queue_t,
                public suicidable_t,
                public advancer::advancable_t,
                public std::enable_shared_from_this<queue_t> {
 public:
  static constexpr double kIdleLife = 1.0;

  queue_t(core_t* system, const std::shared_ptr<unit_t>& owner);
  ~queue_t() override;

  // Appends a job of kind K and starts it when nothing runs. A retired queue would never
  // start it: the job is refused with a log line and the result is empty.
  template <class K, class... Args>
  std::shared_ptr<K> push(Args&&... args) {
    if (retired_) {
      refuse();
      return nullptr;
    }
    std::shared_ptr<K> job = make_job<K>(owner.lock(), std::forward<Args>(args)...);
    if (job) pending.push_back(job);
    try_start_next();
    return job;
  }
  void try_start_next();
  // Starts waiting jobs; while the clock runs, counts idleness down and retires at 0.
  void advance(const advancer::advance_context_t& context) override;
  bool retired() const { return retired_; }

  core_t* system;
  std::weak_ptr<unit_t> owner;
  double idle = kIdleLife;

 private:
  void refuse() const;
  bool retired_ = false;
};

// A free queue for the unit, registered with its battle; empty for an empty unit.
std::shared_ptr<queue_t> make_queue(const std::shared_ptr<unit_t>& unit);

}  // namespace velmora::battle::job
