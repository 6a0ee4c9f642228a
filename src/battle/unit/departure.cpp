/*
 * Takes the body from a fallen unit and plays its exit without the unit. The retreat job moves the
 * skin into a death object, gives that to the battle and then retires the unit. The death object
 * moves on only in ticks whose clock flag is set, dims the body through one shared opacity value,
 * and ends by its own suicide, which lets go of the body.
 */
#include "battle/unit/departure.h"

#include <cfloat>
#include <cmath>

#include "battle/grid/grid_manager.h"
#include "battle/move/paths.h"
#include "battle/unit/skin.h"
#include "battle/unit/unit.h"
#include "core/log.h"
#include "core/random.h"
#include "framework/core.h"
#include "graphics/articulated/articulated.h"

namespace velmora::battle::job {

namespace {

bool clock_runs(const advancer::advance_context_t& context) {
  return (context.flags & advancer::advance_context_t::kClockRuns) != 0;
}

D3DXVECTOR3 model_position(const skin::skin_t& skin) {
  if (!skin.model) return D3DXVECTOR3(0, 0, 0);
  const auto& t = skin.model->transform;
  return D3DXVECTOR3(t.worldX, t.worldY, t.worldZ);
}

}  // namespace

void retreat_t::begin(const advancer::advance_context_t&) {
  // This shared pointer keeps the unit alive through the whole method, including the suicide at
  // its end.
  const std::shared_ptr<unit_t> unit = owner();
  if (!unit) return;
  static const char* const kNames[] = {"vanishes", "fades out", "spins away"};
  // Program runs and their tests follow the departures in the log.
  LogPrint("battle departure: unit %d %s", unit->info.kind, kNames[kind == kVanish ? 0 : kind == kSpinAway ? 2 : 1]);
  // The skin must leave the unit before the unit goes, or it couldn't outlast it. A unit without a
  // skin is still retired. Kinds other than vanish and spin away are treated as a fade out.
  if (std::shared_ptr<skin::skin_t> body = unit->release_skin()) {
    std::shared_ptr<death_t> death;
    if (kind == kVanish)
      body->set_position(D3DXVECTOR3(FLT_MAX, FLT_MAX, FLT_MAX));
    else if (kind == kSpinAway)
      death = std::make_shared<spinning_death_t>(std::move(body), unit->half_height(), reference);
    else
      death = std::make_shared<fadeout_death_t>(std::move(body));
    // The advance list gets a weak reference and the owned list the strong one, so the battle's
    // ownership decides how long the death object lives. Without a battle it is dropped here,
    // along with its hold on the body.
    if (death && unit->battle) {
      unit->battle->advancables.add(std::weak_ptr<advancer::advancable_t>(death));
      unit->battle->owned.add(death);
    }
  }
  unit->suicide();  // the unit goes; this job stays with the battle, unfinished
}

// The raw pointer is read from the member because the parameter has been moved from; this relies
// on skin being declared before raw_skin.
death_t::death_t(std::shared_ptr<skin::skin_t> body) : skin(std::move(body)), raw_skin(skin.get()) {}

void death_t::set_opacity(float value) {
  if (!opacity) {
    // The factor is pushed onto the skin once and later calls write through the kept pointer.
    // Without a skin a private value stands in, so callers need no check.
    opacity = raw_skin ? raw_skin->push_alpha(value) : std::make_shared<float>(value);
    return;
  }
  *opacity = value;
}

void fadeout_death_t::advance(const advancer::advance_context_t& context) {
  if (!clock_runs(context)) return;
  // After 0.3 s the progress is 0.4 and the opacity 0.6.
  progress += context.elapsed / kSeconds;
  if (progress < 1.0) {
    set_opacity(static_cast<float>(1.0 - progress));
    return;
  }
  set_opacity(0.0f);
  suicide();  // releases the body; may destroy this object
}

spinning_death_t::spinning_death_t(std::shared_ptr<skin::skin_t> body, float height, const D3DXVECTOR3& reference)
    : death_t(std::move(body)), head_offset(0, height, 0), start(raw_skin ? model_position(*raw_skin) : D3DXVECTOR3(0, 0, 0)) {
  // The fit starts and ends at height 0 with its peak at kRise; path_position adds the starting
  // height.
  const move::parabola_fit_t fit = move::fit_parabola(0.0, kRise, 0.0);
  curve[0] = static_cast<float>(fit.a);
  curve[1] = static_cast<float>(fit.b);
  curve[2] = static_cast<float>(fit.c);
  curve[3] = static_cast<float>(fit.shift);
  // The two draws are separate statements, which fixes their order: speed first, then direction.
  const float u1 = g_Random.NextFloat();
  const float u2 = g_Random.NextFloat();
  // The speed lies between 15 and 20 units per second, which is also the distance flown, as the
  // flight lasts one second. The direction's scatter is 40 degrees wide less 20, so a draw of 0.5
  // turns it by nothing.
  speed = 15.0f + 5.0f * u1;
  direction = std::atan2(start.x - reference.x, start.z - reference.z) - static_cast<float>(D3DX_PI) / 2.0f +
              (0.6981317f * u2 - 0.34906584f);
}

D3DXVECTOR3 spinning_death_t::path_position(double t) const {
  const double x = t + curve[3];
  const double y = curve[0] * x * x + curve[1] * x + curve[2] + start.y;
  const double r = speed * t;
  return D3DXVECTOR3(static_cast<float>(start.x + std::cos(direction) * r), static_cast<float>(y),
                     static_cast<float>(start.z + std::sin(direction) * r));
}

void spinning_death_t::advance(const advancer::advance_context_t& context) {
  if (!clock_runs(context)) return;
  progress += context.elapsed;
  if (progress >= 1.0) {
    set_opacity(0.0f);
    suicide();  // releases the body; may destroy this object
    return;
  }
  // The square root keeps the body visible for longer than a straight fade: at progress 0.75 the
  // opacity is still 0.5.
  set_opacity(static_cast<float>(std::sqrt(1.0 - progress)));
  spin -= static_cast<float>(context.elapsed * kSpinSpeed);
  // The view is fetched anew on each tick, so the body follows a moving camera.
  place(pick_view_t::from_device());
}

void spinning_death_t::place(const pick_view_t& view) {
  const D3DXVECTOR3 path = path_position(progress);
  // The anchor is set before the view is tested, so it keeps moving along the path even when the
  // body can't be placed.
  if (raw_skin) raw_skin->set_ground_anchor(path);
  // Without a view (no device) the body cannot be placed on the screen.
  if (!raw_skin || !raw_skin->model || view.viewport.Width == 0 || view.viewport.Height == 0) return;
  const D3DXVECTOR3 head_point = path + head_offset;
  D3DXVECTOR3 head, base;
  D3DXVec3Project(&head, &head_point, &view.viewport, &view.projection, &view.view, &view.world);
  D3DXVec3Project(&base, &path, &view.viewport, &view.projection, &view.view, &view.world);
  const float dx = base.x - head.x, dy = base.y - head.y;
  const float length = std::sqrt(dx * dx + dy * dy);
  // The base point is turned about the head by the spin at its projected distance. At spin 0 this
  // gives the base's own place on the screen.
  const float angle = std::atan2(dy, dx) + spin;
  // Taking the head's depth lets the screen point be turned back into a world position.
  const D3DXVECTOR3 screen(head.x + length * std::cos(angle), head.y + length * std::sin(angle), head.z);
  D3DXVECTOR3 world;
  D3DXVec3Unproject(&world, &screen, &view.viewport, &view.projection, &view.view, &view.world);
  articulated::CArticulated& model = *raw_skin->model;
  const auto& t = model.transform;
  if (t.worldX != world.x || t.worldY != world.y || t.worldZ != world.z) model.SetPosition(world.x, world.y, world.z);
  // The rotation is written straight into the transform, so the matrix has to be marked dirty by
  // hand.
  if (model.transform.rotation != spin) {
    model.transform.rotation = spin;
    model.transform.matrixDirty = true;
  }
}

}  // namespace velmora::battle::job
