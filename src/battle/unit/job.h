// A unit's queued jobs: each job waits in its unit's queue, becomes current when the
// jobs before it are done, runs as an advancing object of the battle and tells its unit
// when it is done, which starts the next one.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "framework/advancer.h"
#include "framework/suicidable.h"
#include "platform/gpu/d3dx_math.h"

namespace velmora::battle {
class unit_t;
}

namespace velmora::battle::job {

class job_t : public advancer::advancable_ex_t,
              public suicidable_t,
              public std::enable_shared_from_this<job_t> {
 public:
  // Called when the queue makes the job its current one.
  virtual void on_current() {}

  std::shared_ptr<unit_t> owner() const { return owner_.lock(); }
  // Tells the owning unit that the job is done (its queue goes on), then retires the job.
  void finish();

 private:
  friend class queue_t;
  std::weak_ptr<unit_t> owner_;
};

class queue_t {
 public:
  // Starts the front pending job: registers it with the battle, sets its owner, makes it
  // current; it begins at its first update while the clock runs.
  void start_next(unit_t& unit);
  bool has_current() const { return !current.expired(); }
  bool busy() const { return has_current() || !pending.empty(); }

  std::deque<std::shared_ptr<job_t>> pending;
  std::weak_ptr<job_t> current;
};

// Finishes as soon as its unit is gone or neither of its move references holds a live path.
class move_wait_t : public job_t {
 public:
  void step(const advancer::advance_context_t& context) override;
};

// Calls its function with the unit when it begins, then finishes.
class callback_t : public job_t {
 public:
  explicit callback_t(std::function<void(unit_t&)> function) : function(std::move(function)) {}
  void begin(const advancer::advance_context_t& context) override;
  std::function<void(unit_t&)> function;
};

// Puts the unit in a motion ("*" is the standing motion) and finishes.
class anime_t : public job_t {
 public:
  anime_t(std::string motion, int mode, std::int64_t value) : motion(std::move(motion)), mode(mode), value(value) {}
  void begin(const advancer::advance_context_t& context) override;
  std::string motion;
  int mode;
  std::int64_t value;
};

// The fallen unit's change of outfit: a party unit takes its death look (or stands again).
class burial_outfit_t : public job_t {
 public:
  explicit burial_outfit_t(std::uint8_t flag) : flag(flag) {}
  void begin(const advancer::advance_context_t& context) override;
  std::uint8_t flag;
};

// A fallen enemy's retreat towards a point beside it (1 or 2: which way it turns); until the
// unit presentation exists it places the unit there and finishes.
class retreat_t : public job_t {
 public:
  retreat_t(int direction, const D3DXVECTOR3& target) : direction(direction), target(target) {}
  void begin(const advancer::advance_context_t& context) override;
  int direction;
  D3DXVECTOR3 target;
};

}  // namespace velmora::battle::job
