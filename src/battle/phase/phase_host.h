// What the phases need of the battle they run in. The battle system is the host: it gives
// the machine its battle-framework core (owner list, advancables, first-frame and dying
// flags, result and state bits), keeps the running-phase reference and the phase counters,
// and offers the units, the grid, the log and the presentation operations the turn phases
// call. A host that has no presentation yet leaves those operations as they are here: they
// change nothing on screen. The battle starts the machine with `start_phases` once it is
// set up.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/grid/grid_types.h"
#include "battle/unit_descriptor.h"

namespace velmora {
class core_t;
struct unit_row_t;
}

namespace velmora::battle {

class root_phase_t;
class unit_t;
class unit_manager_t;
class grid_manager_t;
class log_drawer_t;
struct result_t;
class result_page_t;
struct spawned_t;

class phase_host_t {
 public:
  virtual ~phase_host_t() = default;
  virtual core_t& core() = 0;
  // The machine has ended: the battle is closed as a released one is (clock and input bits
  // cleared, hidden, inactive, sent to the bottom) and the creation's reference dropped.
  virtual void close_after_machine();

  // Empty before the first phase and after the machine has ended.
  std::shared_ptr<root_phase_t> current_phase() const { return running_phase.lock(); }

  std::weak_ptr<root_phase_t> running_phase;
  // Party turns, enemy turns, and a third counter of the enemy's phases.
  std::int32_t phase_counters[3] = {0, 0, INT32_MIN};

  // The battle's parts; null when the battle has none.
  virtual unit_manager_t* units() { return nullptr; }
  virtual grid_manager_t* grid() { return nullptr; }
  virtual log_drawer_t* log() { return nullptr; }

  // -1 when no party unit lives (also when no enemy does), 1 when no counting enemy
  // lives, else -2; a decided result of the core is returned as it stands.
  virtual std::int32_t judge_outcome();

  // Cameras. The opening's sweep to the party's side over the given seconds, asked for
  // while the intro camera member is set; framing of units (kind 1 party, 2 enemies, no
  // close-up) and of the near column after an advance; each drops the camera override.
  virtual bool intro_camera() const { return false; }
  // Drops the priority camera a unit's timeline may hold, with its waiting request.
  virtual void drop_priority_camera() {}
  virtual void sweep_opening_camera(double) {}
  virtual void frame_units(const std::vector<std::shared_ptr<unit_t>>&, int) {}
  virtual void frame_near_column() {}
  // Framing of units that may come close (the enemies charging a skill).
  virtual void frame_units_close(const std::vector<std::shared_ptr<unit_t>>& list, int kind) { frame_units(list, kind); }
  // An acting unit's hold on the priority camera: it gives it back once its action is shown,
  // which replays the request that waited.
  virtual void take_priority_camera(unit_t&) {}
  virtual void return_priority_camera(unit_t&) {}

  // The dear gauge, the hit and kill counters and the unit effects the turns reset.
  virtual void show_dear() {}
  virtual void set_dear_active(bool active) { dear_active = active; }
  virtual void set_dear(std::int32_t value) { dear_value = value; }
  virtual void hide_hit_and_kill() {}
  virtual void take_effect_2500_from_all() {}
  // Adds a kill to the battle's count (and the party record's best kill chain).
  virtual void count_kill() { ++kill_count; }
  // The side's status-focus token: a live one when not `fresh`, else a new one.
  virtual std::shared_ptr<int> status_focus(int side, bool fresh);

  // Pop-ups and reactions over a unit: numbers of kind 110 damage, 120 HP and 130 MP
  // recovery; the HP gauge; the damage reaction with its flash; a preeffect on the unit.
  virtual void pop_number(int, int, unit_t&) {}
  virtual void pop_hp_gauge(unit_t&, float, float) {}
  virtual void play_damage(unit_t&, double, std::uint32_t) {}
  virtual void launch_preeffect(int, unit_t&) {}
  virtual void refresh_status(unit_t&) {}
  // A unit entering the battle makes its status drawer here (a party unit's panel numbered by
  // its place in the party), and a unit loading its body joins the over-unit condition icons.
  virtual void attach_status_drawer(const std::shared_ptr<unit_t>&) {}
  virtual void add_condition_icons(const std::shared_ptr<unit_t>&) {}
  // An effect on the unit at its mid-height, seeded, lasting until taken back, with two
  // parameters (the charge of a skill: 26 and 1 or 2).
  virtual void launch_unit_effect(int, unit_t&, std::uint32_t, int, int) {}
  // The hit preeffect of a code between the actor and the target, with the element as its
  // value.
  virtual void launch_hit_preeffect(int, int, const std::shared_ptr<unit_t>&, const std::shared_ptr<unit_t>&) {}
  // The status presentation's display tokens while the party gives commands: kinds 1 and 2
  // of the status drawers, and the conditions drawer's; each shows its command-input state
  // while the token lives (the presentation draws nothing of it yet).
  virtual std::shared_ptr<void> status_display(int kind) { return std::make_shared<int>(kind); }
  virtual std::shared_ptr<void> conditions_display() { return std::make_shared<int>(0); }
  // Loads the picture file of a btImage row into the texture cache ahead of its use.
  virtual void preload_picture(std::int32_t image_id);

  // The end of a battle. `settle_rewards` settles once (empty after a battle that was not
  // won or was settled before); the dear gauge is hidden; the ending's camera frames the
  // party (or the enemies after a defeat) and tells whether its target barely moved; opacity
  // factors handed over stay in force while the battle lives; `make_result_page` opens a
  // page of lines that the player dismisses.
  virtual std::shared_ptr<result_t> settle_rewards() { return nullptr; }
  virtual void hide_dear() {}
  virtual bool move_ending_camera(int) { return false; }
  virtual bool voice_playing() const { return false; }
  virtual void keep_opacity(const std::shared_ptr<float>& factor) { kept_opacity.push_back(factor); }
  virtual std::shared_ptr<result_page_t> make_result_page();
  virtual void end_auto_battle() {}
  virtual void play_sound(const char* name);
  // The music's volume to 0 over the time.
  virtual void fade_music(int milliseconds);
  // The escape's run: the camera glides over the seconds to its view (the framing of the
  // near column on success, the default view on failure) shifted by the offset, and back;
  // the scenery moves on by the run-off distance; the screen fades while the token lives.
  virtual void escape_camera(bool, float, double) {}
  virtual void escape_camera_back(bool) {}
  virtual void shift_scenery(float) {}
  virtual std::shared_ptr<void> fade(float, double) { return std::make_shared<int>(0); }
  // The group number the battle was started with.
  virtual std::int32_t group_number() const { return 0; }
  // A fallen enemy's pending defeat goes into the reward tallies.
  virtual void record_defeat(unit_t&) {}
  // Whether the party fights on its own (automatic battle).
  virtual bool auto_battle_on() const { return false; }
  // The chain step of the hit recorded last: where the running hit chain stands.
  virtual std::int32_t chain_length() const { return 0; }
  // New enemies for the action resolution, hidden until they enter: one of the caller's call
  // list in the first free box at the cell, and one of a kind and level in the first free
  // box of the extent at the cell; empty when none came (a host without units makes none).
  virtual spawned_t call_reinforcement(const unit_t& caller, grid_t cell);
  virtual spawned_t spawn_enemy_in_free_cell(const box_t& extent, grid_t cell, const unit_row_t& row,
                                             const unit_record_t& record, bool relative_level);
  // A new unit's leap into the field after the delay.
  virtual void whelp_enemy(const std::shared_ptr<unit_t>&, const std::shared_ptr<float>&, double) {}
  std::vector<std::shared_ptr<float>> kept_opacity;

  bool dear_active = false;
  std::int32_t dear_value = 0;
  std::int32_t kill_count = 0;
  bool marked_only = false;

 private:
  std::weak_ptr<int> focus_[3];
};

// Installs the opening phase for the start mode (1 normal, 2 or 3 off guard; 0 counts as 1).
// False when no phase could be made.
bool start_phases(phase_host_t& host, int start_mode);

}  // namespace velmora::battle
