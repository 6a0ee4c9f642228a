// How one command screen opens the next. The screens of the chain are made here, in one
// place, so that every screen can open every other without knowing its class.
#include "battle/command/command_screen.h"
#include "battle/input/command_host.h"
#include "battle/input/pc_command_phase.h"

namespace velmora::battle {

screen_context_t pc_command_sub_phase_t::child_context() {
  return screen_context_t{*command_phase, weak_from_this(), weak_from_this()};
}

screen_context_t pc_command_sub_phase_t::sibling_context() {
  return screen_context_t{*command_phase, opener(), parent};
}

namespace {

// A screen whose class is not there: nothing opens, and the player hears the refusal.
std::shared_ptr<input_sub_phase_t> refuse(pc_command_sub_phase_t& screen) {
  screen.command_phase->host().play("se003");
  return nullptr;
}

}  // namespace

std::shared_ptr<input_sub_phase_t> pc_command_sub_phase_t::open_verb() { return refuse(*this); }
std::shared_ptr<input_sub_phase_t> pc_command_sub_phase_t::open_skill() { return refuse(*this); }
std::shared_ptr<input_sub_phase_t> pc_command_sub_phase_t::open_supply() { return refuse(*this); }
std::shared_ptr<input_sub_phase_t> pc_command_sub_phase_t::open_omni() { return refuse(*this); }
std::shared_ptr<input_sub_phase_t> pc_command_sub_phase_t::open_auto() { return refuse(*this); }
std::shared_ptr<input_sub_phase_t> pc_command_sub_phase_t::open_escape() { return refuse(*this); }
std::shared_ptr<input_sub_phase_t> pc_command_sub_phase_t::open_target() { return refuse(*this); }
std::shared_ptr<input_sub_phase_t> pc_command_sub_phase_t::replace_with_notice(const basic_string_t<char>&) {
  return refuse(*this);
}

}  // namespace velmora::battle
