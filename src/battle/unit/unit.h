// The battle unit, as far as the phases, the movement paths and the job queue use it: side,
// race, HP and MP, the cell box, the world position, the two move references, the job queue
// and the readiness tests. The unit presentation (models, motions, voices, status drawers)
// builds on this.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "battle/grid/grid_types.h"
#include "battle/move/paths.h"
#include "gamedata/bt_rows.h"
#include "battle/unit/conditions.h"
#include "battle/unit/job.h"
#include "framework/advancer.h"
#include "platform/gpu/d3dx_math.h"

class CEffect;

namespace velmora {
class core_t;
}

namespace velmora::battle {

class grid_manager_t;
class status_drawer_t;

class unit_t : public std::enable_shared_from_this<unit_t> {
 public:
  // `battle` holds the registries and the owner list that jobs and paths join.
  explicit unit_t(core_t* battle = nullptr) : battle(battle) {}
  virtual ~unit_t() = default;
  unit_t(const unit_t&) = delete;
  unit_t& operator=(const unit_t&) = delete;

  bool alive() const { return hp >= 1.0f; }
  bool is_party() const { return side == 1; }
  // No queued or current job, no live move in either reference, the motion ends within 0.5 s.
  bool is_settled() const;
  // No action lock, no current or pending job, and a party unit with a positive delay or a
  // motion that ends within 0.5 s.
  bool is_ready_for_turn() const;

  void update_model_position() { ++model_updates; }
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
  // unless a damage motion plays); false without a skin.
  bool play_damage(double duration, std::uint32_t colour);
  // The reactions' share of the per-frame advance: the damage hold runs down and ends the
  // pose, granted effects follow the unit.
  void advance_reactions(const advancer::advance_context_t& context);
  // Stand-in skin motions: a motion plays when its length is known. An enemy first goes
  // back to its normal idle motion.
  bool play_motion(const std::string& name);
  // Enemies: the idle motion "stand" when normal, else "stand_2" (the enemy's plate chooses
  // it by the unit's place on the grid); nothing for party units or when unchanged.
  void set_idle_variant(bool normal);
  void reset_idle() { set_idle_variant(true); }
  double motion_length(const std::string& name) const;
  // Back to the standing motion unless busy.
  void return_to_stand(bool force = false);

  // Puts the box's origin on the cell, keeping its size.
  void set_cell(grid_t cell);
  // The box the unit is drawn at.
  void set_display_cell(const box_t& cell_box) { display_box = cell_box; }
  // Enemies: an activity count of 1 or more, and the box before the first enemy column
  // plus the far depth (or condition 26).
  bool is_engaged(int first_enemy_column, int far_depth) const;
  // Takes one activity from an engaged unit; whether one was taken.
  bool consume_activity(int first_enemy_column, int far_depth);
  // The name in its side's colour tag.
  std::string colored_name() const;

  // Files the path in the move references of its axes, registers it for updates and hands
  // it to the battle's owner list.
  void start_move(const std::shared_ptr<move::move_t>& path);
  void start_straight_move(const move::straight_t::param_t& param);
  void start_horizontal_move(const move::straight_t::param_t& param);
  void start_parabola_move(const move::parabola_t::param_t& param);
  // Where the unit will stand after the given seconds of its running moves (the horizontal
  // one, then the vertical one); its position when nothing moves it or the time is not
  // above 0.
  D3DXVECTOR3 predict_position(double seconds) const;

  // Appends a job to the queue; an idle queue starts it.
  template <class K, class... Args>
  std::shared_ptr<K> push_job(Args&&... args) {
    std::shared_ptr<unit_t> self = weak_from_this().lock();
    auto job = std::make_shared<K>(std::forward<Args>(args)...);
    jobs.pending.push_back(job);
    if (self && !jobs.has_current() && !jobs.pending.empty()) jobs.start_next(*this);
    if (waiting_for_stand) return_to_stand(false);
    return job;
  }
  // The queue's end of `job_t::finish`.
  void job_done(job::job_t* job);

  // HP 1 or more and none of the conditions 11, 12, 13.
  bool can_act() const;
  // The middle cell of the box (integer halves; the box origin when the column is below 1).
  grid_t center_cell() const;
  // The logical cell box, origin column and row first.
  box_t get_cell_box() const { return box; }
  bool contains(grid_t cell) const { return box.contains(cell); }
  // Puts the box (size × size cells of the btUnit row) at a cell and the world position on
  // that cell of the grid.
  void set_cell(grid_t cell, const grid_manager_t* grid);
  // The unit's width on the grid: horizontal extent × model scale × its side's cell width.
  float width() const;
  // When the unit is engaged and has an activity left, takes one.
  bool consume_activity();
  virtual bool is_engaged() const { return false; }
  // The reach of the unit's own action; 0 without one.
  virtual int action_range() const { return 0; }
  // The skills the unit can use in battle (its race's skills by level and its lapis skills,
  // sorted); a unit without a party record has the `skills` list.
  virtual std::vector<const skill_row_t*> known_skills() const { return skills; }
  // The ids of the skills the unit has mastered, sorted.
  virtual std::vector<std::int32_t> mastered_skills() const { return {}; }
  // The unit's default action: its weapon's attack, or the generic attack (0x6100001 when
  // bit 2 of its btUnit row's flags is set, else 0x6100000), the first row of its id.
  virtual skill_row_t default_action_row() const;
  // A tint (four floats) registered with the model's colour modifiers; detached (kept by
  // nobody but the caller) while the unit has no model.
  std::shared_ptr<D3DXCOLOR> push_color();
  // Attaches an effect under an id, following the unit at the offset; returns the effect the
  // id held before. Mode 1 or 2 dims it after 1.2 s (2 also stops its emission).
  std::shared_ptr<CEffect> grant_effect(int id, std::shared_ptr<CEffect> effect, D3DXVECTOR3 offset, int mode);
  // Removes the id's entry and returns its effect.
  std::shared_ptr<CEffect> take_granted_effect(int id);
  // Writes the unit's state back to its record (party units: HP and MP).
  virtual void write_back() {}

  // The point at half the unit's height (height x model scale of its btUnit row, halved)
  // above its world position: where cameras frame it.
  D3DXVECTOR3 half_height_point() const;
  // The world position of the drawn cell box (with the cell offsets); the unit's world
  // position without a grid.
  D3DXVECTOR3 display_position(const grid_manager_t* grid) const;
  // The cell offset (the default vector removes it), kept on the grid's cell of the unit;
  // true when the drawn position changed.
  bool set_cell_offset(grid_manager_t* grid, D3DXVECTOR3 offset = D3DXVECTOR3(0, 0, 0));

  // The unit information shown while the pointer rests on the unit: shown while any holder
  // keeps the token handed out.
  std::shared_ptr<int> info_display();
  bool info_shown() const { return !info_token_.expired(); }

  // The status panel of a party unit, as far as the command input places it: whether its
  // unit has a command, its place and the count of places; a changed place re-lays it out.
  // While the unit is the command subject the panel keeps the subject token handed out.
  struct status_panel_t {
    bool has_command = false;
    int place = 0, count = 0;
    int layouts = 0;  // re-layouts so far
    std::weak_ptr<int> subject;
    // True when the state changed (and the panel was re-laid out).
    bool set_place(bool command, int at, int of);
    std::shared_ptr<int> subject_token();
    bool is_subject() const { return !subject.expired(); }
  };
  std::shared_ptr<status_panel_t> status_panel;
  // The unit's status drawer (panel or plate) and the ratio of its model's two size values
  // that scales what is drawn over it (the model stand-in keeps a fixed one).
  std::shared_ptr<status_drawer_t> status_drawer;
  float skin_size_ratio = 8.0f;

  core_t* battle;
  int side = 1;
  std::int32_t race_id = 0;
  std::int32_t unit_id = 0;
  int level = 1;
  float hp = 1, mp = 0, max_hp = 1, max_mp = 0;
  box_t box{};
  box_t display_box{};
  D3DXVECTOR3 box_size{0, 0, 0};  // what the grid subtracts for the unit's extent
  D3DXVECTOR3 position{0, 0, 0};
  std::weak_ptr<move::move_t> horizontal_move;
  std::weak_ptr<move::move_t> vertical_move;
  job::queue_t jobs;
  bool action_lock = false;
  bool waiting_for_stand = false;
  double delay = 0;        // party units: a positive delay makes them ready for a turn
  double motion_left = 0;  // seconds until the current motion ends
  std::string motion = "*";  // "*" stands for the idle motion
  std::string idle_motion = "stand";
  bool idle_variant = true;  // enemies: "stand" (true) or "stand_2"
  std::string voice_prefix;
  std::string name;
  std::uint32_t row_flags = 0;  // the flags of the unit's btUnit row
  float depth_offset = 0;       // rows the unit stands off its cell
  std::int32_t activity = 0;
  bool marked = false;          // a key enemy
  bool pending_result = false;  // a defeat not yet handed to the battle
  int results_flushed = 0;
  conditions_t conditions;
  // Opacity factors the unit's model multiplies (each lasts while its holder keeps it) and
  // the model's display flags.
  std::vector<std::weak_ptr<float>> opacity;
  std::uint8_t display_flags = 0;
  std::shared_ptr<float> push_alpha(float initial) {
    auto factor = std::make_shared<float>(initial);
    opacity.push_back(factor);
    return factor;
  }
  int model_updates = 0;
  int last_situation = 0;  // the situation of the last voice played
  int last_voice = 0;      // the number of the last battle voice tried
  float stats[4] = {};     // attack, guard, magic, shield
  float offsets[8] = {};   // the stats' addends, then their rates (battle-only modifiers)
  D3DXVECTOR3 cell_offset{0, 0, 0};
  std::int32_t list_index = 0;
  race_row_t race_row{};
  unit_row_t unit_row{};
  std::vector<const skill_row_t*> skills;
  std::vector<std::weak_ptr<D3DXCOLOR>> colors;
  struct granted_effect_t {
    std::shared_ptr<CEffect> effect;
    D3DXVECTOR3 offset{0, 0, 0};
  };
  std::map<int, granted_effect_t> granted_effects;
  double damage_hold = 0;        // seconds the damage pose is still held
  double damage_end_length = 0;  // the length of "damage_03", read on first use
  std::map<std::string, double> motion_lengths;  // stand-in skin: the unit's motions

 private:
  std::weak_ptr<int> info_token_;
};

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
