// The job kinds of a unit's timeline that need only the unit and its battle: callbacks, log
// lines, waits, voices, shakes, motions and the change of outfit. Each begins once its queue
// started it and the battle clock runs, and finishes in its begin unless it says otherwise; a
// kind whose unit is gone does nothing and still finishes. The departures of fallen units
// are in departure.h, the kinds that drive the battle's presentation parts in
// presentation/presentation_jobs.h, the move jobs in move/move_job.h.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "battle/unit/job.h"
#include "battle/unit/skin.h"
#include "core/value/basic_string.h"
#include "platform/gpu/d3dx_math.h"

namespace velmora::battle {
class phase_host_t;
}

namespace velmora::battle::job {

using unit_list_t = std::vector<std::weak_ptr<unit_t>>;

// Calls its function with the owner (empty once the unit is gone).
class callback_t : public job_t {
 public:
  using function_t = std::function<void(const std::shared_ptr<unit_t>&)>;
  explicit callback_t(function_t function) : function(std::move(function)) {}
  // A function of a living unit: not called once the unit is gone.
  template <class F>
    requires(std::is_invocable_v<F&, unit_t&> && !std::is_invocable_v<F&, const std::shared_ptr<unit_t>&>)
  explicit callback_t(F f)
      : function([f = std::move(f)](const std::shared_ptr<unit_t>& unit) mutable {
          if (unit) f(*unit);
        }) {}
  void begin(const advancer::advance_context_t& context) override;
  function_t function;
};

// Adds its text to the battle log. The text is looked up and formatted when the job is
// made, so the line shows the values of that moment; a missing battle text adds no line.
class log_t : public job_t {
 public:
  static constexpr std::size_t kMaxText = 4095;
  // Battle text number of group 0.
  log_t(const std::shared_ptr<unit_t>& unit, std::int32_t text_number);
  // A text composed by the caller, run through the formatter with no values ("%%" gives "%").
  log_t(const std::shared_ptr<unit_t>& unit, const char* prepared);
  // Battle text number used as the format of one or two values.
  log_t(const std::shared_ptr<unit_t>& unit, std::int32_t text_number, std::int32_t value);
  log_t(const std::shared_ptr<unit_t>& unit, std::int32_t text_number, std::int32_t value1, std::int32_t value2);
  void begin(const advancer::advance_context_t& context) override;

  phase_host_t* system;
  basic_string_t<char> text;
};

// Waits the given seconds of battle clock counted from its begin; it may begin while the
// clock stands.
class time_wait_t : public job_t {
 public:
  explicit time_wait_t(double seconds) : seconds(seconds) {}
  bool can_begin(const advancer::advance_context_t&) override { return true; }
  void step(const advancer::advance_context_t& context) override;
  double seconds;
};

// Waits until the unit's own clock reaches its value at the job's making plus the seconds,
// however late the job begins.
class static_time_wait_t : public job_t {
 public:
  static_time_wait_t(const std::shared_ptr<unit_t>& unit, double seconds);
  void step(const advancer::advance_context_t& context) override;
  double deadline;
};

// Finishes as soon as its unit is gone or neither of its move references holds a live path.
class move_wait_t : public job_t {
 public:
  void step(const advancer::advance_context_t& context) override;
};

// A voice of a situation: with a list, the unit speaks with the list's speech ids; without
// one, shuffled with no ids.
class voice_t : public job_t {
 public:
  explicit voice_t(std::int32_t code, std::shared_ptr<unit_list_t> units = nullptr)
      : code(code), units(std::move(units)) {}
  void begin(const advancer::advance_context_t& context) override;
  std::int32_t code;
  std::shared_ptr<unit_list_t> units;
};

// The answer of a group: the living candidates in a shuffled order, the first that speaks
// the situation with the number answers; the others stay silent.
class requital_t : public job_t {
 public:
  requital_t(std::int32_t code, std::shared_ptr<unit_list_t> candidates, std::int32_t number)
      : code(code), number(number), candidates(std::move(candidates)) {}
  void begin(const advancer::advance_context_t& context) override;
  std::int32_t code;
  std::int32_t number;
  std::shared_ptr<unit_list_t> candidates;
};

// A shake of the unit's body: four quarters of the duration displacing it by +d, -d, +0.3 d
// and -0.3 d.
class tremble_t : public job_t {
 public:
  tremble_t(double duration, const D3DXVECTOR3& displacement) : duration(duration), displacement(displacement) {}
  void begin(const advancer::advance_context_t& context) override;
  double duration;
  D3DXVECTOR3 displacement;
};

// Puts the unit in a motion ("*" is its idle motion) from a start time, looping or once: a
// resolved motion reference when given, else the motion of the name.
class anime_t : public job_t {
 public:
  explicit anime_t(std::string name, std::uint8_t loop = 0, double start = 0.0)
      : name(std::move(name)), loop(loop), start(start) {}
  anime_t(const skin::motion_ref_t& motion, std::uint8_t loop, double start)
      : motion(motion), loop(loop), start(start) {}
  void begin(const advancer::advance_context_t& context) override;
  std::optional<skin::motion_ref_t> motion;
  std::string name;
  std::uint8_t loop;
  double start;
};

// The fallen unit's change of outfit: a party unit takes its death look (or stands again).
class burial_outfit_t : public job_t {
 public:
  explicit burial_outfit_t(std::uint8_t dead) : dead(dead) {}
  void begin(const advancer::advance_context_t& context) override;
  std::uint8_t dead;
};

}  // namespace velmora::battle::job
