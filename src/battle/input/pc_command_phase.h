// The party's command phase (phase 7, "pc_command"): it drives the chain of command
// screens, keeps the command list of the turn and, when the last screen closes, ends; its
// result is the escape verdict (race id of the escaping unit, negative when the escape
// fails, 0 for none).
#pragma once

#include <cmath>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gamedata/bt_rows.h"

#include "battle/action/action.h"
#include "battle/input/command_host.h"
#include "battle/input/input_screen.h"
#include "battle/phase/root_phase.h"
#include "core/random.h"

namespace velmora::battle {

// A phase driven by screens: the chain below it, its path name and the deepest screen.
class input_phase_t : public root_phase_t, public input_parent_t {
 public:
  input_phase_t(phase_host_t& system, int side, int id, const char* name);

  // Makes a screen the top of the chain (the previous one is released).
  void open_screen(const std::shared_ptr<input_sub_phase_t>& screen);
  // Recomputes the chain after any change: the path name, `leave` and `enter` as the
  // deepest screen changes, and a zero-elapsed next pass.
  void refresh_chain();
  // The command-input token taken; the phase ends when no screen is left.
  void step(const advancer::advance_context_t& context) override;

  // This phase as the parent screens hang from.
  std::weak_ptr<input_parent_t> as_parent();
  command_host_t& host() { return *host_; }

  const char* base_name;
  std::string path;
  std::shared_ptr<input_sub_phase_t> current_screen;
  std::shared_ptr<int> command_input_token;

 private:
  std::shared_ptr<command_host_t> host_;
};

// The live command-input token, when command input is going on.
std::shared_ptr<int> command_input_token();

// What a command does: a skill row (all zero when empty), the item used (none for a
// skill), the costs and the texts shown for it.
struct action_record_t {
  skill_row_t skill{};
  const item_row_t* item = nullptr;
  std::int32_t hp_cost = 0, mp_cost = 0;
  std::string display_name, description;
};

// One command of the party's turn.
struct command_t {
  std::uint8_t automatic = 0;
  std::uint32_t seed = 0;
  std::shared_ptr<unit_t> subject;
  D3DXVECTOR3 position{NAN, NAN, NAN};
  std::int32_t verb = -1;
  grid_t target{0, 0};
  std::int32_t area = 0;
  action_record_t action;
};

class pc_command_phase_t;
// Makes the first command screen of a turn; without one the phase has nothing to ask.
using first_screen_factory_t = std::function<std::shared_ptr<input_sub_phase_t>(pc_command_phase_t&)>;
first_screen_factory_t& first_command_screen();

class pc_command_phase_t : public input_phase_t {
 public:
  explicit pc_command_phase_t(phase_host_t& system);
  ~pc_command_phase_t() override;
  int result() const override;
  bool can_begin(const advancer::advance_context_t& context) override;
  void begin(const advancer::advance_context_t& context) override;
  void leave() override;

  bool begin_command(const std::shared_ptr<unit_t>& unit, bool step_out);
  void commit_command(bool step_out);
  bool undo_last_command(bool step_back);
  bool undo_given_commands();
  bool has_command(const unit_t& unit) const;
  std::shared_ptr<unit_t> command_subject(std::size_t index) const;
  std::map<const item_row_t*, int> reserved_items() const;
  // The deepest screen moves the camera back to its view; whether it moved.
  bool reset_camera();
  void toggle_interrupt();
  // Gives every party unit's status panel its place: the commanded ones at their command
  // index, the others after them in the unit manager's order.
  void arrange_status_panels();
  // The command's line of the debug overlay: empty past the list.
  std::string debug_line(std::size_t index) const;

  // The unit's default action (its default-action row as it stands, the row the attack
  // list offers), as a command's action record.
  static action_record_t default_action(const unit_t& unit);
  // The action record of a skill row with the two costs given.
  static action_record_t action_from_row(const skill_row_t& row, std::int32_t hp_cost, std::int32_t mp_cost);

  std::vector<std::unique_ptr<command_t>> commands;
  std::int32_t expected_count = 0;
  std::int32_t automatic_count = 0;
  bool escape_attempted = false;
  bool interrupt = false;
  std::unique_ptr<command_t> under_edit;
  std::deque<std::weak_ptr<unit_t>> subject_order;
  std::shared_ptr<grid_t> subject_cell;
  std::shared_ptr<void> grid_flags;
  // The debug watch lines (commands 9 down to 0), the status display tokens of kinds 1 and
  // 2 (entry 0 stays empty), the conditions drawer's token, the elemental relation panel,
  // the battle log's group -1 and the subject's status-panel token.
  std::vector<int> debug_keys;
  std::shared_ptr<void> presentation[3];
  std::shared_ptr<void> condition_display;
  std::shared_ptr<int> elemental;
  std::shared_ptr<int> log_token;
  std::shared_ptr<void> subject_status;
  // Held while the party chooses: the unit bodies' far depths are quantised meanwhile.
  std::shared_ptr<int> depth_token;
  // The actions the last `leave` made and handed to the action execution.
  action_list_t actions;
  int escape_result = 0;

  // Moves the unit to its drawn place: straight in the seconds given, or along the ground
  // in 0.2 s with a hop of height 2.0.
  void move_to_place(unit_t& unit, double seconds, bool hop);

 private:
  void to_back(const std::shared_ptr<unit_t>& unit);
  void preload_pictures();
  mutable bool result_asked_ = false;
  mutable int result_ = 0;
};

// A unit under condition 12 without conditions 11 and 13: it acts on its own.
bool is_confused(const unit_t& unit);
// The second process-wide generator: confusion rolls and random re-insertions.
Xorshift128& confusion_random();

}  // namespace velmora::battle
