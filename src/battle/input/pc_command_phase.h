// The party's command phase (phase 7, "pc_command"): it drives the chain of command
// screens, keeps the command list of the turn and, when the last screen closes, ends; its
// result is the escape verdict (race id of the escaping unit, negative when the escape
// fails, 0 for none).
#pragma once

#include <memory>
#include <string>

#include "battle/input/command_host.h"
#include "battle/input/input_screen.h"
#include "battle/phase/root_phase.h"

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

class pc_command_phase_t : public input_phase_t {
 public:
  explicit pc_command_phase_t(phase_host_t& system);
  int result() const override { return escape_result; }
  int escape_result = 0;
};

}  // namespace velmora::battle
