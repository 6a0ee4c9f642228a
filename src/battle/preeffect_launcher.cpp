// Launchers: a compiled request placed once on its target record for the actor, then fired
// at a list of targets, one effect for all or one per target (spread over time by each
// target's distance from the centre), plain or attached to the target unit.
#include <algorithm>
#include <cmath>
#include <limits>

#include "battle/phase/phase_host.h"
#include "battle/preeffect.h"
#include "battle/preeffect_steps.h"
#include "battle/presentation/status_drawer.h"
#include "battle/unit/unit.h"
#include "core/log.h"
#include "framework/core.h"
#include "framework/effect/effect_environment.h"

namespace velmora::battle {

namespace steps = preeffect_steps;

namespace {

constexpr float kDegreesPerRadian = 57.29578f;

float horizontal_distance(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
  const float dx = a.x - b.x, dz = a.z - b.z;
  return std::sqrt(dx * dx + dz * dz);
}

// Value A or B from a random number in [a1, a2): the data must give a2 != a1 (the table
// drops steps that do not).
float random_in_range(const preeffect_step_t& s, std::uint32_t random) {
  // The subtraction and the sum wrap in unsigned arithmetic, which lets the range cross zero: for
  // a1 = -5 and a2 = 5 the span is 10, and random 23 gives 23 % 10 = 3, then 3 - 5 = -2.
  const std::uint32_t low = static_cast<std::uint32_t>(s.i(1));
  const std::uint32_t span = static_cast<std::uint32_t>(s.i(2)) - low;
  // An empty range yields a1, since the remainder by zero below would be undefined.
  if (span == 0) return static_cast<float>(s.i(1));
  return static_cast<float>(static_cast<std::int32_t>(random % span + low));
}

// Takes the a1-th root of the dear value as a fraction of 100: 25 with a1 = 2 gives 0.25 ^ 0.5 =
// 0.5. Negative values count as 0.
float dear_power(const preeffect_step_t& s, std::int32_t dear) {
  return static_cast<float>(std::pow(std::max(dear, 0) / 100.0, 1.0 / s.f(1)));
}

// The steps applied once when a launcher is made, with the launch's target record.
void apply_launcher_step(preeffect_launcher_t& l, const preeffect_step_t& s, launch_target_t& target,
                         const unit_t* actor, float degrees, std::uint32_t random, std::int32_t dear) {
  EffectRequest& r = l.request;
  switch (s.opcode) {
    case 12: r.scale = actor ? s.f(1) * steps::width(*actor) : s.f(2); break;
    case 14: r.scale = actor ? s.f(1) * steps::body_height(*actor) : s.f(2); break;
    case 16:
      if (actor) {
        // Each size step above 1 takes a3 off the factor: size 3 with a1 = 1 and a3 = 0.1 gives (1
        // - 0.2) * 3 = 2.4 rather than 3.
        const float e = steps::extent(*actor);
        r.scale = (1 - (e - 1) * s.f(3)) * (e * s.f(1));
      } else {
        r.scale = s.f(2);
      }
      break;
    case 23: steps::place_at(steps::selected(r, s), s, target.centre, nullptr); break;
    case 24: steps::place_at(steps::selected(r, s), s, target.positions_centre(), nullptr); break;
    case 102: r.direction = steps::facing_angle(s, degrees); break;
    case 120: r.param1 = dear_power(s, dear); break;
    case 121: r.param2 = dear_power(s, dear); break;
    case 124: r.param1 = steps::facing_angle(s, degrees); break;
    case 125: r.param2 = steps::facing_angle(s, degrees); break;
    case 126: r.param1 = random_in_range(s, random); break;
    case 127: r.param2 = random_in_range(s, random); break;
    default: break;
  }
}

// Of the units, the one with the largest measure (the first of equals).
const unit_t* largest(const std::vector<std::shared_ptr<unit_t>>& units, float (*measure)(const unit_t&)) {
  const unit_t* best = nullptr;
  for (const auto& u : units)
    if (!best || measure(*u) > measure(*best)) best = u.get();
  return best;
}

struct entry_t {
  std::weak_ptr<unit_t> weak;
  D3DXVECTOR3 position;
  std::shared_ptr<unit_t> unit;
};

}  // namespace

void launch_now(const preeffect_t& request, const std::shared_ptr<unit_t>& unit) {
  if (request.grant_id == 0) {
    effect::launch_effect(request.request);
    return;
  }
  std::shared_ptr<CEffect> made = effect::launch_shared_effect(request.request);
  if (!made || !unit) return;  // with nobody to carry it the effect goes at once
  // The effect it replaces is told to end.
  effect::end_held_effect(unit->grant_effect(request.grant_id, std::move(made),
                                             request.request.position - unit->position, request.grant_mode));
}

std::shared_ptr<preeffect_launcher_t> preeffect_table_t::make_launcher(phase_host_t& system, const preeffect_t& model,
                                                                       const launch_target_t& target,
                                                                       const std::shared_ptr<unit_t>& actor,
                                                                       float angle, std::uint32_t random) {
  auto launcher = std::make_shared<preeffect_launcher_t>();
  static_cast<preeffect_t&>(*launcher) = model;
  // Has to come before any placing: until now the number is a key, and compiling replaces it with
  // the effect number.
  compile(*launcher);
  if (launcher->request.number == 0) return launcher;
  // Kept apart from the position, which the steps may move: fire measures the delays of spread
  // launches from this point.
  launcher->reference = target.centre;
  launcher->request.position = target.centre;
  launcher->request.target = target.centre;
  // The centre of the positions is worked out on first use and kept with the record.
  launch_target_t local;
  // Only a leading opcode 25 keeps a copy of the record, because fire walks its units and
  // positions after the caller's target may have gone.
  if (!launcher->params.empty() && launcher->params.front().opcode == 25)
    launcher->record = std::make_unique<launch_target_t>(target);
  else
    local = target;
  launch_target_t& record = launcher->record ? *launcher->record : local;
  const float degrees = angle * kDegreesPerRadian;
  // Steps run in the order of the data, so a later one overwrites what an earlier one set. They
  // share one random number: opcodes 126 and 127 with equal ranges give equal values.
  for (const preeffect_step_t& s : launcher->params)
    apply_launcher_step(*launcher, s, record, actor.get(), degrees, random, system.dear_value);
  return launcher;
}

std::shared_ptr<preeffect_launcher_t> preeffect_table_t::make_default_launcher(phase_host_t& system, std::int32_t key,
                                                                               const launch_target_t& target,
                                                                               const std::shared_ptr<unit_t>& actor,
                                                                               float angle, std::uint32_t random) {
  preeffect_t model;
  model.request.number = key;
  model.request.target = D3DXVECTOR3(0, 0, 0);
  return make_launcher(system, model, target, actor, angle, random);
}

void preeffect_launcher_t::fire(phase_host_t& system, const std::shared_ptr<unit_t>& actor,
                                const std::vector<std::weak_ptr<unit_t>>& targets) {
  if (request.number == 0) return;
  LogPrint("battle effect: %d from unit %d at %zu target(s)", request.number, actor ? actor->info.kind : 0,
           targets.size());
  for (const auto& weak : targets)
    if (const std::shared_ptr<unit_t> unit = weak.lock()) log_effect_view(request.number, *unit);
  if (params.empty()) {
    effect::launch_effect(request);
    return;
  }
  // The steps below write into the launcher's own request. Random offsets are added to the
  // position, so without the restore they would pile up from target to target and from shot to
  // shot.
  const D3DXVECTOR3 a = request.position, b = request.target;
  const float scale = request.scale;
  auto restore = [&] {
    request.position = a;
    request.target = b;
    request.scale = scale;
  };
  std::vector<std::shared_ptr<unit_t>> live;
  for (const auto& weak : targets)
    if (std::shared_ptr<unit_t> u = weak.lock()) live.push_back(std::move(u));

  const preeffect_step_t& first = params.front();
  if (first.opcode == 25 && record) {
    std::vector<entry_t> entries;
    for (std::size_t i = 0; i < record->units.size(); ++i) {
      entry_t e{record->units[i], i < record->positions.size() ? record->positions[i] : record->centre, nullptr};
      const std::shared_ptr<unit_t> u = e.weak.lock();
      if (u && u->alive() && std::find(live.begin(), live.end(), u) != live.end()) e.unit = u;
      // With a6 = 1 a target that is dead or not aimed at gets no effect; otherwise one is still
      // placed at its recorded position, without a unit.
      if (first.i(6) == 1 && !e.unit) continue;
      entries.push_back(std::move(e));
    }
    const float spread = first.f(5);
    float farthest = 0;
    const bool spreading = spread > 0 && entries.size() >= 2;
    if (spreading)
      for (const entry_t& e : entries) farthest = std::max(farthest, horizontal_distance(reference, e.position));
    for (const entry_t& e : entries) {
      for (const preeffect_step_t& s : params) {
        // Opcode 25 is placed at this entry's own point; opcodes 20 and 21 do nothing here, as
        // between is false.
        if (s.opcode == 25) steps::place_at(steps::selected(request, s), s, e.position, e.unit.get());
        else steps::apply_target_step(request, s, actor.get(), e.unit.get(), grid, false);
      }
      // The farthest entry waits the full a5 and the others their share: with a5 = 0.6 and
      // distances 2 and 4 the delays are 0.3 and 0.6. When all stand on the reference point, the
      // test on farthest keeps out a division by zero.
      const double delay =
          spreading && farthest > 0 ? horizontal_distance(reference, e.position) / farthest * spread : 0.0;
      if (delay > 0) {
        // The launch copies the placed request, so the restore at the end of this pass does not
        // disturb it.
        auto later = std::make_shared<launch_t>(*this, delay, e.weak);
        system.core().advancables.add(later);
        system.core().owned.add(later);
      } else {
        launch_now(*this, e.unit);
      }
      restore();
    }
    return;
  }

  // One effect stands for all targets here, so the target scales are measured on the largest live
  // one; the remaining steps use the actor.
  for (const preeffect_step_t& s : params) {
    switch (s.opcode) {
      case 11: steps::apply_launch_step(request, s, largest(live, steps::width), grid); break;
      case 13: steps::apply_launch_step(request, s, largest(live, steps::body_height), grid); break;
      case 15: steps::apply_launch_step(request, s, largest(live, steps::extent), grid); break;
      default: steps::apply_target_step(request, s, actor.get(), nullptr, grid, false); break;
    }
  }
  // A grant needs one clear carrier: with no live target or several, the effect is launched
  // plainly and attached to none of them.
  if (grant_id != 0 && live.size() == 1) launch_now(*this, live.front());
  else effect::launch_effect(request);
  restore();
}

preeffect_launcher_t::launch_t::launch_t(const preeffect_t& source, double delay, std::weak_ptr<unit_t> target)
    : request(source.request),
      delay(delay),
      grant_id(source.grant_id),
      grant_mode(source.grant_mode),
      target(std::move(target)) {}

void preeffect_launcher_t::launch_t::advance(const advancer::advance_context_t& context) {
  if (!(context.flags & advancer::advance_context_t::kClockRuns)) return;
  delay -= context.elapsed;
  if (delay > 0) return;
  // Keeps a further advance, should one come before the removal, from launching a second time.
  delay = std::numeric_limits<double>::max();
  preeffect_t held;
  held.request = request;
  held.grant_id = grant_id;
  held.grant_mode = grant_mode;
  // The unit may have gone during the delay: lock then gives null, and launch_now drops a granted
  // effect but still launches a plain one.
  launch_now(held, target.lock());
  suicide();
}

}  // namespace velmora::battle
