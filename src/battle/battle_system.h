// The battle: one process "battle" on the process stack that owns every part of a running
// battle (party record, grid, units, effect environment, drawers, cameras, the running
// phase, the tallies of the results). It is built by the battle port, set up from a group
// file or a field-map name, advanced and drawn by the framework process it derives from,
// and ended by the port or by its own phase machine.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include "battle/battle_renderables.h"
#include "battle/camera/camera_framing.h"
#include "battle/grid/grid_manager.h"
#include "battle/log_drawer.h"
#include "battle/enemy/reinforcements.h"
#include "battle/phase/phase_host.h"
#include "battle/result/rewards.h"
#include "battle/shown_ids.h"
#include "battle/preeffect.h"
#include "battle/presentation/condition_icons.h"
#include "battle/unit_descriptor.h"
#include "battle/unit/curve.h"
#include "battle/unit/unit_kinds.h"
#include "battle/grid/grid_cursor.h"
#include "battle/unit/unit_manager.h"
#include "framework/core.h"
#include "gamedata/static_info.h"

namespace velmora {
class user_data_t;
class unit_data_t;
class initialize_t;
namespace effect {
class effect_environment_t;
}
}  // namespace velmora

namespace velmora::battle {

class root_phase_t;
struct blur_point_t;
class debug_command_t;
class initialize_t;
class maptest_initialize_t;
struct group_file_t;

std::int32_t round_ratio(std::int32_t count, std::int32_t sum);

class system_t : private static_info_preloader_t<common_static_info_t>,
                 private static_info_preloader_t<battle_static_info_t>,
                 public core_t,
                 public phase_host_t {
 public:
  explicit system_t(const velmora::initialize_t& init);
  ~system_t() override;

  // The set-up from the initializer: true when the battle can start.
  virtual bool setup(const velmora::initialize_t& init);
  void pre_update() override;
  // The ending stops an automatic battle: its request is released.
  void end_auto_battle() override;
  // The status drawers (presentation/battle_status.cpp): a unit's drawer made and attached,
  // the markers the command screens hold, the conditions over the units, the popped HP
  // gauge and a unit's refresh.
  void attach_status_drawer(const std::shared_ptr<unit_t>& unit) override;
  void add_condition_icons(const std::shared_ptr<unit_t>& unit) override;
  std::shared_ptr<void> status_display(int kind) override;
  std::shared_ptr<void> conditions_display() override;
  void pop_hp_gauge(unit_t& unit, float old_hp, float new_hp) override;
  void refresh_status(unit_t& unit) override;
  // The rewards are settled once (the results-pending member): records, write-back and,
  // after a victory, the result record; empty after that.
  std::shared_ptr<result_t> settle_rewards() override;
  void record_defeat(unit_t& unit) override;
  std::int32_t group_number() const override { return group; }
  void keep_opacity(const std::shared_ptr<float>& factor) override { kept_opacity.push_back(factor); }
  // The figures the scenario's battle hooks get.
  hook_figures_t hook_figures() const;
  // Reinforcements: the calling kind's candidates in a random order, a hidden enemy in the
  // first free box at the cell, the first candidate that finds one, and its leap in.
  std::vector<std::pair<const unit_row_t*, unit_record_t>> reinforcement_candidates(const unit_t& caller) const;
  spawned_t spawn_enemy_in_free_cell(const box_t& extent, grid_t cell, const unit_row_t& row,
                                     const unit_record_t& record, bool relative_level) override;
  spawned_t call_reinforcement(const unit_t& caller, grid_t cell) override;
  void whelp_enemy(const std::shared_ptr<unit_t>& unit, const std::shared_ptr<float>& opacity, double delay) override;
  bool auto_battle_on() const override { return auto_battle != 0; }
  std::int32_t chain_length() const override { return hit_chain[2]; }
  // Ends the battle from the script side: terminate sets the result back to -3, release
  // stores a result while none was decided; both close the process and drop the creation's
  // reference, which deletes the battle unless a pass holds it.
  void release(std::int32_t result);
  void terminate();
  // Clears the clock and input bits, hides and deactivates the battle, sends it to the
  // bottom and drops the creation's reference, once: a closed battle is no longer found by
  // the port, and closing it again does nothing (the phase machine's end uses this too).
  void close_process();
  bool closed() const { return closed_; }

  std::shared_ptr<unit_t> make_enemy(grid_t cell, const unit_record_t& record, const unit_row_t& row);
  std::shared_ptr<unit_t> make_pc_unit(const std::shared_ptr<unit_data_t>& record);

  // Cameras, framed from the scene's stored camera: the default view of the field, the
  // views of one side and the view of the enemy side.
  camera_framing_t& framing();
  camera_setting_t default_camera() { return framing().default_camera(); }
  camera_setting_t framing_camera(int kind) { return framing().framing_camera(kind); }
  camera_setting_t enemy_side_camera() { return framing().enemy_side_camera(); }
  camera_setting_t current_camera() { return framing().current_camera(); }
  std::shared_ptr<int> hold_camera_focus(int n) { return framing().hold_camera_focus(n); }
  // Views framing units at their half-height points (battle_camera_units.cpp): gone and
  // fallen units add nothing; an acting unit is framed at its given point.
  camera_setting_t camera_for_units(const std::vector<std::shared_ptr<unit_t>>& units, int kind, bool close_up_allowed);
  camera_setting_t camera_for_unit_refs(const std::vector<std::weak_ptr<unit_t>>& units, int kind,
                                        bool close_up_allowed);
  camera_setting_t camera_for_actor_and_targets(const unit_t& actor, const D3DXVECTOR3& point,
                                                const std::vector<std::weak_ptr<unit_t>>& targets, int kind);
  camera_setting_t camera_for_units_or_point(const std::vector<std::weak_ptr<unit_t>>& units, int kind,
                                             const unit_t& unit, const D3DXVECTOR3& point);
  camera_setting_t camera_for_unit(const unit_t& unit, int kind);
  camera_setting_t camera_for_points(const std::vector<D3DXVECTOR3>& points, int kind, bool close_up_allowed) {
    return framing().camera_for_points(points, kind, close_up_allowed);
  }
  camera_setting_t camera_for_unit_point(const unit_t& unit, const D3DXVECTOR3& point, int kind);
  // The grid cursor of the command screens (battle_cursor.cpp): registered by weak
  // reference with the advancables, owned by the caller.
  std::shared_ptr<grid_cursor_ix> make_grid_cursor(grid_cursor_ix::filter_t filter, AREA_ID area, std::int32_t setting);
  grid_t cell_under_mouse();
  // The battle camera (camera/camera_movers.h). An approach to a setting at a rate from the
  // speed, at once from rate 1 up; a second approach retargets the running one. While a unit
  // holds the priority camera, a request of any other key (or none) waits in its slot.
  void move_camera_a(const camera_key_t* key, const camera_setting_t& setting, float speed);
  // A glide to a setting over a duration along the curve, at once for a duration of 0 or
  // less; it waits in the slot while anyone holds the priority camera.
  void move_camera_b(const camera_setting_t& setting, const curve_t& curve, double duration);
  // Stops the running mover of either kind where it is.
  void stop_camera_mover();
  // The escape's run-off view: the near column (success) or the default view (fail), its
  // target moved on by the run-off distance, reached over the run's time; afterwards the
  // camera is set back at once on the view without the offset.
  void escape_camera(bool success, float offset_x, double duration) override;
  void escape_camera_back(bool success) override;
  // The escape's run-off moves the scene's ground strip on.
  void shift_scenery(float offset_x) override { scene.shift_scenery(offset_x); }
  camera_setting_t escape_view;
  // The priority camera: taking it for another unit first makes the request that waited;
  // giving it back makes the waiting request unless it is discarded. Phases drop it outright
  // before their own requests.
  struct priority_camera_t;
  void acquire_priority_camera(const camera_key_t* key);
  bool release_priority_camera(bool discard);
  void drop_priority_camera() override { release_priority_camera(true); }
  std::unique_ptr<priority_camera_t> priority_camera;
  // The default view turned to the party's side: farther off, its target 5 units to the left.
  camera_setting_t party_side_camera();
  // Turns the camera to the party's side; false while a phase after the opening runs.
  bool look_to_pc(float speed);
  // The acting unit's priority camera (camera/camera_placements.cpp).
  void take_priority_camera(unit_t& unit) override { acquire_priority_camera(&unit); }
  void return_priority_camera(unit_t& unit) override;
  // In close-up mode the hyper blur starts 2.5 below the target of a computed framing.
  void close_up_blur_at(const camera_setting_t& setting);
  // The screen fade (presentation/screen_fade.h): a step darkening the screen and every unit
  // but the exclusions while the returned token lives; a unit made meanwhile is tinted at once.
  std::shared_ptr<void> fade(const std::vector<std::shared_ptr<unit_t>>& exclusions, float strength, double speed);
  std::shared_ptr<void> fade(float strength, double speed) override { return fade({}, strength, speed); }
  void apply_fade(const std::shared_ptr<unit_t>& unit);
  // The fog stays lifted while the returned token lives.
  std::shared_ptr<void> lift_fog();
  // A source of the hyper blur at a world point (or, world false, a screen point), of strength
  // min(sqrt(value), 1); it lasts while the handle is held. `immediate`: a blur that had no
  // source reaches the strength at its next advance.
  std::shared_ptr<blur_point_t> add_blur_source(const D3DXVECTOR3& point, bool world, float value, bool immediate);
  // The battle's own hyper-blur source (the previous one is dropped) at the dear value's
  // strength: on a unit's centre, which it follows, or at a fixed world point.
  void capture_hyper_blur(const std::shared_ptr<unit_t>& unit);
  void capture_hyper_blur_at(const D3DXVECTOR3& point);
  // The hyper blur's copy of the last frame goes (a blur drawn later copies the frame anew).
  void let_blur_copy_go();

  // Close-up mode is dear mode: the framings come closer and the camera placements blur.
  bool close_up_active() const { return dear_active; }
  std::int32_t dear() const { return dear_value < 0 ? 0 : dear_value; }
  int running_phase_id() const;
  core_t& core() override { return *this; }
  unit_manager_t* units() override { return raw_units; }
  grid_manager_t* grid() override { return raw_grid; }
  log_drawer_t* log() override { return raw_log_drawer; }
  bool intro_camera() const override { return intro_camera_on; }
  // The opening's glide from the enemy side to the party's side.
  void sweep_opening_camera(double seconds) override;
  // The camera glides to frame units (kind 1 party, 2 enemies, no close-up), or the near
  // column after an advance; both drop the kept camera override.
  void frame_units(const std::vector<std::shared_ptr<unit_t>>& list, int kind) override;
  void frame_near_column() override;
  // The ending's camera: the party at a closer distance, or the enemy side after a defeat;
  // true when its target lies within 10 world units of the present one.
  bool move_ending_camera(int outcome) override;
  // The counters the decrement hides, the kill count with the party's best kill chain, and
  // the turn's reset of effect 2500 (battle_phase_services.cpp).
  void hide_hit_and_kill() override;
  // The dear gauge and the hit and kill counters (presentation/battle_gauges.cpp): the value
  // (never below 0) with the party's best dear power, the dear state with its activation
  // count, the gauge made on first use, a hit of the chain with the party's records.
  void set_dear(std::int32_t value) override;
  void set_dear_active(bool active) override;
  void show_dear() override;
  void hide_dear() override;
  void update_dear_drawer(std::int32_t value);
  void record_hit(std::int32_t damage, std::int32_t chain_step);
  void show_hits();
  void show_kills();
  void count_kill() override;
  void take_effect_2500_from_all() override;
  // A preeffect of the battle's effect table launched with the unit as actor and target.
  void launch_preeffect(int id, unit_t& unit) override;
  // The effect of a key of the effect table at the unit's mid-height, attached to the unit
  // under the grant id with the grant mode (a charge).
  void launch_unit_effect(int key, unit_t& unit, std::uint32_t random, int grant_id, int grant_mode) override;
  void launch_hit_preeffect(int code, int element, const std::shared_ptr<unit_t>& actor,
                            const std::shared_ptr<unit_t>& target) override;
  // Pop-ups over a unit (presentation/pops.h): a number of the digit row (110 damage, 120 HP,
  // 130 MP recovery) at the top of the unit (battle_reactions.cpp).
  void pop_number(int digit_base, int value, unit_t& unit) override;
  // The unit's damage reaction and flash; whether the ending's voice still plays.
  void play_damage(unit_t& unit, double duration, std::uint32_t colour) override;
  bool voice_playing() const override;
  // Battle comments (presentation/comment_drawer.h): the text is shown while the handle
  // lives and no newer handle does; the drawer is made on demand and owned by the owner list.
  std::shared_ptr<void> push_comment(const basic_string_t<char>& text);
  // The bottom message; a slash or a carriage return breaks the line.
  std::shared_ptr<void> push_comment2(const basic_string_t<char>& text);
  // The end of the phase machine closes the battle as a release does.
  void close_after_machine() override { close_process(); }

  enum : std::uint32_t { kRunning = 1, kDrawn = 2, kEnded = 4 };

  // Presentation objects the battle makes under shared ownership (battle_presentation.h).
  class dear_drawer_t;
  class hit_drawer_t;
  class kill_drawer_t;
  class camera_mover_t;
  class camera_mover_a;
  class camera_mover_b;
  class comment_base_drawer_t;
  class comment_drawer_t;
  class comment2_drawer_t;
  class fog_lifter_t;
  class fade_t;
  class blur_manager_t;

  std::int32_t mode;
  battle::renderables_t scene;
  int scene_watch = 0;  // the overlay's camera line
  std::shared_ptr<user_data_t> party;
  std::shared_ptr<grid_manager_t> grid_holder;
  std::shared_ptr<unit_manager_t> unit_holder;
  std::shared_ptr<effect::effect_environment_t> effects;
  std::shared_ptr<conditions_drawer_t> conditions_drawer;
  std::shared_ptr<log_drawer_t> log_drawer;
  user_data_t* raw_party = nullptr;
  grid_manager_t* raw_grid = nullptr;
  unit_manager_t* raw_units = nullptr;
  preeffect_table_t effect_table;
  std::int32_t difficulty = 0;
  conditions_drawer_t* raw_conditions_drawer = nullptr;
  log_drawer_t* raw_log_drawer = nullptr;
  std::vector<std::shared_ptr<float>> kept_opacity;
  std::int32_t group = -1;
  std::weak_ptr<camera_mover_t> camera_mover;
  // The camera focus, its override and the focus column live in the framing.
  camera_framing_t camera_framing;
  std::weak_ptr<void> fade_object, blur, fog_lifter;
  std::int32_t party_reach = 10;
  bool setup_done = false;
  bool pictures_asked = false;  // of the picture loader, at the first frame
  bool escape_allowed = true;
  bool intro_camera_on = true;
  std::int32_t wait = 1;
  bool absolute_levels = false;
  std::int32_t level_base = 1;
  std::map<std::int32_t, std::vector<std::int32_t>> reinforcement_lists;
  std::vector<unit_descriptor_t> reinforcement_entries;
  std::shared_ptr<void> dear_effect;
  std::shared_ptr<blur_point_t> hyper_blur;
  // The running hit chain: its hit count, its total damage and the chain step of the last hit.
  std::array<std::int32_t, 3> hit_chain{0, 0, 0};
  std::map<std::int32_t, std::map<float, std::int32_t>> defeats_by_level;
  std::map<std::int32_t, std::map<float, std::int32_t>> defeats_by_row;
  bool results_pending = false;
  std::int32_t auto_battle = 0;
  std::shared_ptr<void> auto_battle_object;
  bool auto_stop_requested = false;
  bool decide_held = true;
  std::map<std::int32_t, std::map<float, std::int32_t>> extra_drops;
  std::int32_t party_level_count = 0, party_level_sum = 0;
  std::int32_t enemy_level_count = 0, enemy_level_sum = 0;
  std::shared_ptr<dear_drawer_t> dear_drawer;
  std::shared_ptr<hit_drawer_t> hit_drawer;
  std::shared_ptr<kill_drawer_t> kill_drawer;
  std::weak_ptr<comment_drawer_t> comment_drawer;
  std::weak_ptr<comment2_drawer_t> comment2_drawer;

  // The start mode the set-up handed to the phase machine (0 before; map tests start none).
  std::int32_t start_mode = 0;

 private:
  void start_camera_mover(const std::shared_ptr<camera_mover_t>& mover);
  bool closed_ = false;
  bool setup_normal(const initialize_t& init);
  bool setup_maptest(const maptest_initialize_t& init);
  void place_fixed(const group_file_t& file, const std::map<std::int32_t, std::pair<unit_descriptor_t, unit_row_t>>& roster);
  void place_random(const group_file_t& file);
  void make_debug_command(bool escape_flag);
};

// The battle on the process stack: the topmost process named "battle" when it is a
// battle; null otherwise.
system_t* find_battle();

}  // namespace velmora::battle
