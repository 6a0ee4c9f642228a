/*
 * Darkens the battle through timed steps and moves the field's fog, both steered by whether a
 * token is still held. A request creates or reuses the single running fade and adds a step to it;
 * each advance moves the step levels, takes the largest darkness for the overlay and for each
 * unit, and writes only values that changed. The fog lifter follows the same token idea with one
 * level and one shared token. The battle's owner list keeps both objects alive, while the battle
 * finds them again through weak references.
 */
#include "battle/presentation/screen_fade.h"

#include <algorithm>
#include <climits>

#include "battle/battle_helpers.h"
#include "battle/unit/unit.h"
#include "battle/unit/unit_manager.h"
#include "core/view.h"
#include "framework/graphic/state_guards.h"
#include "graphics/d3d_application.h"

namespace velmora::battle {

namespace {

// The vertices are already in screen space, and their layout must match vertex_t: four position
// floats, then the colour.
constexpr DWORD kOverlayFormat = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;  // 0x44

}  // namespace

system_t::fade_t::fade_t() {
  advancer::advancable_t::set_priority(0);
  drawer::drawable_t::set_priority(INT_MIN);
  // Direct3D 9 puts pixel centres on whole coordinates, so the half-pixel shift makes the quad
  // cover the view's pixels exactly. Colour 0 starts it fully transparent.
  const RECT& view = CurrentView().rect;
  const float left = static_cast<float>(view.left) - 0.5f, top = static_cast<float>(view.top) - 0.5f;
  const float right = static_cast<float>(view.right) - 0.5f, bottom = static_cast<float>(view.bottom) - 0.5f;
  overlay[0] = {left, top, 0, 1.0f, 0};
  overlay[1] = {right, top, 0, 1.0f, 0};
  overlay[2] = {right, bottom, 0, 1.0f, 0};
  overlay[3] = {left, bottom, 0, 1.0f, 0};
}

// The step keeps only a weak reference to its token: a caller that discards the result lets the
// step end at the next running advance. The sort is needed by the binary search below, and a null
// list gives a step that darkens the overlay alone.
std::shared_ptr<void> system_t::fade_t::add_step(unit_manager_t* list, std::vector<std::shared_ptr<unit_t>> exclusions,
                                                 float strength, double speed) {
  auto token = std::make_shared<int>(0);
  step_t step;
  step.token = token;
  step.strength = strength;
  step.speed = speed;
  std::sort(exclusions.begin(), exclusions.end());
  if (list) {
    list->walk([&](const std::shared_ptr<unit_t>& unit) {
      if (!std::binary_search(exclusions.begin(), exclusions.end(), unit)) step.units.push_back(unit);
      return true;
    });
  }
  steps.push_back(std::move(step));
  return token;
}

// The colour is pushed on the unit once and then changed in place through the shared pointer; a
// darkness of 0.4 sets its channels to 0.6.
void system_t::fade_t::tint(unit_entry_t& entry, unit_t& unit, float darkness) {
  const float v = std::clamp(1.0f - darkness, 0.0f, 1.0f);
  if (!entry.tint) {
    entry.tint = unit.push_color();
    entry.tint->a = 1.0f;
  }
  entry.tint->r = entry.tint->g = entry.tint->b = v;
}

void system_t::fade_t::apply(const std::shared_ptr<unit_t>& unit) {
  if (!unit) return;
  unit_entry_t& entry = units[unit.get()];
  entry.unit = unit;
  float darkness = 0;
  // Overlapping steps do not add up: 0.5 at level 0.4 gives 0.2, and with 0.3 at full level the
  // unit gets 0.3. Recording the result as last_value spares the next advance a repeated tint.
  for (step_t& step : steps) {
    darkness = std::max(darkness, static_cast<float>(step.strength * std::min(step.level, 1.0)));
    step.units.push_back(unit);
  }
  entry.last_value = darkness;
  entry.frame_value = 0;
  tint(entry, *unit, darkness);
}

void system_t::fade_t::advance(const advancer::advance_context_t& context) {
  if (!(context.flags & advancer::advance_context_t::kClockRuns)) return;
  const double elapsed = context.elapsed;
  // At speed 1.0 a held step reaches full level in half a second, and a released one falls from
  // full to nothing in a third of a second. Release starts from the level reached, so a short hold
  // fades out without a jump.
  for (auto it = steps.begin(); it != steps.end();) {
    if (!it->token.expired()) {
      if (it->level < 1.0) it->level = std::min(1.0, it->level + it->speed * elapsed * 2.0);
    } else {
      it->level -= it->speed * elapsed * 3.0;
      if (it->level <= 0.0) {
        it = steps.erase(it);
        continue;
      }
    }
    ++it;
  }
  for (const step_t& step : steps) {
    const float darkness = static_cast<float>(step.strength * std::min(step.level, 1.0));
    frame_darkness = std::max(frame_darkness, darkness);
    for (const auto& weak : step.units) {
      const std::shared_ptr<unit_t> unit = weak.lock();
      if (!unit) continue;
      unit_entry_t& entry = units[unit.get()];
      entry.unit = unit;
      entry.frame_value = std::max(entry.frame_value, darkness);
    }
  }
  if (steps.empty()) {
    suicide();  // the unit entries go with the fade: their tints are released
    return;
  }
  if (frame_darkness != overlay_value) {
    overlay_value = frame_darkness;
    // A darkness of 0.4 gives alpha 102, stored in the top byte over black.
    const std::int32_t alpha = std::clamp(round_half_even(255.0 * frame_darkness), 0, 255);
    for (vertex_t& v : overlay) v.colour = static_cast<std::uint32_t>(alpha) << 24;
  }
  frame_darkness = 0;
  for (auto it = units.begin(); it != units.end();) {
    const std::shared_ptr<unit_t> unit = it->second.unit.lock();
    if (!unit) {
      it = units.erase(it);
      continue;
    }
    unit_entry_t& entry = it->second;
    // A unit whose steps have all ended has a frame value of 0 here, so it is tinted back to full
    // brightness even while other steps keep the fade running.
    if (entry.frame_value != entry.last_value) {
      entry.last_value = entry.frame_value;
      tint(entry, *unit, entry.frame_value);
    }
    entry.frame_value = 0;
    ++it;
  }
}

void system_t::fade_t::draw() {
  IDirect3DDevice9* device = g_d3dApp ? g_d3dApp->device : nullptr;
  // Without darkness (as it begins and once it has faded out) the overlay would blend the
  // whole screen to what it was: it is not drawn.
  if (!device || overlay_alpha() == 0) return;
  // The corners run clockwise on the screen, so culling counter-clockwise faces keeps both
  // triangles of the fan.
  graphic::render_state_guard_t cull(D3DRS_CULLMODE, static_cast<DWORD>(D3DCULL_CCW));
  graphic::render_state_guard_t alpha_test(D3DRS_ALPHATESTENABLE, static_cast<DWORD>(FALSE));
  graphic::render_state_guard_t z(D3DRS_ZENABLE, static_cast<DWORD>(FALSE));
  graphic::render_state_guard_t z_write(D3DRS_ZWRITEENABLE, static_cast<DWORD>(FALSE));
  device->SetTexture(0, nullptr);
  device->SetFVF(kOverlayFormat);
  device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, overlay, sizeof(vertex_t));
}

// A full lift or return takes a third of a second. At either limit the function returns early and
// leaves the scene's fog values alone.
void system_t::fog_lifter_t::advance(const advancer::advance_context_t& context) {
  if (!(context.flags & advancer::advance_context_t::kClockRuns)) return;
  const double elapsed = context.elapsed;
  if (!token.expired()) {
    if (level <= 0.0) return;
    level = std::max(0.0, level - elapsed * 3.0);
  } else {
    if (level >= 1.0) return;
    level = std::min(1.0, level + elapsed * 3.0);
  }
  renderables_t& scene = system->scene;
  const double near = scene.reference_fog_start, far = scene.reference_fog_end;
  // With reference fog from 20 to 60, level 0.5 gives 40 to 65 and level 0 gives 60 to 70. Moving
  // the end out by up to 10 keeps a range between start and end when the start reaches the far
  // value.
  scene.fog_start = static_cast<float>(far + (near - far) * level);
  scene.fog_end = static_cast<float>(far + 10.0 - 10.0 * level);
}

// Callers share one token, so the fog returns only after the last of them lets go.
std::shared_ptr<void> system_t::fog_lifter_t::token_for_caller() {
  if (auto live = token.lock()) return live;
  auto made = std::make_shared<int>(0);
  token = made;
  return made;
}

// While a fade runs, further requests become steps of it, so there is one overlay and one tint per
// unit however many requests overlap.
std::shared_ptr<void> system_t::fade(const std::vector<std::shared_ptr<unit_t>>& exclusions, float strength,
                                     double speed) {
  std::shared_ptr<fade_t> running = std::static_pointer_cast<fade_t>(fade_object.lock());
  if (!running) {
    running = std::make_shared<fade_t>();
    fade_object = running;
    advancables.add(std::static_pointer_cast<advancer::advancable_t>(running));
    scene.drawables().add(std::static_pointer_cast<drawer::drawable_t>(running));
    owned.add(running);
  }
  return running->add_step(raw_units, exclusions, strength, speed);
}

void system_t::apply_fade(const std::shared_ptr<unit_t>& unit) {
  if (auto running = std::static_pointer_cast<fade_t>(fade_object.lock())) running->apply(unit);
}

std::shared_ptr<void> system_t::lift_fog() {
  std::shared_ptr<fog_lifter_t> lifter = std::static_pointer_cast<fog_lifter_t>(fog_lifter.lock());
  // The lifter does not end itself when its token goes: it stays to bring the fog back and serves
  // later calls.
  if (!lifter) {
    lifter = std::make_shared<fog_lifter_t>(*this);
    fog_lifter = lifter;
    advancables.add(std::static_pointer_cast<advancer::advancable_t>(lifter));
    owned.add(lifter);
  }
  return lifter->token_for_caller();
}

}  // namespace velmora::battle
