/*
 * Holds what the command screens share: the interrupt button, a default camera view, and helpers
 * that hit-test the button or move the mouse to it. The button is reached through
 * lock_interrupt(); show_interrupt() takes over a live one or makes and registers a new one, and
 * leave() sends it out. Its owner callbacks go through the command phase and not through a screen,
 * so the button can pass from one screen to the next.
 */
#include "battle/command/command_screen.h"

#include <cmath>

#include "battle/input/pc_command_phase.h"
#include "framework/core.h"
#include "framework/renderer/renderables.h"

namespace velmora::battle {

pc_command_sub_phase_t::pc_command_sub_phase_t(const screen_context_t& context, const char* name)
    : input_sub_phase_t(context, name), command_phase(&context.phase) {}

void pc_command_sub_phase_t::leave() {
  input_sub_phase_t::leave();
  // The button is sent out rather than destroyed here, so show_interrupt() of a following screen
  // can still take it back.
  if (std::shared_ptr<interrupt_t> button = lock_interrupt()) button->send_out();
}

std::shared_ptr<clickable_t> pc_command_sub_phase_t::get_clickable() { return lock_interrupt(); }

void pc_command_sub_phase_t::show_interrupt() {
  // A screen that attached its own button keeps it; otherwise this one only reports the unit code
  // under the cursor.
  if (!slots[kButton]) {
    attach_button([this](D3DXVECTOR2) { return cursor_unit_code(); }, nullptr, nullptr, nullptr);
  }
  pc_command_phase_t* phase = command_phase;
  interrupt_t::owner_t owner;
  owner.dear = [phase] { return phase->system.dear_value; };
  owner.interrupt = [phase] { return phase->interrupt; };
  owner.toggle = [phase] {
    phase->toggle_interrupt();
    // Looked up after the toggle instead of being captured, and refreshed only while a command
    // screen is current.
    if (std::shared_ptr<interrupt_t> b = lock_interrupt()) {
      if (std::dynamic_pointer_cast<pc_command_sub_phase_t>(phase->current_screen)) b->refresh();
    }
  };
  owner.warp_pointer = [phase](float x, float y) { phase->host().warp_pointer(x, y); };
  owner.comment = [phase](const std::string& text) { return phase->host().push_comment(text, false); };
  // A button still sliding out from an earlier command phase is taken back; it answers to this
  // phase from now on, never to the one that made it (which may be gone).
  if (std::shared_ptr<interrupt_t> button = lock_interrupt()) {
    button->owner = std::move(owner);
    button->refresh();
    return;
  }
  const RECT view = phase->host().view_rect();
  auto button = make_interrupt(owner, static_cast<float>(view.left), static_cast<float>(view.top),
                               static_cast<float>(view.right), static_cast<float>(view.bottom),
                               phase->host().view_scale());
  core_t& battle = core();
  // Registered for advancing, for drawing and as owned by the core. Without renderables only the
  // drawing part is skipped.
  battle.advancables.add(std::static_pointer_cast<advancer::advancable_t>(button));
  if (battle.renderables) battle.renderables->drawables().add(std::static_pointer_cast<drawer::drawable_t>(button));
  battle.owned.add(std::static_pointer_cast<suicidable_t>(button));
}

camera_setting_t pc_command_sub_phase_t::default_camera_view() {
  // From the stored camera, not the one in force, which a screen may have moved here.
  camera_setting_t view = command_phase->host().stored_camera();
  if (grid_manager_t* g = grid()) {
    // Shifts the target by 7.5 for each column that the enemy side starts beyond 1: x0 3 moves it
    // by 15, x0 1 not at all.
    view.target_x = g->world_offset.x - static_cast<float>(g->extent[side_enemy].x0 - 1) * 7.5f;
    view.target_y = g->world_offset.y;
    view.target_z = g->world_offset.z;
    if (g->zoom != 1.0f) view.distance *= std::sqrt(g->zoom);
  }
  return view;
}

// A result of 0 covers a miss as well as the cases of no button or no current command screen.
int interrupt_hit(pc_command_phase_t& phase, D3DXVECTOR2 point) {
  if (!std::dynamic_pointer_cast<pc_command_sub_phase_t>(phase.current_screen)) return 0;
  std::shared_ptr<interrupt_t> button = lock_interrupt();
  return button ? button->hit(point) : 0;
}

void warp_mouse_to_interrupt(pc_command_phase_t& phase) {
  if (!std::dynamic_pointer_cast<pc_command_sub_phase_t>(phase.current_screen)) return;
  std::shared_ptr<interrupt_t> button = lock_interrupt();
  // A button that is not shown must not pull the mouse to itself.
  if (!button || !button->shown) return;
  const mouse_snapshot_t pointer = phase.host().pointer();
  button->warp_mouse(D3DXVECTOR2(pointer.x, pointer.y));
}

}  // namespace velmora::battle
