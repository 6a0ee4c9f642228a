// The battle unit: one combatant on the battle grid, a party member (`pc_unit_t`) or an
// enemy (`en_unit_t`). It holds the combat values of the battle (HP and MP, stats,
// conditions), its place on the grid (logical and drawn cell boxes, world position), its
// job queue and two movement slots, and advances itself once a frame. The drawn body is its
// skin (an articulated model with motions and colour, opacity and speed factors).
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "battle/grid/grid_types.h"
#include "battle/move/paths.h"
#include "battle/unit/conditions.h"
#include "battle/unit/departure.h"
#include "battle/unit/job.h"
#include "battle/unit/job_kinds.h"
#include "battle/unit/motion_set.h"
#include "battle/unit/skin.h"
#include "framework/advancer.h"
#include "framework/suicidable.h"
#include "gamedata/bt_rows.h"
#include "platform/gpu/d3dx_math.h"

class CEffect;

namespace velmora {
class core_t;
}

namespace velmora::battle {

class grid_manager_t;
class status_drawer_t;
class phase_host_t;

// What a camera that follows a unit keeps as the unit's identity.
class camera_key_t {
 public:
  virtual ~camera_key_t() = default;
};

// A shake of the drawn body: four phases of a quarter of its length each (+v, -v, +0.3 v,
// -0.3 v).
struct position_modifier_t {
  int phase = 0;
  double phase_length = 0;
  double elapsed = 0;
  D3DXVECTOR3 vector{0, 0, 0};
};

class unit_t : public suicidable_t,
               public advancer::advancable_t,
               public camera_key_t,
               public std::enable_shared_from_this<unit_t> {
 public:
  // A unit of the battle `system` on a cell, its box as wide as the btUnit row's cell extent;
  // a large unit registers its box with the grid. `battle` holds the registries and the
  // owner list (the battle system itself, or a bare battle in tests).
  unit_t(core_t* battle, phase_host_t* system, grid_t cell, const race_row_t& race, const unit_row_t& info,
         std::int32_t level, int group, std::uint8_t extra_flag);
  ~unit_t() override;
  unit_t(const unit_t&) = delete;
  unit_t& operator=(const unit_t&) = delete;

  // ---- the unit's own operations, overridden by the two kinds ----
  // Party units write HP, MP and poison back to their member (once).
  virtual void write_back() {}
  // Enemies: hands a pending defeat to the battle (once).
  virtual void flush_result() {}
  // Attack, guard, magic and shield addends, then their rates, from equipment.
  virtual const float* equip_bonuses() const = 0;
  virtual float element_offense(int i) const { return (void)i, 0.0f; }
  virtual float element_defense(int i) const { return (void)i, 0.0f; }
  virtual float equip_effect(int id) const { return (void)id, 0.0f; }
  virtual bool has_flagged_skill() const { return false; }
  // The unit's default action: its weapon's attack, else the generic attack (0x6100001 when
  // bit 2 of its btUnit row's flags is set, else 0x6100000).
  virtual void attack_skill(skill_row_t& out) const = 0;
  virtual std::string attack_description() const = 0;
  skill_row_t attack_row() const {
    skill_row_t row{};
    attack_skill(row);
    return row;
  }
  virtual void set_dead(bool dead) { (void)dead; }
  // The motion set, the world position, the body; then the unit joins the battle's lists
  // (owner list, advancables, unit list, over-unit icons). False when `self` is not this unit.
  virtual bool load_skin(const std::shared_ptr<unit_t>& self);
  virtual void reset_idle() {}
  // Joins the battle: `load_skin`, then the kind's own status drawer and records.
  virtual bool enter(const std::shared_ptr<unit_t>& self) = 0;

  // The per-frame step: the unit's clock, the damage hold, granted effects, shakes; the job
  // queue; the return to the idle motion.
  void advance(const advancer::advance_context_t& context) override;

  // ---- values ----
  float* hp() { return points; }
  const float* hp() const { return points; }
  float* max_hp() { return max_points; }
  const float* max_hp() const { return max_points; }
  int* grid_position() { return &cell_box.x0; }
  // Stores HP and MP; a unit that falls (HP below 1) or revives loses all its conditions.
  void set_points(std::pair<float, float> values);
  void set_hp(float value) { set_points({value, points[1]}); }
  bool is_dead() const { return !(points[0] >= 1.0f); }
  bool alive() const { return !is_dead(); }
  bool is_party() const { return group == 1; }
  // HP 1 or more and none of the conditions 11, 12, 13.
  bool can_act() const;
  // Enemies: the activity count (0 for party units).
  std::int32_t activity_count() const { return activity; }
  // Enemies: an activity count of 1 or more and the box before the engagement column (or
  // condition 26); the column is the first enemy column plus the depth given.
  bool is_engaged(int first_enemy_column, int depth) const;
  // Enemies: the same against the grid's first enemy column and engagement depth.
  virtual bool is_engaged() const { return false; }
  // Takes one activity from an engaged unit; whether one was taken.
  bool consume_activity(int first_enemy_column, int depth);
  bool consume_activity();
  // The reach of the unit's own action; 0 without one.
  virtual int action_range() const { return 0; }
  // The skills the unit can use in battle (its race's skills by level and its lapis skills,
  // sorted); a unit without a party member has the `skills` list.
  virtual std::vector<const skill_row_t*> known_skills() const { return skills; }
  // The ids of the skills the unit has mastered, sorted.
  virtual std::vector<std::int32_t> mastered_skills() const { return {}; }
  // The name in its side's colour tag.
  std::string colored_name() const;

  // ---- places and positions ----
  // The middle cell of the box (integer halves); the origin on the party side and when the
  // middle column would fall below 1.
  grid_t center_cell() const;
  // Moves the logical box (and the grid's occupancy box) to a new origin.
  void set_cell(grid_t cell);
  // Moves the drawn box; the status drawer's anchor follows.
  void set_display_cell(grid_t cell);
  // The grid's offset vector for the unit's cell (the default vector removes it); true when
  // that changed.
  bool set_cell_offset(D3DXVECTOR3 offset = D3DXVECTOR3(0, 0, 0));
  // The world position of the drawn box, centre offset removed, with / without the cell offset.
  D3DXVECTOR3 display_position() const;
  D3DXVECTOR3 base_display_position() const;
  // Removes the centre offset from a world point (z part scaled unless the scale is 1).
  D3DXVECTOR3 remove_center_offset(D3DXVECTOR3 point, float z_scale) const;
  // Where the unit will stand after the given seconds of its running moves (the ground part,
  // then the height part); its position when nothing moves it or the time is not above 0.
  D3DXVECTOR3 predict_position(double seconds) const;
  // Places the body at the position plus the live shakes.
  void update_model_position();
  // Appends a shake of four phases of a quarter of `length` each.
  void push_position_modifier(double length, D3DXVECTOR3 vector);
  // Half the unit's height (its btUnit height times its scale, halved), and the point that
  // high above its world position: where cameras frame it.
  float half_height() const { return info.height * info.scale * 0.5f; }
  D3DXVECTOR3 half_height_point() const;
  // The unit's width on the grid: half width × model scale × its side's cell width.
  float width() const;
  bool contains(grid_t cell) const { return cell_box.contains(cell); }

  // ---- jobs and movements ----
  // Appends a job (a kind whose first construction value is its unit gets this unit); an
  // idle queue starts it; a unit waiting for its idle motion goes back to it.
  template <class K, class... Args>
  std::shared_ptr<K> push_job(Args&&... args) {
    const std::shared_ptr<unit_t> self = weak_from_this().lock();
    std::shared_ptr<K> job = job::make_job<K>(self, std::forward<Args>(args)...);
    if (job) jobs.pending.push_back(job);
    if (jobs.can_start_next()) jobs.start_next(battle, this);
    if (wait_for_idle) return_to_stand(false);
    return job;
  }
  // The queue's end of `job_t::finish`: when the job was the queue's current one, the next
  // job starts at once and a unit waiting for its idle motion goes back to it.
  void job_finished(job::job_t* job);
  // Files the movement in the slots of its parts (straight: both, parabola: height, horizontal:
  // ground), registers it and hands it to the battle's owner list.
  void start_move(const std::shared_ptr<move::move_t>& path);
  void start_straight_move(const move::straight_t::param_t& param);
  void start_horizontal_move(const move::straight_t::param_t& param);
  void start_parabola_move(const move::parabola_t::param_t& param);
  // No waiting or running job, no live movement, and the motion ends within 0.5 s.
  bool is_settled() const;
  // The same job and movement tests; a party unit holding a damage pose is settled at once,
  // any other unit when its motion ends within 0.5 s.
  bool is_settled_for_input() const;

  // ---- the body ----
  // Motion control (unit_motion.cpp). The skin's pack and animation of a motion name; the
  // name itself without a skin.
  skin::motion_ref_t resolve_motion(const std::string& name) const;
  // A motion by name; false without a skin. A missing motion falls back to the idle motion
  // when started from 0 (looping or once, as asked).
  bool play_motion(const std::string& name, double start = 0.0, bool loop = false);
  bool play_motion_ex(const skin::motion_ref_t& ref, double start, bool loop);
  // Starts the motion ("*" is the idle motion) after the enemy's idle reset; releases the idle
  // speeds; the unit then waits to go back to its idle motion.
  bool play_motion_ref(const skin::motion_ref_t& ref, double start, bool loop);
  // Back to the idle motion once no job waits or runs (unless forced) and the current motion
  // is over; otherwise the unit keeps waiting for it.
  void return_to_stand(bool force = false);
  // The idle motion looping (kept when it already loops) with its speed: frozen when dead,
  // else a random 0.95 to 1.05 so that idle units never move in step. Needs a skin.
  void start_idle();
  // Enemies: the idle motion "stand" when normal, else "stand_2"; nothing for party units or
  // when unchanged.
  void set_idle_variant(bool normal);
  // Seconds left of the current motion (just below its length at its start); 0 without a skin.
  double motion_remaining() const;
  // Whether the current motion ends within t seconds (a looping one without a pending
  // callback has ended; so has every motion of a unit without a skin).
  bool motion_ends_within(double t) const;
  // Moves the body out of the unit (which is left without one) for a departure to show it.
  std::shared_ptr<skin::skin_t> release_skin();

  // Reactions (unit_reactions.cpp). The voice of a battle situation with the race ids of the
  // party members concerned (situations 103 and 104); silent without a voice prefix, after a
  // fall (but for 31), asleep (but for 25) or under condition 15 (but for 29).
  bool speak(int situation, std::vector<std::int32_t> ids = {});
  // 103 and 104 shuffle the ids first.
  bool speak_shuffled(int situation, std::vector<std::int32_t> ids);
  // Battle voice n ("%sB%02d" with n - 1), or the one sound of a prefix beginning with '*'.
  bool play_voice(int n);
  // Voice base + a random step below count, falling back to base.
  bool play_random_voice(int base, unsigned count);
  // The damage pose for the duration and a colour flash fading to white in 0.5 s (0: red,
  // unless a damage motion plays).
  bool play_damage(double duration, std::uint32_t colour);
  // The end of the damage pose once its hold has run out.
  void end_damage_pose();
  // A tint registered with the body's colour factors; detached while there is no body.
  std::shared_ptr<D3DXCOLOR> push_color(const D3DXCOLOR& colour = D3DXCOLOR(1, 1, 1, 1));
  // An opacity factor the body multiplies while its holder keeps it; detached without a body.
  std::shared_ptr<float> push_alpha(float alpha);
  // Attaches an effect under an id, following the unit at the offset; returns the effect the
  // id held before. Mode 1 or 2 dims it after 1.2 s (2 also stops its emission).
  std::shared_ptr<CEffect> grant_effect(int id, std::shared_ptr<CEffect> effect, D3DXVECTOR3 offset, int mode);
  // Removes the id's entry and returns its effect.
  std::shared_ptr<CEffect> take_granted_effect(int id);

  // The unit information shown while the pointer rests on the unit: shown while any holder
  // keeps the token handed out.
  std::shared_ptr<int> info_display();
  bool info_shown() const { return !info_token_.expired(); }

  // The status panel of a party unit, as far as the command input places it: whether its
  // unit has a command, its place and the count of places; a changed place re-lays it out.
  struct status_panel_t {
    bool has_command = false;
    int place = 0, count = 0;
    int layouts = 0;  // re-layouts so far
    // True when the state changed (and the panel was re-laid out).
    bool set_place(bool command, int at, int of);
  };

  // ---- fields ----
  phase_host_t* system;  // the battle system (its grid, unit list, dear gauge, tallies)
  core_t* battle;
  int group;
  std::uint8_t extra_flag;
  std::int32_t race_id;
  // Copies of the unit's btRace and btUnit rows: a unit may outlive the battle's tables.
  race_row_t race;
  unit_row_t info;
  conditions_t conditions;
  std::int32_t level;
  box_t cell_box{};
  box_t display_box{};
  std::shared_ptr<box_t> occupancy;  // large units only: mirrors `cell_box` on the grid
  D3DXVECTOR3 position{0, 0, 0};
  D3DXVECTOR3 center_offset{0, 0, 0};  // in cells
  std::shared_ptr<skin::skin_t> skin;
  skin::motion_ref_t idle_motion{{}, "stand"};
  std::uint8_t dead = 0;
  std::shared_ptr<double> idle_speed;
  std::shared_ptr<double> frozen_speed;
  std::uint8_t wait_for_idle = 1;
  double damage_hold = 0;        // seconds the damage pose is still held
  double damage_end_length = 0;  // the length of "damage_03", read on first use
  job::static_queue_t jobs;
  std::weak_ptr<move::move_t> move_a;  // the ground part of the running movement
  std::weak_ptr<move::move_t> move_b;  // the height part
  double age = 0;                      // seconds advanced while the battle clock ran
  std::shared_ptr<skin::motion_set_t> motions;
  std::shared_ptr<status_drawer_t> status_drawer;
  struct granted_effect_t {
    std::shared_ptr<CEffect> effect;
    D3DXVECTOR3 offset{0, 0, 0};
  };
  std::map<int, granted_effect_t> granted_effects;
  std::unique_ptr<std::deque<position_modifier_t>> position_modifiers;
  float points[2] = {0, 0};      // HP, MP
  float max_points[2] = {0, 0};  // maximum HP, MP
  float stats[4] = {};           // attack, guard, magic, shield of the race at the level

  // What the command screens and the enemy's choice keep on a unit.
  std::shared_ptr<status_panel_t> status_panel;
  float skin_size_ratio = 8.0f;  // the ratio of the body's two size values
  bool action_lock = false;
  double delay = 0;          // party units: a positive delay makes them ready for a turn
  bool idle_variant = true;  // enemies: "stand" (true) or "stand_2"
  std::string voice_prefix;
  std::string name;
  std::int32_t activity = 0;  // enemies: turns until the unit acts
  D3DXVECTOR3 cell_offset{0, 0, 0};
  std::int32_t list_index = 0;
  std::uint32_t flags = 0;  // bit 0: guarding (damage halved until its side's next resolution)
  std::vector<const skill_row_t*> skills;
  std::uint8_t display_flags = 0;
  D3DXVECTOR3 model_position{0, 0, 0};  // where the body was last placed
  int last_situation = 0;  // the situation of the last voice played
  int last_voice = 0;      // the number of the last battle voice tried

 private:
  std::weak_ptr<int> info_token_;
};

// The process-wide depth-order token: the unit list orders bodies by depth while anyone
// holds it (the party's command screens do).
std::shared_ptr<int> acquire_depth_token();
bool depth_token_held();

// Shuffles the list with the global generator and returns the first unit that spoke.
std::shared_ptr<unit_t> speak_by_random_unit(std::vector<std::shared_ptr<unit_t>> units, int situation,
                                             const std::vector<std::int32_t>& ids = {});
std::shared_ptr<unit_t> speak_by_random_unit(const std::vector<std::weak_ptr<unit_t>>& units, int situation,
                                             const std::vector<std::int32_t>& ids = {});
// Situations 103 and 104: the race ids of the units (0 for a gone one), shuffled; else none.
std::vector<std::int32_t> speech_ids(int situation, const std::vector<std::weak_ptr<unit_t>>& units);

// Where battle voices and the sounds of '*' prefixes play (kind 16 voices, 14 sound
// effects); true when one played. Null restores the sound system.
using voice_sink_t = bool (*)(const char* name, int kind);
void set_voice_sink(voice_sink_t sink);
// The program clock's time until which the ending waits after voice 31.
double& ending_voice_until();

}  // namespace velmora::battle
