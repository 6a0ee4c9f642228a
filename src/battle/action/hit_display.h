// What the hit displays of an action's timeline read from its outcome without showing
// anything themselves: the line the battle log gives the action, the hit effect raised for a
// strong or close-up hit, and the share of an amount one hit of several pops.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "battle/action/action.h"
#include "core/checked_format.h"
#include "platform/gpu/d3dx_math.h"

namespace velmora::battle {

// Battle text `number` of group 0 formatted with the values (checked against the text's
// conversions; the empty text when the number is missing).
std::string bt_text_line(std::int32_t number, std::initializer_list<format_value_t> values);

// The action's log line (battle texts 53 to 59 with the coloured names, the skill's display
// name and the target cell counted from the first enemy column), composed when the timeline
// is built; empty when the action's actor has gone or the text is missing.
std::string action_log_line(const action_t& action, std::int32_t first_enemy_column);

// The hit effect code raised for flag 0x100 or 0x2000000 or close-up mode: 100, 110, 120, 130
// become 101 ... 131 (102 ... 132 with 0x2000000), 101 ... 131 become 102 ... 132; other codes
// stay.
std::int32_t upgrade_effect_code(std::int32_t code, std::uint32_t flags, bool close_up);

// One hit's share of an amount shown over the hits left (this one included): amount / left,
// and the amount still to show after it (never below 0).
struct hit_share_t {
  std::int32_t share;
  std::int32_t rest;
};
hit_share_t hit_share(std::int32_t amount, std::int32_t left);

// Log lines the knock-back display composes and the outcome display pushes, so that they
// follow the action's damage lines.
using pending_texts_t = std::shared_ptr<std::vector<std::string>>;

// The two points beside a box a camera keeps in view for a unit standing there: three
// quarters of its height above the box's last row, half its width outside either column.
void unit_side_points(const unit_t& unit, const box_t& box, std::vector<D3DXVECTOR3>& out);

// At the actor's first hit: a chain break resets the hit and kill counters; each target
// shows its comment effect, speaks or cries out and a revived one stands up again; units
// called in leap onto the field.
struct hit_moment_t {
  phase_host_t* host = nullptr;
  std::shared_ptr<action_t::responses_t> outcome;
  std::shared_ptr<std::vector<action_t::reinforcement_t>> reinforcements;
  std::uint32_t flags = 0;
  std::int32_t element = 0;
  void operator()(const std::shared_ptr<unit_t>& actor) const;
};

// One hit of the skill motion on every target: its effect, its share of the numbers (with
// numbers per hit), the party's hit chain and the damage reaction.
struct action_t::reaction_proc_t {
  phase_host_t* host = nullptr;
  std::shared_ptr<responses_t> outcome;
  std::int32_t hit_effect = 0;
  bool party_actor = false;
  bool per_hit = false;
  std::int32_t left = 1;  // the hits left, this one included
  bool stronger = false;  // flag 0x2000000
  std::int32_t element = 0;
  double display_length = 0.5;
  void operator()(const std::shared_ptr<unit_t>& actor) const;
};

// At the first hit: the units knocked back slide onto their new cells; their lines wait in
// the pending texts.
struct knock_back_display_t {
  phase_host_t* host = nullptr;
  std::shared_ptr<action_t::responses_t> outcome;
  std::int32_t first_enemy_column = 1;
  pending_texts_t pending;
  void operator()(const std::shared_ptr<unit_t>& actor) const;
};

// After the last hit: the whole numbers (without numbers per hit), misses, gauges, voices,
// falls, condition lists, the drain and the pending lines; then the step-backs and entrances.
struct outcome_display_t {
  phase_host_t* host = nullptr;
  std::shared_ptr<action_t::responses_t> outcome;
  bool party_actor = false;
  double phase_times[3] = {0, 0, 0};
  D3DXVECTOR3 centre{0, 0, 0};
  bool per_hit = false;
  pending_texts_t pending;
  void operator()(const std::shared_ptr<unit_t>& actor) const;
};

// Units stepping back for a called unit, then the split-off and called units jumping in,
// with the camera on all of them.
struct step_back_display_t {
  phase_host_t* host = nullptr;
  std::shared_ptr<action_t::responses_t> outcome;
  double step_back_time = 0;
  double entrance_time = 0;
  void operator()(const std::shared_ptr<unit_t>& actor) const;
};

// The log line of a condition list: the name, the header text, the conditions' names joined
// by text 89 and the closing text. A list of one kind drops the ids of the other first;
// ids without a name (the "all of a kind" marks) are left out, and nothing is logged when
// no name is left.
enum class condition_kind_t { any, bad, good };
void log_condition_names(phase_host_t& host, const std::string& name, std::int32_t header,
                         std::vector<std::int32_t> ids, condition_kind_t kind, std::int32_t closing);

}  // namespace velmora::battle
