/*
 * Carries out the small jobs of a unit's timeline. The log kinds capture the battle and their text
 * while being made; everything else is looked up when the job begins or steps, through the weak
 * owner, so a unit that has gone is noticed then. The acting kinds do their one effect in begin
 * and call finish() last, because finish() may destroy the job. The waits call it from step
 * instead, on the pass where their condition is met.
 */
#include "battle/unit/job_kinds.h"

#include <initializer_list>
#include <string>

#include "battle/log_drawer.h"
#include "battle/phase/phase_host.h"
#include "battle/unit/unit.h"
#include "core/checked_format.h"
#include "gamedata/bt_text.h"

namespace velmora::battle::job {

namespace {

phase_host_t* system_of(const std::shared_ptr<unit_t>& unit) { return unit ? unit->system : nullptr; }

// A line keeps at most 4095 characters; data texts go through the checked formatter.
basic_string_t<char> formatted(const char* format, std::initializer_list<format_value_t> values = {}) {
  const std::string text = format_checked(format, values, log_t::kMaxText);
  return text.empty() ? basic_string_t<char>() : basic_string_t<char>(text.c_str());
}

}  // namespace

// An empty function is tested for because calling an empty std::function throws.
void callback_t::begin(const advancer::advance_context_t&) {
  if (function) function(owner());
  finish();
}

// The text is taken as stored, without the formatter, so a "%%" in it stays two characters here.
log_t::log_t(const std::shared_ptr<unit_t>& unit, std::int32_t text_number)
    : system(system_of(unit)), text(get_bt_text(text_number)) {}

log_t::log_t(const std::shared_ptr<unit_t>& unit, const char* prepared)
    : system(system_of(unit)), text(formatted(prepared ? prepared : "")) {}

log_t::log_t(const std::shared_ptr<unit_t>& unit, std::int32_t text_number, std::int32_t value)
    : system(system_of(unit)), text(formatted(get_bt_text(text_number).c_str(), {value})) {}

log_t::log_t(const std::shared_ptr<unit_t>& unit, std::int32_t text_number, std::int32_t value1,
             std::int32_t value2)
    : system(system_of(unit)), text(formatted(get_bt_text(text_number).c_str(), {value1, value2})) {}

// Works through the battle pointer captured at making, not through the owner, so the line is still
// added when the unit has gone since. The battle must outlive the job.
void log_t::begin(const advancer::advance_context_t&) {
  if (log_drawer_t* log = system ? system->log() : nullptr) log->push(text);
  finish();
}

// With 0.5 seconds and passes of 0.2 the rest goes 0.3, 0.1, -0.1 and the job ends on the third
// pass; the overshoot is not handed to the next job.
void time_wait_t::step(const advancer::advance_context_t& context) {
  if (!(context.flags & advancer::advance_context_t::kClockRuns)) return;
  seconds -= context.elapsed;
  if (seconds <= 0.0) finish();
}

// At age 10 with 2 seconds the deadline is 12; a job that begins at age 13 ends on its first step.
static_time_wait_t::static_time_wait_t(const std::shared_ptr<unit_t>& unit, double seconds)
    : deadline((unit ? unit->age : 0.0) + seconds) {}

void static_time_wait_t::step(const advancer::advance_context_t&) {
  const std::shared_ptr<unit_t> unit = owner();
  if (unit && deadline > unit->age) return;
  finish();
}

void move_wait_t::step(const advancer::advance_context_t&) {
  const std::shared_ptr<unit_t> unit = owner();
  if (!unit || (unit->move_a.expired() && unit->move_b.expired())) finish();
}

void voice_t::begin(const advancer::advance_context_t&) {
  if (const std::shared_ptr<unit_t> unit = owner()) {
    // An empty list still counts as a list; only a null pointer selects the shuffled form.
    if (units)
      unit->speak(code, speech_ids(code, *units));
    else
      unit->speak_shuffled(code, {});
  }
  finish();
}

void requital_t::begin(const advancer::advance_context_t&) {
  if (candidates) {
    // Living means that the unit object still exists; candidates destroyed since the job was made
    // drop out here.
    std::vector<std::shared_ptr<unit_t>> living;
    for (const auto& weak : *candidates)
      if (std::shared_ptr<unit_t> unit = weak.lock()) living.push_back(std::move(unit));
    if (!living.empty()) speak_by_random_unit(std::move(living), code, {number});
  }
  finish();
}

void tremble_t::begin(const advancer::advance_context_t&) {
  if (const std::shared_ptr<unit_t> unit = owner()) unit->push_position_modifier(duration, displacement);
  finish();
}

void anime_t::begin(const advancer::advance_context_t&) {
  if (const std::shared_ptr<unit_t> unit = owner()) {
    if (motion)
      unit->play_motion_ex(*motion, start, loop != 0);
    else if (!name.empty())
      unit->play_motion(name, start, loop != 0);
  }
  finish();
}

void burial_outfit_t::begin(const advancer::advance_context_t&) {
  if (const std::shared_ptr<unit_t> unit = owner()) unit->set_dead(dead != 0);
  finish();
}

}  // namespace velmora::battle::job
