// Phases whose work belongs to the command, enemy, escape and ending screens: here they
// carry their numbers, names, sides and the state the machine hands them, and end in their
// first running frame until those screens take them over.
#pragma once

#include <memory>
#include <vector>

#include "battle/input/pc_command_phase.h"
#include "battle/phase/root_phase.h"
#include "platform/gpu/d3dx_math.h"

struct lua_State;

namespace velmora::battle {

class off_guard_phase_t : public root_phase_t {
 public:
  // Side 1 when given 1, else 2; a given value above 2 means the hook has decided.
  off_guard_phase_t(phase_host_t& system, int given)
      : root_phase_t(system, given == 1 ? 1 : 2, 3, "off_guard"), hook_decided(given > 2) {}
  // With the hook's decision: a party member's line and the message box (text 36).
  void begin(const advancer::advance_context_t& context) override;
  // Ends once the player has closed the message (at once without one).
  void step(const advancer::advance_context_t& context) override;
  bool hook_decided;
  std::shared_ptr<result_page_t> message;
  std::shared_ptr<void> released;
  std::shared_ptr<int> cursor;
};

class en_think_phase_t : public root_phase_t {
 public:
  using root_phase_t::root_phase_t;
};

// The enemy's command: every enemy whose activity has run out acts, in order of its column
// (front first, equal columns at random), and has its activity refilled. Its result is the
// race of the last acting unit that can call reinforcements.
class en_command_phase_t : public en_think_phase_t {
 public:
  explicit en_command_phase_t(phase_host_t& system) : en_think_phase_t(system, 2, 8, "en_command") {}
  void begin(const advancer::advance_context_t& context) override;
  int result() const override { return stored_result; }
  int stored_result = 0;
};

// After the enemy's command one enemy of the calling race may call reinforcements, at most
// once every two enemy turns.
class en_post_command_phase_t : public en_think_phase_t {
 public:
  en_post_command_phase_t(phase_host_t& system, int command_result)
      : en_think_phase_t(system, 2, 9, "post_command"), command_result(command_result) {}
  bool can_begin(const advancer::advance_context_t& context) override;
  void begin(const advancer::advance_context_t& context) override;
  int command_result;
};

// Between the enemy's turn and the party's: the enemies that act next charge a skill in
// view of the player.
class middle_think_phase_t : public en_think_phase_t {
 public:
  middle_think_phase_t(phase_host_t& system, int side) : en_think_phase_t(system, side, 16, "middle_think") {}
  bool can_begin(const advancer::advance_context_t& context) override;
  void begin(const advancer::advance_context_t& context) override;
  void step(const advancer::advance_context_t& context) override;
  double wait_timer = 0.0;
};

// The escape's shared timeline: an opening line and its wait, the party's run off the
// field with a hop each, the screen fade, the midpoint, and the finish once the run is over
// and no party unit is busy.
class escape_common_phase_t : public root_phase_t {
 public:
  struct placed_t {
    std::weak_ptr<unit_t> unit;
    D3DXVECTOR3 position;
  };
  // The runner is the first unit with the race id.
  escape_common_phase_t(phase_host_t& system, int side, int id, const char* name, int race_id);
  void step(const advancer::advance_context_t& context) override;

  virtual bool success() const = 0;
  virtual double prepare();
  virtual void start();
  virtual void midpoint() {}
  virtual void update();
  virtual bool finish();

  int race_id;  // the escaping unit
  bool prepare_pending = true;
  bool midpoint_pending = true;
  bool fade_pending = true;
  std::shared_ptr<void> fade;
  double wait;
  double rate = 1.0;
  double progress = 0.0;
  D3DXVECTOR3 offset{42.0f, 0, 0};
  std::weak_ptr<unit_t> runner;
  std::vector<placed_t> party_standing, party_fallen, enemies_standing;
  // Each standing party member's run time (the hop's), in the shuffled order.
  std::vector<double> run_times;
};

class escape_success_phase_t : public escape_common_phase_t {
 public:
  escape_success_phase_t(phase_host_t& system, int side, int race_id)
      : escape_common_phase_t(system, side, 18, "escape_success", race_id) {}
  void begin(const advancer::advance_context_t& context) override;
  bool success() const override { return true; }
  void midpoint() override;
  bool finish() override;
};

class escape_fail_phase_t : public escape_common_phase_t {
 public:
  escape_fail_phase_t(phase_host_t& system, int side, int race_id)
      : escape_common_phase_t(system, side, 19, "escape_fail", race_id) {}
  void begin(const advancer::advance_context_t& context) override;
  void step(const advancer::advance_context_t& context) override;
  bool success() const override { return false; }
  void midpoint() override;
  bool finish() override;
  double timer = -1.0;  // the wait before the turn goes on; below 0 while the run lasts
};

// The party's command result when a member was told to run: the race id of the first such
// member when the escape succeeds, its negation when it fails ("btl_escape" decides; a
// missing or failing hook lets the party go).
std::int32_t escape_verdict(phase_host_t& system, std::int32_t race_id, lua_State* script = nullptr);

// Hides the dear gauge and the hit and kill counters, switches the dear state off, takes the
// unit effect 2500 back and, when asked, forgets the shown ids.
void stop_presentation(phase_host_t& system, bool clear_ids);

// The end of a battle: the survivors framed, a closing line, the enemies left after a victory
// fading out, the rewards settled and shown page by page, the fanfare, and the script's
// "show_result" with "BtlResult" set; the phase ends once the battle is in front again.
class ending_phase_t : public root_phase_t {
 public:
  // Side 2 after a defeat, else 1.
  ending_phase_t(phase_host_t& system, int outcome)
      : root_phase_t(system, outcome == -1 ? 2 : 1, 20, "ending"), outcome(outcome) {}
  void begin(const advancer::advance_context_t& context) override;
  void step(const advancer::advance_context_t& context) override;
  // Opens the next result page; whether one is open.
  bool show_page();

  int outcome;
  int state = 0;  // 0 settle, 1 call the script, 2 a page is open, 3 wait for the battle
  double timer = 0.3;
  bool fanfare_pending = true;
  std::shared_ptr<result_t> result;
  int lines_per_page = 0;
  std::shared_ptr<result_page_t> page;
  std::shared_ptr<void> release_next_frame;
  std::vector<std::shared_ptr<float>> fading_enemies;
  std::shared_ptr<int> cursor;
  // The player may scroll the battle log during the ending; the log shows group 0 meanwhile.
  std::shared_ptr<command_host_t> input_host;
  std::shared_ptr<log_scroll_t> log_scroll;
  std::shared_ptr<int> log_group;
};

}  // namespace velmora::battle
