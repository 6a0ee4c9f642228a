/*
 * Runs a battle's life around its set-up: the constructor builds the grid, units, drawers and
 * effects and registers them for advancing and drawing, and the destructor settles the rewards and
 * lets go of them. Each frame pre_update sets the time scale and watches for the player's wish to
 * stop an auto battle. A battle is closed through release, which can record an outcome, or
 * terminate, which discards it; both end in close_process, which acts once. The camera methods
 * share one pattern: drop the priority request, refresh the framing's inputs, drop its override,
 * then move the camera.
 */
#include "battle/battle_system.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

#include "battle/battle_helpers.h"
#include "battle/battle_input.h"
#include "battle/battle_pictures.h"
#include "battle/battle_presentation.h"
#include "battle/camera/camera_movers.h"
#include "battle/enemy/enemy_think.h"
#include "battle/initialize.h"
#include "battle/phase/root_phase.h"
#include "core/audio/sound_cache.h"
#include "core/settings.h"
#include "core/shared_queries.h"
#include "battle/grid/grid_geometry.h"
#include "framework/effect/effect_environment.h"
#include "framework/graphic/file_texture.h"
#include "gamedata/user_data_store.h"
#include "script/script_vars.h"

namespace velmora::battle {

namespace {

// The result picks the branch in setup: 2 for a map test, 1 for a normal battle, and 0 for
// anything else, which makes setup return false.
std::int32_t mode_of(const velmora::initialize_t& init) {
  if (dynamic_cast<const maptest_initialize_t*>(&init)) return 2;
  if (dynamic_cast<const normal_initialize_t*>(&init)) return 1;
  return 0;
}

std::shared_ptr<user_data_t> party_of(const velmora::initialize_t& init) {
  const auto* battle_init = dynamic_cast<const initialize_t*>(&init);
  return battle_init ? battle_init->party : nullptr;
}

}  // namespace

// The count comes before the sum, and a count of 0 gives 0 instead of a division by zero. A count
// of 3 and a sum of 31 give 10.
std::int32_t round_ratio(std::int32_t count, std::int32_t sum) {
  if (count == 0) return 0;
  return round_half_even(static_cast<float>(sum) / static_cast<float>(count));
}

// The raw pointers are shortcuts to objects held by the shared pointers beside them, so those
// holders must not be reset or replaced on their own. The core is given the scene's address before
// the scene is constructed.
system_t::system_t(const velmora::initialize_t& init)
    : core_t(&scene),
      mode(mode_of(init)),
      scene(nullptr, mode == 2),
      party(party_of(init)),
      grid_holder(std::make_shared<grid_manager_t>()),
      unit_holder(std::make_shared<unit_manager_t>()),
      effects(std::make_shared<effect::effect_environment_t>()),
      conditions_drawer(std::make_shared<conditions_drawer_t>()),
      log_drawer(std::make_shared<log_drawer_t>()),
      raw_party(party.get()),
      raw_grid(grid_holder.get()),
      raw_units(unit_holder.get()),
      difficulty(std::clamp(GetScriptVar("BtlDifficulty"), -1, 1)),
      raw_conditions_drawer(conditions_drawer.get()),
      raw_log_drawer(log_drawer.get()),
      camera_framing(grid_holder.get()) {
  for (const char* texture : {"battle\\battle", "battle\\bt_icon", "battle\\arrow", "battle\\arrow2"})
    graphic::set_texture_mip_levels(texture, 2);
  advancables.add(grid_holder);
  advancables.add(conditions_drawer);
  advancables.add(std::static_pointer_cast<advancer::advancable_t>(unit_holder));
  advancables.add(std::static_pointer_cast<advancer::advancable_t>(log_drawer));
  // The field scene advances the map's animated models and its debug camera.
  advancables.add(std::static_pointer_cast<advancer::advancable_t>(scene.self));
  // The overlay shows the field camera while the battle lives.
  scene_watch =
      add_watch([this](basic_string_t<char>& line) { line = basic_string_t<char>(scene.camera_line().c_str()); });
  scene.drawables().add(grid_holder);
  scene.drawables().add(unit_holder);
  scene.drawables().add(conditions_drawer);
  scene.drawables().add(std::static_pointer_cast<drawer::drawable_t>(log_drawer));
  effects->attach(effects, advancables, scene.renderables(), scene.scene_drawables, scene.drawables());
  effect_table.grid = raw_grid;
  reset_mouse_moved();
  // The enemies' memory of their last targets starts afresh with every battle.
  clear_target_history();
}

system_t::~system_t() {
  dying = 1;
  // The watch's callback captures this battle, so it must be gone before the members are.
  remove_watch(scene_watch);
  shown_ids().clear();
  settle_rewards();
  // The hyper blur's copy of the frame is screen-sized, and the layer made next is too: let
  // go of once the last frame is drawn, its storage is the layer's.
  if ((state_word & kEnded) && (state_word & (kRunning | kDrawn)))
    capture_screen("battle", 1.0f, 0, [this] { let_blur_copy_go(); });
  owned.clear();
  dear_drawer.reset();
  hit_drawer.reset();
  kill_drawer.reset();
  kept_opacity.clear();
}

// An id of 0 means that no phase is running.
int system_t::running_phase_id() const {
  std::shared_ptr<root_phase_t> phase = current_phase();
  return phase ? phase->id : 0;
}

void system_t::pre_update() {
  // The battle's screens show their pictures some frames from now: they are decoded on
  // workers from the battle's first frame on (a battle set up and ended unrun asks for none).
  if (setup_done && !pictures_asked) {
    pictures_asked = true;
    request_battle_pictures();
  }
  time_scale = (auto_battle != 0 && g_Settings.BtlRapidAuto != 0) ? 3.0 : 1.0;
  if (auto_battle == 0 || auto_stop_requested) return;
  const bool foreground = IsMainWindowActive();
  if (!is_cancel_input()) {
    // A decide press counts only on the frame it goes down with the window in front, so holding it
    // for three frames counts once. A cancel skips this test. Losing the foreground clears the
    // held state.
    bool counted = false;
    if (is_decide_input() && foreground) {
      counted = !decide_held;
      decide_held = true;
    } else {
      decide_held = false;
    }
    if (!counted) return;
  }
  if (foreground) {
    auto_stop_requested = true;
    sound::play("se904", 1.0f, 0.0f);
  }
}

// Marking decide as held keeps a button that is still down from stopping the next auto battle at
// once.
void system_t::end_auto_battle() {
  if (!auto_battle_object) return;
  auto_battle_object.reset();
  auto_battle = 0;
  auto_stop_requested = false;
  decide_held = true;
}

// The value is taken only while the result is still -3; an outcome decided earlier stands. Further
// calls after closing do nothing.
void system_t::release(std::int32_t value) {
  if (closed_) return;
  if (result == -3) {
    state_word |= kEnded;
    result = value;
  }
  close_process();
}

// Unlike release, this overwrites an outcome already reached with -3.
void system_t::terminate() {
  if (closed_) return;
  state_word |= kEnded;
  result = -3;
  close_process();
}

void system_t::close_process() {
  if (closed_) return;
  closed_ = true;
  context.flags &= static_cast<std::uint8_t>(~(advancer::advance_context_t::kClockRuns |
                                               advancer::advance_context_t::kOverlayInput |
                                               advancer::advance_context_t::kOwnsInput));
  active = false;
  visible = false;
  SendProcessToBottom(this);
  // This gives up a reference to the battle, so it stays the last statement and no member is
  // touched after it.
  drop_ref();
}

// The framing works on copies of the battle's state that are refreshed here on every call. Camera
// code must go through this method, or it may frame with an old reach or stored camera.
camera_framing_t& system_t::framing() {
  camera_framing.stored_camera = scene.stored_camera;
  camera_framing.party_reach = party_reach;
  camera_framing.close_up = close_up_active();
  camera_framing.dear = dear();
  return camera_framing;
}

void system_t::sweep_opening_camera(double seconds) {
  drop_priority_camera();  // a phase's own request goes first
  framing().drop_override();
  const camera_setting_t camera = party_side_camera();
  // A glide that closes about 99 % of the way over the given time.
  const float rate = seconds > 0 ? static_cast<float>(1.0 - std::pow(0.01, 1.0 / (seconds * 60.0))) : 1.0f;
  // For one second the rate is 1 - 0.01^(1/60), about 0.074, and the value passed is about 0.61. A
  // time of zero or less uses a rate of 1, which passes about 2.24.
  move_camera_a(nullptr, camera, std::sqrt(rate / 0.2f));
}

void system_t::frame_units(const std::vector<std::shared_ptr<unit_t>>& list, int kind) {
  drop_priority_camera();  // a phase's own request goes first
  camera_framing_t& f = framing();
  f.drop_override();
  move_camera_a(nullptr, camera_for_units(list, kind, false), std::numeric_limits<float>::quiet_NaN());
}

// Outcome -1 takes a fixed framing; any other frames the party's units and draws in to about 87 %
// of the distance, so 100 becomes 86.6. The return value tells whether the camera's target was
// already close to the new one.
bool system_t::move_ending_camera(int outcome) {
  drop_priority_camera();  // a phase's own request goes first
  camera_framing_t& f = framing();
  f.drop_override();
  camera_setting_t camera;
  if (outcome == -1) {
    camera = f.framing_camera(2);
  } else {
    std::vector<std::shared_ptr<unit_t>> party;
    if (raw_units)
      raw_units->walk([&](const std::shared_ptr<unit_t>& u) {
        if (u->is_party()) party.push_back(u);
        return true;
      });
    camera = camera_for_units(party, 1, true);
    camera.distance *= std::sqrt(0.75f);
  }
  // The distance is taken before the move is requested and compared as squares: an offset of (6,
  // 8, 0) gives 100 and still counts as near.
  const float dx = camera.target_x - scene.camera.target_x, dy = camera.target_y - scene.camera.target_y,
              dz = camera.target_z - scene.camera.target_z;
  const bool near = dx * dx + dy * dy + dz * dz <= 10.0f * 10.0f;
  move_camera_a(nullptr, camera, std::numeric_limits<float>::quiet_NaN());
  return near;
}

void system_t::frame_near_column() {
  drop_priority_camera();  // a phase's own request goes first
  camera_framing_t& f = framing();
  f.drop_override();
  move_camera_a(nullptr, f.framing_camera(1), std::numeric_limits<float>::quiet_NaN());
}

// A closed battle can still be found by name while references to it remain, so it is reported as
// null here, as is a process of another type.
system_t* find_battle() {
  auto* battle = dynamic_cast<system_t*>(FindProcess("battle"));
  return battle && !battle->closed() ? battle : nullptr;
}

}  // namespace velmora::battle
