/*
 * Links the player's input screens into a chain and fills a screen's slots with what it shows and
 * reacts with. A chain change swaps a child pointer first and then asks the phase to refresh,
 * which is where leave() and enter() get called. Widgets and cell areas are created here and held
 * in slots, so leave() gives up a screen's hold on its whole presentation in one sweep.
 */
#include "battle/input/input_screen.h"

#include <cfloat>
#include <cmath>

#include "battle/input/camera_scroll.h"
#include "battle/input/pc_command_phase.h"
#include "battle/unit/unit.h"

namespace velmora::battle {

bool is_alive_t::operator()(const unit_t& unit) const { return unit.points[0] >= 1.0f; }
bool is_dead_t::operator()(const unit_t& unit) const { return unit.points[0] < 1.0f; }

input_sub_phase_t::input_sub_phase_t(const screen_context_t& context, const char* name)
    : root(context.phase), name(name), parent(context.parent), opener_(context.opener) {
  set_priority(kPriority);
  // The request is kept for the life of the screen, not in a slot, so leave() does not give it up.
  cursor_request_ = root.system.core().push_cursor(1);
}

input_sub_phase_t::~input_sub_phase_t() = default;

command_host_t& input_sub_phase_t::host() const { return root.host(); }
core_t& input_sub_phase_t::core() const { return root.system.core(); }
grid_manager_t* input_sub_phase_t::grid() const { return root.system.grid(); }

void input_sub_phase_t::leave() {
  for (int slot : {0, 1, 2, 3, 5, 4, 6, 7}) slots[slot].reset();
}

void input_sub_phase_t::install(const std::shared_ptr<input_sub_phase_t>& screen) {
  if (screen) core().advancables.add(screen);
}

void input_sub_phase_t::open_child(const std::shared_ptr<input_sub_phase_t>& screen) {
  // Keeps this screen alive to the end of the call, since dropping the old child and refreshing
  // the chain can release its other owners.
  auto keep = shared_from_this();
  install(screen);
  auto previous = std::move(child);
  child = screen;
  previous.reset();
  root.refresh_chain();
}

// Hangs the new screen in this one's place under the same parent; if the parent is gone nothing is
// installed and the chain is only refreshed.
void input_sub_phase_t::replace_with(const std::shared_ptr<input_sub_phase_t>& screen) {
  auto keep = shared_from_this();
  if (auto p = parent.lock()) {
    install(screen);
    if (p->child.get() == this) p->child.reset();
    p->child = screen;
  }
  root.refresh_chain();
}

void input_sub_phase_t::close() {
  auto keep = shared_from_this();
  if (auto p = parent.lock()) p->child.reset();
  root.refresh_chain();
}

void input_sub_phase_t::close_back() {
  auto keep = shared_from_this();
  close();
  // Closes the opener, then the opener's opener and so on, until one has none or it is already
  // destroyed.
  for (auto screen = opener(); screen; screen = screen->opener()) screen->close();
}

void input_sub_phase_t::show_area(const cell_list_t& cells) {
  grid_manager_t* g = grid();
  if (!g) return;
  g->set_selectable(cells);
  slots[kArea] = g->add_group_cells(g->lists[2], 1, cells);
}

void input_sub_phase_t::show_box_area(const box_t& box) {
  grid_manager_t* g = grid();
  if (!g) return;
  cell_list_t cells;
  // Both corners belong to the box: x 2 to 3 and y 1 to 2 give four cells, row by row.
  for (int y = box.y0; y <= box.y1; ++y)
    for (int x = box.x0; x <= box.x1; ++x) cells.push_back({x, y});
  g->set_selectable(cells);
  slots[kArea] = g->add_group_cells(g->lists[2], 2, cells);
}

void input_sub_phase_t::attach_button(hit_test_t hit_test, on_direction_t on_direction, on_press_t on_press,
                                      on_hover_cell_t on_hover_cell) {
  auto button = std::make_shared<button_ex>(*this, std::move(hit_test), std::move(on_direction),
                                            std::move(on_press), std::move(on_hover_cell));
  core().advancables.add(std::static_pointer_cast<advancer::advancable_t>(
      std::static_pointer_cast<p_advancable_t>(button)));
  slots[kButton] = button;
}

void input_sub_phase_t::attach_camera(bool direct, std::shared_ptr<camera_setting_t> lower_bound) {
  auto widget = std::make_shared<scroll_t>(*this, direct, std::move(lower_bound));
  core().advancables.add(std::static_pointer_cast<advancer::advancable_t>(
      std::static_pointer_cast<p_advancable_t>(widget)));
  slots[kCamera] = widget;
}

bool input_sub_phase_t::reset_camera() {
  // The slot is an untyped pointer, so this cast relies on kCamera holding nothing but a scroll_t.
  auto widget = std::static_pointer_cast<scroll_t>(slots[kCamera]);
  if (!widget) return false;
  const camera_setting_t view = camera_view();
  // Only the target's x decides: less than 0.1 away counts as already there, and the slide is left
  // untouched.
  if (std::fabs(view.target_x - host().camera().target_x) < 0.1f) return false;
  widget->velocity = 0;
  widget->accumulator = 0;
  widget->wheel_speed = 0;
  widget->pressing = 1;
  widget->dragging = 0;
  widget->moved = 0;
  host().move_camera(view, 1.0f);
  return true;
}

std::shared_ptr<int> input_sub_phase_t::camera_token() {
  auto widget = std::static_pointer_cast<scroll_t>(slots[kCamera]);
  return widget ? widget->token() : nullptr;
}

void input_sub_phase_t::attach_log_scroll() {
  auto widget = std::make_shared<log_scroll_t>(root.system, host());
  core().advancables.add(widget);
  slots[kLogScroll] = widget;
}

}  // namespace velmora::battle
