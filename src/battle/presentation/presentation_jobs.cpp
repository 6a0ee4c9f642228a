/*
 * Carries out one-shot presentation requests: each job does its work in begin and calls finish in
 * the same call. Jobs that need the battle resolve it from their unit when constructed and keep a
 * plain pointer, so the battle must outlive them. The fade jobs work as a pair through one
 * process-wide map, where storing a token starts a fade and erasing it lets the fade go.
 */
#include "battle/presentation/presentation_jobs.h"

#include "core/log.h"

#include <algorithm>

#include "battle/presentation/flash_blur.h"
#include "battle/unit/unit.h"
#include "core/audio/sound_cache.h"
#include "battle/grid/grid_manager.h"
#include "core/view.h"
#include "gamedata/user_data_store.h"

namespace velmora::battle::job {

namespace {

system_t* system_of(const std::shared_ptr<unit_t>& unit) {
  return unit ? dynamic_cast<system_t*>(unit->system) : nullptr;
}

}  // namespace

// On a screen 1280 wide, x = 960 gives 0.5 and so a pan of 0.375. For depths between 0 and 1 the
// volume factor runs from 0.75 at the top edge through 0.875 at the middle to 1.0 at the bottom.
sound_placement_t place_sound(const D3DXVECTOR3* screen, float width, float height, float volume, float pan) {
  if (screen) {
    if (std::isnan(pan)) pan = std::clamp((screen->x - width / 2) / (width / 2), -1.0f, 1.0f) * 0.75f;
    if (screen->z >= 1.0f)
      volume *= 0.75f;
    else if (screen->z > 0.0f)
      volume *= std::clamp(((screen->y - height / 2) / (height / 2) + 1.0f) * 0.5f * 0.25f + 0.75f, 0.75f, 1.0f);
  }
  if (std::isnan(pan)) pan = 0.0f;
  return {volume, pan};
}

void sound_t::begin(const advancer::advance_context_t&) {
  D3DXVECTOR3 screen;
  const D3DXVECTOR3* placed = nullptr;
  pick_view_t view{};
  const std::shared_ptr<unit_t> unit = positional ? owner() : nullptr;
  if (unit) view = pick_view_t::from_device();
  // An empty viewport leaves the sound unplaced, which keeps place_sound from dividing by a zero
  // width or height.
  if (unit && view.viewport.Width > 0 && view.viewport.Height > 0) {
    D3DXVec3Project(&screen, &unit->position, &view.viewport, &view.projection, &view.view, &view.world);
    placed = &screen;
  }
  const sound_placement_t p = place_sound(placed, static_cast<float>(view.viewport.Width),
                                          static_cast<float>(view.viewport.Height), volume, pan);
  sound::play(name.c_str(), p.volume, p.pan, kind);  // the buffer is released at once
  finish();
}

camera_t::camera_t(const std::shared_ptr<unit_t>& unit, placement_t placement, float speed)
    : system(system_of(unit)), key(unit), placement(std::move(placement)), speed(speed) {}

void camera_t::begin(const advancer::advance_context_t&) {
  if (system && placement) {
    // Program runs and their tests follow the camera steps of the units' timelines.
    if (const std::shared_ptr<unit_t> unit = key.lock()) LogPrint("battle camera: unit %d", unit->info.kind);
    const camera_setting_t setting = placement(*system);
    // The temporary from lock() lives until the call returns; the pointer is null when the unit
    // has gone.
    if (!std::isnan(setting.target_x)) system->move_camera_a(key.lock().get(), setting, speed);
  }
  finish();
}

std::map<std::int32_t, std::shared_ptr<void>>& held_fades() {
  static std::map<std::int32_t, std::shared_ptr<void>> fades;
  return fades;
}

fade_out_t::fade_out_t(const std::shared_ptr<unit_t>& unit, std::int32_t key, float value,
                       std::vector<std::weak_ptr<unit_t>> units)
    : system(system_of(unit)), key(key), value(value), units(std::move(units)) {}

void fade_out_t::begin(const advancer::advance_context_t&) {
  if (system) {
    std::vector<std::shared_ptr<unit_t>> excluded;
    for (const auto& weak : units)
      if (std::shared_ptr<unit_t> unit = weak.lock()) excluded.push_back(std::move(unit));
    // The new step is added before the assignment drops the old token, so a fade already running
    // under this key overlaps with the new one.
    held_fades()[key] = system->fade(excluded, value, 1.0);
  }
  finish();
}

void fade_in_t::begin(const advancer::advance_context_t&) {
  // Erasing a key that holds nothing has no effect, so a fade-in without its fade-out is harmless.
  held_fades().erase(key);
  finish();
}

update_dear_t::update_dear_t(const std::shared_ptr<unit_t>& unit, std::int32_t value)
    : system(system_of(unit)), value(value) {}

void update_dear_t::begin(const advancer::advance_context_t&) {
  if (system) {
    system->update_dear_drawer(value);
    if (value > 0) {
      // The point lies 60% across and halfway down the view: (768, 360) for a 1280 by 720 view at
      // the origin.
      const RECT& r = CurrentView().rect;
      const D3DXVECTOR3 point(static_cast<float>(r.left + 0.6 * (r.right - r.left)),
                              static_cast<float>(r.top + 0.5 * (r.bottom - r.top)), 1.0f);
      auto flash = std::make_shared<flash_blur_t>(*system, point, kFlashValue, false);
      system->owned.add(flash);
      system->advancables.add(std::weak_ptr<advancer::advancable_t>(flash));
      sound::play("ef802", 1.0f, 0.0f, 14);
    }
  }
  finish();
}

show_kill_t::show_kill_t(const std::shared_ptr<unit_t>& unit, std::int32_t count)
    : system(system_of(unit)), count(count) {}

void show_kill_t::begin(const advancer::advance_context_t&) {
  if (system) {
    system->kill_count = count;
    // The record only rises: with a best of 7, a count of 9 stores 9 and a count of 5 changes
    // nothing.
    if (count != 0 && system->raw_party && system->raw_party->GetMaxKillCount() < count)
      system->raw_party->records().max_kill = count;
    system->show_kills();
  }
  finish();
}

}  // namespace velmora::battle::job
