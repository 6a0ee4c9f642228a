// The escape: the verdict of "btl_escape", the shared timeline of the run, its success and
// failure; and the off-guard message.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "battle/log_drawer.h"
#include "battle/move/move_job.h"
#include "battle/phase/later_phases.h"
#include "battle/phase/turn_phases.h"
#include "battle/phase/unit_scans.h"
#include "battle/result/battle_hook.h"
#include "battle/result/result_page.h"
#include "battle/unit/shuffle.h"
#include "core/log_stream.h"
#include "core/random.h"
#include "framework/core.h"
#include "gamedata/bt_tables.h"
#include "gamedata/bt_text.h"

namespace velmora::battle {

namespace {

constexpr int kEscapeText = 50, kEscapedText = 51, kTurnedBackText = 52, kOffGuardText = 36;
constexpr int kRunSituation = 5, kBackSituation = 6, kCaughtSituation = 35;
constexpr std::uint32_t kSilenced = 0x800 | 0x8000;

// Has a voice, stands and is not kept from speaking.
bool can_voice(const unit_t& unit) {
  // The empty test must come first, since the next one reads character 0. A prefix starting with
  // '*' counts as no voice, and either bit of kSilenced is enough to mute the unit.
  return !unit.voice_prefix.empty() && unit.voice_prefix[0] != '*' && unit.alive() && !(unit.conditions.mask & kSilenced);
}

// Fallen members are included, so callers that need living ones must filter. Without a unit
// manager the list is empty.
unit_list_t party_units(phase_host_t& system) {
  unit_list_t list;
  if (unit_manager_t* units = system.units())
    units->walk([&](const std::shared_ptr<unit_t>& u) {
      if (u->is_party()) list.push_back(u);
      return true;
    });
  return list;
}

bool party_busy(phase_host_t& system) {
  // No unit manager counts as not busy, so the run's timeline does not stall waiting for it.
  unit_manager_t* units = system.units();
  return units && first_busy_party_unit(*units);
}

bool unit_busy(const unit_t& unit) {
  return unit.jobs.busy() || !unit.move_a.expired() || !unit.move_b.expired();
}

// At the position: a straight move of 0 s for a busy unit, else placed at once.
void put_at(unit_t& unit, const D3DXVECTOR3& position) {
  if (unit_busy(unit)) {
    unit.push_job<job::straight_move_t>(0.0, position);
  } else {
    unit.position = position;
    unit.update_model_position();
  }
}

void log_text(phase_host_t& system, int text) {
  if (log_drawer_t* log = system.log()) log->push(get_bt_text(text).c_str());
}

}  // namespace

// The sign of the result carries the verdict: race id 7 comes back as 7 for an escape and -7 for a
// failure, so the id must not be 0. The party is counted before the enemies, so with nobody left
// on either side the escape fails. The hook is asked only when both sides have units.
std::int32_t escape_verdict(phase_host_t& system, std::int32_t race_id, lua_State* script) {
  unit_manager_t* units = system.units();
  if (!units) return race_id;
  const escape_sums_t sums = escape_sums(*units);
  if (sums.party_count == 0) return -race_id;
  if (sums.enemy_count == 0) return race_id;
  hook_figures_t figures;
  figures.group = system.group_number();
  figures.party_level = mean_level(sums.party_levels, sums.party_count);
  figures.enemy_level = mean_level(sums.enemy_levels, sums.enemy_count);
  figures.party_count = sums.party_count;
  figures.enemy_count = sums.enemy_count;
  const hook_answer_t answer = call_battle_hook("btl_escape", figures, script);
  if (!answer.answered) {
    get_logstream() << "battle\\btMain(" << __LINE__ << "): warning: the escape succeeds without an answer of btl_escape\r"
                    << std::endl;
    return race_id;
  }
  return answer.is_true ? race_id : -race_id;
}

// NaN in wait means that prepare has not run yet; step relies on it to tell that apart from a wait
// that has reached 0.
escape_common_phase_t::escape_common_phase_t(phase_host_t& system, int side, int id, const char* name, int race_id)
    : root_phase_t(system, side, id, name), race_id(race_id), wait(std::nan("")) {
  if (unit_manager_t* units = system.units()) runner = first_unit_with_race(*units, race_id);
}

double escape_common_phase_t::prepare() {
  std::shared_ptr<unit_t> speaker = runner.lock();
  // The runner gets the first try at the line. If it is gone, mute or speak refuses, a random
  // party unit takes over and becomes the runner, which the failed run later reads as its lead. If
  // nobody speaks, runner is empty and there is no wait.
  if (!(speaker && can_voice(*speaker) && speaker->speak(kRunSituation))) {
    speaker = speak_by_random_unit(party_units(system), kRunSituation);
    runner = speaker;
  }
  if (!speaker) return 0;
  const unit_row_t* row = find_btUnit(speaker->race_id);
  return row ? static_cast<double>(row->escape_wait) : 0;
}

void escape_common_phase_t::start() {
  const double duration = 0.999 / rate;
  if (unit_manager_t* units = system.units())
    units->walk([&](const std::shared_ptr<unit_t>& u) {
      // Positions are recorded before any move job is pushed, because finish puts units back from
      // these records. Fallen enemies are left out.
      if (u->is_party()) (u->alive() ? party_standing : party_fallen).push_back({u, u->position});
      else if (u->alive()) enemies_standing.push_back({u, u->position});
      return true;
    });
  system.escape_camera(success(), offset.x, duration);
  random_shuffle(party_standing);
  // The shuffled members get ever shorter runs, spread over 30% of the duration. At rate 1 with
  // three members dt is 0.0999, giving about 0.998, 0.898 and 0.798 s, all shorter than the 1 s
  // that progress needs to reach 1.
  double t = duration * 0.999;
  const double dt = party_standing.empty() ? 0 : duration * 0.3 / static_cast<double>(party_standing.size());
  for (const placed_t& placed : party_standing) {
    std::shared_ptr<unit_t> unit = placed.unit.lock();
    if (!unit) continue;
    const D3DXVECTOR3 target{placed.position.x + offset.x, placed.position.y + offset.y, placed.position.z + offset.z};
    // Both jobs get the same time so that the hop lands as the run ends.
    unit->push_job<job::horizontal_move_t>(t, target);
    const float height = 6.0f + 3.0f * g_Random.NextFloat();
    unit->push_job<job::parabola_move_t>(t, height);
    run_times.push_back(t);
    t -= dt;
  }
}

void escape_common_phase_t::update() {
  // The fade token is held from progress 0.2 to 0.6, which puts the midpoint at 0.5 inside the
  // fade. A long frame that passes both limits takes and drops it in one call.
  if (progress > 0.2 && fade_pending) {
    fade_pending = false;
    fade = system.fade(1.0f, 3.0);
  }
  if (progress > 0.6) fade.reset();
}

bool escape_common_phase_t::finish() {
  // The scenery takes over the distance run while the party returns to its recorded places, so the
  // field coordinates of the party do not drift from one escape to the next.
  system.shift_scenery(offset.x);
  system.escape_camera_back(success());
  for (const auto* list : {&party_standing, &party_fallen})
    for (const placed_t& placed : *list)
      if (std::shared_ptr<unit_t> unit = placed.unit.lock()) put_at(*unit, placed.position);
  return true;
}

void escape_common_phase_t::step(const advancer::advance_context_t& context) {
  if (!clock_runs(context)) return;
  if (prepare_pending) {
    // The opening line is held back until the party is idle. The frame that sets the wait does not
    // subtract its own elapsed time; later frames do.
    if (std::isnan(wait)) {
      if (party_busy(system)) return;
      wait = prepare();
      if (std::isnan(wait)) wait = 0;
    } else {
      wait -= context.elapsed;
    }
    if (wait > 0) return;
    prepare_pending = false;
    start();
    // Progress leaves 0 even when the run starts in a frame of no length.
    if (context.elapsed <= 0) progress = DBL_MIN;
  }
  progress = std::min(1.0, rate * context.elapsed + progress);
  if (midpoint_pending && progress >= 0.5) {
    midpoint_pending = false;
    midpoint();
  }
  update();
  // A failed run waits its return time after the finish (its own step) before the turn goes on.
  if (progress >= 1 && !party_busy(system) && finish() && success()) next();
}

void escape_success_phase_t::begin(const advancer::advance_context_t&) {
  log_text(system, kEscapeText);
  core_t& core = system.core();
  // A result of 0 counts as decided in judge_outcome, which returns any value from -1 up
  // unchanged, whereas -3 would make it scan the units.
  if (core.result == -3) {
    core.state_word |= 4;  // ended
    core.result = 0;
  }
}

void escape_success_phase_t::midpoint() { stop_presentation(system, false); }

bool escape_success_phase_t::finish() {
  escape_common_phase_t::finish();
  for (const placed_t& placed : party_fallen) {
    std::shared_ptr<unit_t> unit = placed.unit.lock();
    if (!unit) continue;
    // This follows the base finish, which has just put the fallen back at their old places; left
    // behind by the run, they are made transparent. The flags gain 0x0C and lose 0x13, so 0x13
    // becomes 0x0C.
    system.keep_opacity(unit->push_alpha(0.0f));
    unit->display_flags = static_cast<std::uint8_t>((unit->display_flags | 0x0C) & ~0x13);
  }
  // With the party back at its start, moving the enemies by the opposite offset keeps the distance
  // gained: an enemy at x 10 goes to -32.
  for (const placed_t& placed : enemies_standing)
    if (std::shared_ptr<unit_t> unit = placed.unit.lock())
      put_at(*unit, {placed.position.x - offset.x, placed.position.y - offset.y, placed.position.z - offset.z});
  log_text(system, kEscapedText);
  return true;
}

void escape_fail_phase_t::begin(const advancer::advance_context_t&) { log_text(system, kEscapeText); }

void escape_fail_phase_t::midpoint() {
  // The fallen are carried to the far end of the run at the midpoint, and finish returns them with
  // the rest.
  for (const placed_t& placed : party_fallen)
    if (std::shared_ptr<unit_t> unit = placed.unit.lock())
      put_at(*unit, {placed.position.x + offset.x, placed.position.y + offset.y, placed.position.z + offset.z});
}

bool escape_fail_phase_t::finish() {
  escape_common_phase_t::finish();
  for (const placed_t& placed : enemies_standing)
    if (std::shared_ptr<unit_t> unit = placed.unit.lock()) put_at(*unit, placed.position);
  // The lead spoke at the start, so the others are tried first and the lead only when none of them
  // speaks.
  std::shared_ptr<unit_t> lead = runner.lock();
  unit_list_t others;
  for (const auto& unit : party_units(system))
    if (unit != lead) others.push_back(unit);
  if (!speak_by_random_unit(std::move(others), kBackSituation) && lead && can_voice(*lead)) lead->speak(kBackSituation);
  // A timer of 0 or more diverts step from the shared timeline, which keeps finish from running
  // again in the next frame.
  timer = 0.1;
  log_text(system, kTurnedBackText);
  return true;
}

void escape_fail_phase_t::step(const advancer::advance_context_t& context) {
  if (timer < 0) {
    escape_common_phase_t::step(context);
    return;
  }
  if (!clock_runs(context)) return;
  timer -= context.elapsed;
  if (timer <= 0) next();
}

void off_guard_phase_t::begin(const advancer::advance_context_t&) {
  // Without the hook's decision no message is made, so step ends the phase in its first running
  // frame.
  if (!hook_decided) return;
  unit_list_t party = party_units(system);
  random_shuffle(party);
  for (const auto& unit : party)
    if (can_voice(*unit) && unit->speak(kCaughtSituation)) break;
  message = system.make_result_page();
  if (message) {
    std::weak_ptr<root_phase_t> weak = weak_from_this();
    // The weak reference guards against the phase being gone when the player closes the page.
    // Moving message out leaves it null, which is what step waits for.
    message->show({get_bt_text(kOffGuardText).c_str()}, [this, weak] {
      if (!weak.lock()) return;
      system.play_sound("se001");
      if (message) message->hide();
      released = std::move(message);  // destroyed in the next frame, not inside its own callback
    });
    cursor = system.core().push_cursor(1);
  }
  log_text(system, kOffGuardText);
}

void off_guard_phase_t::step(const advancer::advance_context_t& context) {
  // The closed page is dropped before the clock test, so it goes even while the clock stands
  // still.
  released.reset();
  if (!clock_runs(context)) return;
  if (!message) next();
}

}  // namespace velmora::battle
