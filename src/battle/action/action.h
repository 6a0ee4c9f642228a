// One action of a side's turn: a skill (an item and a plain attack are skill rows too) of one
// unit aimed at a cell, with the outcome its resolution decides. The command phases build the
// side's list in the order the actions happen; `resolve` decides every outcome at once and
// writes it into the records, `apply` shows it. Units are referred to weakly throughout: a
// record never keeps a unit alive, and an outcome is shared with the jobs that show it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include "battle/grid/grid_types.h"
#include "gamedata/bt_rows.h"
#include "gamedata/bt_text.h"
#include "platform/gpu/d3dx_math.h"

class CEffect;

namespace velmora::textinf_t {
// A battle situation code (62 guard, 63 evasion, 64 heavy hit, ...).
using system_t = std::int32_t;
}  // namespace velmora::textinf_t

namespace velmora::battle {

namespace job {
class queue_t;
}

class phase_host_t;
class system_t;
class raw_grid_manager_t;
class unit_t;
namespace skin {
struct motion_info_t;
}
struct actor_pairs_t;
struct target_pairs_t;

// A skill row's element (0 none, 1 to 5): the battle reads the row's power base word as it.
inline std::int32_t skill_element(const skill_row_t& row) { return row.power; }

// The unset value of the battle records' integer fields.
inline constexpr std::int32_t kUnsetField = static_cast<std::int32_t>(0x80000000u);

// Where an action lands: the target cell, the cells its area covers and the world position
// of the target cell (both filled at resolution), and the points the presentation aims at.
struct target_info_t {
  grid_t cell{};
  cell_list_t cells;
  D3DXVECTOR3 center{0, 0, 0};
  std::vector<D3DXVECTOR3> points;
};

struct action_t {
  // What one target went through.
  struct response_t {
    // Response flag bits.
    static constexpr std::uint32_t kRestoredHp = 0x1, kRestoredMp = 0x2, kFlaggedMp = 0x4, kConnects = 0x8,
                                   kDamageRow = 0x10, kDamageDealt = 0x20, kNoDamage = 0x40, kStoodUp = 0x100,
                                   kFell = 0x200, kDearTrigger = 0x400, kStrongKnockBack = 0x800,
                                   kFallLogged = 0x1000;

    response_t() = default;
    // The unit's HP and MP (before and after alike), cell and cell box; zeros for an empty
    // reference.
    explicit response_t(const std::shared_ptr<unit_t>& unit);

    std::weak_ptr<unit_t> target;
    float hp_before = 0, mp_before = 0;
    float hp_after = 0, mp_after = 0;
    grid_t cell_before{};
    box_t box_before{};
    grid_t cell_after{kUnsetField, kUnsetField};
    std::int32_t amount = kUnsetField;
    std::int32_t voice_code = 0;    // 24 to 29 for conditions 10 to 15, 30 falling into danger
    std::int32_t comment_code = 0;  // 2001, 2205, 2300 ... 2350
    std::int32_t conditions_after = -1;
    std::shared_ptr<std::vector<std::int32_t>> added;
    std::shared_ptr<std::vector<std::int32_t>> cured;  // -2: all of 1 to 15, -3: all of 16 to 31
    std::shared_ptr<std::vector<std::int32_t>> shaken_off;
    std::uint32_t flags = 0;
  };

  // An enemy that split or called help: the unit, the new unit, a shared entrance value,
  // the two boxes and a flag.
  using split_call_t = std::tuple<std::weak_ptr<unit_t>, std::weak_ptr<unit_t>, std::shared_ptr<float>, box_t, box_t,
                                  bool>;
  // A unit that stepped back one column for a called unit: unit, old box, new box.
  using step_back_t = std::tuple<std::weak_ptr<unit_t>, box_t, box_t>;
  // A unit called in by a kind-420 row: the unit, its entrance value and entrance delay.
  using reinforcement_t = std::tuple<std::weak_ptr<unit_t>, std::shared_ptr<float>, double>;
  using party_positions_t = std::map<std::shared_ptr<unit_t>, D3DXVECTOR3, std::owner_less<>>;

  // The outcome of one resolved action.
  struct responses_t {
    responses_t() = default;
    // One record per target, in order.
    explicit responses_t(const std::vector<std::shared_ptr<unit_t>>& targets);

    std::vector<response_t> responses;
    std::int32_t dear_after = kUnsetField;
    std::int32_t kill_count_after = kUnsetField;
    bool moved = false;
    bool chain_break = false;
    bool no_hit = false;
    bool miss = false;
    std::int32_t chain_step = 0;
    std::int32_t column_shift = 0;
    std::int32_t column_offset = 0;
    std::shared_ptr<party_positions_t> party_positions;
    struct drain_t {
      std::int32_t amount = 0;
      std::uint32_t flags = 0;  // bit 0 HP, bit 1 MP
    };
    std::unique_ptr<drain_t> drain;
    std::shared_ptr<std::vector<split_call_t>> splits_and_calls;
    std::shared_ptr<std::vector<step_back_t>> step_backs;
    std::shared_ptr<std::multimap<std::int32_t, textinf_t::system_t>> dear_triggers;
    std::shared_ptr<std::vector<std::int32_t>> added_conditions;
    std::shared_ptr<std::vector<std::int32_t>> cured_conditions;
  };

  // `position` with a NaN x asks for where the actor will stand 0.5 s from now. Unless the
  // action is automatic, the target column is also kept relative to its side's first column.
  action_t(const std::shared_ptr<unit_t>& actor, D3DXVECTOR3 position, const skill_row_t& skill, std::uint32_t seed,
           grid_t cell, bool automatic, bool requital, bool commanded, std::pair<float, float> costs,
           const item_row_t* item);
  action_t(const action_t& other) { copy_assign(other); }
  action_t& operator=(const action_t& other) { return copy_assign(other); }
  action_t(action_t&&) = default;
  action_t& operator=(action_t&&) = default;
  ~action_t() = default;

  // Member by member; the shared outcome references are shared, not duplicated.
  action_t& copy_assign(const action_t& other);

  // The column relative to the first column of its side (the first enemy column, or the
  // party's reference column for a negative one); 0 stays 0, and so does any column of an
  // actor that no longer exists.
  std::int32_t relative_column(std::int32_t column) const;
  // Recomputes the relative column and row from the target cell (after a re-aim).
  void keep_relative_target();
  // The target cell made absolute again against the grid's first columns as they are now.
  grid_t absolute_target(const raw_grid_manager_t& grid) const;

  // The damage of a damage row (kinds 200, 203, 205) dealt by the actor to the target: 0
  // when the formula gives 0 or less, else at least 1. The pairs are those of the actor and
  // the target; `dear` is the dear bonus in percent and `v` the variation.
  static std::int32_t compute_damage(const skill_row_t& row, const unit_t& actor, const unit_t& target,
                                     const actor_pairs_t& actor_pairs, const target_pairs_t& target_pairs,
                                     std::int32_t dear, float v);

  // Decides the outcome of the side's actions (group 1 the party, 2 the enemies); the dear
  // request as accepted.
  static bool resolve(phase_host_t& system, std::vector<action_t>& actions, int group, bool dear_request);
  // A dear rise of a situation: never while dear mode is on or when suppressed; above 99 only
  // when forced or past the cap; then with the chance of the btDear row for the gauge (kept
  // in the cache until a rise succeeds). A rise sets the gauge to the row's threshold and is
  // noted in the outcome's dear triggers.
  struct dear_cache_t {
    const dear_row_t* row = nullptr;
  };
  static bool try_raise_dear(phase_host_t& system, dear_cache_t& cache, bool force, bool suppress, bool ignore_cap,
                             responses_t& outcome, textinf_t::system_t situation);
  // Appends a step highlighting the target record's cells (on a free queue or on the unit's
  // own queue). With a response list only the cells inside some response's box before stay,
  // each with its point; an empty list leaves none.
  static void push_area_highlight(job::queue_t& queue, system_t* system, const target_info_t& target,
                                  const std::vector<response_t>* responses = nullptr);
  static void push_area_highlight(unit_t& unit, system_t* system, const target_info_t& target,
                                  const std::vector<response_t>* responses = nullptr);
  static target_info_t restrict_area(const target_info_t& target, const std::vector<response_t>& responses);
  // Where a party unit stands after the outcome: its entry in the outcome's party positions,
  // else where its drawn box stands now.
  static D3DXVECTOR3 party_position(const responses_t* outcome, const unit_t& unit);
  // The seconds a party unit walks to its party position after a column shift: 0.1 s a cell
  // plus 0.2 s; the smallest normal double for a walk of a tenth of a cell or less; 0 for
  // enemies and without a shift.
  static double party_walk_time(const responses_t* outcome, const unit_t& unit);
  // The hit display a timeline calls once per hit time (hit_display.h).
  struct reaction_proc_t;
  // Shows the resolved actions.
  static void apply(std::vector<action_t>& actions, phase_host_t& system, int group, bool dear_request,
                    int first_enemy_column);

  std::weak_ptr<unit_t> actor;
  D3DXVECTOR3 position{0, 0, 0};
  std::uint32_t seed = 0;
  bool automatic = false;  // aimed when the action is resolved
  bool requital = false;   // a counter-attack the resolution inserted
  bool commanded = false;  // handed in by a command phase (or the replacement of a re-aim)
  std::int32_t element = 0;
  skill_row_t skill{};
  float hp_cost = 0;
  float mp_cost = 0;
  const item_row_t* item = nullptr;
  const skin::motion_info_t* skill_motion = nullptr;
  std::int32_t relative_col = 0;
  std::int32_t relative_row = 0;
  // 0 for a column 0, else the side the target column lay on (1 party, 2 enemies): a target
  // in its side's first column keeps relative column 0 and must still find its side again.
  std::int32_t relative_side = 0;
  target_info_t target;
  box_t grid_extent{};
  std::shared_ptr<responses_t> outcome;
  std::shared_ptr<std::vector<reinforcement_t>> reinforcements;
  std::shared_ptr<CEffect> lapsed_effect;
  double phase_times[3] = {0, 0, 0};  // knock-back slide, step-back, split-and-call
  double start_time = 0;
};

using action_list_t = std::vector<action_t>;

}  // namespace velmora::battle
