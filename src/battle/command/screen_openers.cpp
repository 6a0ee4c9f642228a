// How one command screen opens the next. The screens of the chain are made here, in one
// place, so that every screen can open every other without knowing its class.
#include "battle/command/choice_direct.h"
#include "battle/command/choice_indirect.h"
#include "battle/command/command_screen.h"
#include "battle/command/question_screens.h"
#include "battle/command/verb_screen.h"
#include "battle/input/command_host.h"
#include "battle/input/pc_command_phase.h"
#include "framework/debug.h"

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

std::shared_ptr<input_sub_phase_t> pc_command_sub_phase_t::open_verb() {
  auto screen = std::make_shared<pc_choice_verb_t>(child_context());
  open_child(screen);
  return screen;
}
std::shared_ptr<input_sub_phase_t> pc_command_sub_phase_t::open_skill() {
  auto screen = std::make_shared<pc_choice_skill_t>(child_context());
  open_child(screen);
  return screen;
}
std::shared_ptr<input_sub_phase_t> pc_command_sub_phase_t::open_supply() {
  auto screen = std::make_shared<pc_choice_supply_t>(child_context());
  open_child(screen);
  return screen;
}
// The list of every skill is for developers: developer builds or the developer setting.
std::shared_ptr<input_sub_phase_t> pc_command_sub_phase_t::open_omni() {
  if (!debug_t::unlock_allowed()) return refuse(*this);
  auto screen = std::make_shared<pc_choice_omni_t>(child_context());
  open_child(screen);
  return screen;
}
std::shared_ptr<input_sub_phase_t> pc_command_sub_phase_t::open_auto() {
  auto screen = std::make_shared<pc_auto_object_t>(child_context());
  open_child(screen);
  return screen;
}
std::shared_ptr<input_sub_phase_t> pc_command_sub_phase_t::open_escape() {
  auto screen = std::make_shared<pc_escape_object_t>(child_context());
  open_child(screen);
  return screen;
}
std::shared_ptr<input_sub_phase_t> pc_command_sub_phase_t::open_target() {
  auto screen = std::make_shared<pc_choice_indirect_t>(child_context());
  open_child(screen);
  return screen;
}
// The notice takes this screen's place: its opener and its parent.
std::shared_ptr<input_sub_phase_t> pc_command_sub_phase_t::replace_with_notice(const basic_string_t<char>& text) {
  auto keep = shared_from_this();
  auto screen = std::make_shared<pc_notice_t>(sibling_context(), text);
  replace_with(screen);
  return screen;
}

}  // namespace velmora::battle
