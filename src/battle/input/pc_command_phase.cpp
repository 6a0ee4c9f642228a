#include "battle/input/pc_command_phase.h"

#include "framework/core.h"

namespace velmora::battle {

namespace {

std::weak_ptr<int>& shared_command_input_token() {
  static std::weak_ptr<int> token;
  return token;
}

}  // namespace

std::shared_ptr<int> command_input_token() { return shared_command_input_token().lock(); }

input_phase_t::input_phase_t(phase_host_t& system, int side, int id, const char* name)
    : root_phase_t(system, side, id, name), base_name(name), host_(command_host_for(system)) {}

std::weak_ptr<input_parent_t> input_phase_t::as_parent() {
  auto self = weak_from_this().lock();
  if (!self) return {};
  return std::shared_ptr<input_parent_t>(self, static_cast<input_parent_t*>(this));
}

void input_phase_t::open_screen(const std::shared_ptr<input_sub_phase_t>& screen) {
  if (screen) system.core().advancables.add(screen);
  auto previous = std::move(child);
  child = screen;
  previous.reset();
  refresh_chain();
}

void input_phase_t::refresh_chain() {
  std::shared_ptr<input_sub_phase_t> deepest;
  if (child) {
    path = base_name;
    for (auto screen = child; screen; screen = screen->child) {
      path += ">";
      path += screen->name ? screen->name : "";
      deepest = screen;
    }
    name = path.c_str();
  } else {
    path.clear();
    name = base_name;
  }
  if (deepest != current_screen) {
    auto old = std::move(current_screen);
    if (old) old->leave();
    current_screen = deepest;
    if (deepest) deepest->enter();
  }
  system.core().first_frame = 1;
}

void input_phase_t::step(const advancer::advance_context_t&) {
  if (!command_input_token) {
    command_input_token = shared_command_input_token().lock();
    if (!command_input_token) {
      command_input_token = std::make_shared<int>(0);
      shared_command_input_token() = command_input_token;
    }
  }
  if (!child) next();
}

pc_command_phase_t::pc_command_phase_t(phase_host_t& system) : input_phase_t(system, 1, 7, "pc_command") {}

}  // namespace velmora::battle
