// The button widget of a command screen: edge-triggered decide and cancel, repeated
// directions, the pointer's hover over parts and cells, and mouse presses that count as a
// click only when they begin and end on a part.
#include <algorithm>
#include <cmath>

#include "battle/input/input_screen.h"
#include "battle/input/input_tests.h"
#include "battle/input/pc_command_phase.h"
#include "battle/unit/unit.h"
#include "battle/unit/unit_manager.h"
#include "platform/input/key_codes.h"

namespace velmora::battle {

namespace {

using ctx = advancer::advance_context_t;

// The direction the arrows (without Shift) or the pad's stick hold; -1 none.
int held_direction() {
  // Opposite keys cancel out, so up and down together let left or right through. Vertical wins
  // over horizontal, and with Shift held only the stick counts.
  if (!key_held(DIK_LSHIFT) && !key_held(DIK_RSHIFT)) {
    const bool up = key_held(DIK_UP), down = key_held(DIK_DOWN);
    if (up != down) return up ? kInputUp : kInputDown;
    const bool left = key_held(DIK_LEFT), right = key_held(DIK_RIGHT);
    if (left != right) return left ? kInputLeft : kInputRight;
  }
  const int sector = stick_sector();
  if (sector < 0) return -1;
  if (sector == 0) return kInputRight;
  if (sector == 4) return kInputLeft;
  // Sectors 1 to 3 count as down and those above 4 as up, so diagonals become vertical.
  return sector < 4 ? kInputDown : kInputUp;
}

}  // namespace

input_sub_phase_t::button_ex::button_ex(input_sub_phase_t& screen, hit_test_t hit, on_direction_t direction_cb,
                                        on_press_t press_cb, on_hover_cell_t hover_cb)
    : p_advancable_t(kPriority),
      host(screen.host()),
      owner(screen.weak_from_this()),
      hit_test(std::move(hit)),
      on_direction(std::move(direction_cb)),
      on_press(std::move(press_cb)),
      on_hover_cell(std::move(hover_cb)) {
  // Starts from the buttons held now, so one still down from before the screen opened is not taken
  // for a new press.
  for (int b = 0; b < 3; ++b) button_state[b] = mouse_held(b);
}

// The screen's own test goes first; code 0 from it passes the point on to the clickable. The
// result 0 means no part.
int input_sub_phase_t::button_ex::hit_at(D3DXVECTOR2 point) {
  if (hit_test) {
    if (const unsigned code = hit_test(point)) return static_cast<int>(code);
  }
  if (auto screen = owner.lock())
    if (auto clickable = screen->get_clickable()) return clickable->hit(point);
  return 0;
}

void input_sub_phase_t::button_ex::refresh_hover(int code) {
  if (code == 0) {
    hover_cursor_.reset();
    hover_object.reset();
    return;
  }
  if (auto screen = owner.lock()) {
    // The cursor is pushed once and kept while the pointer moves from part to part; resetting the
    // handle happens when no part is hit.
    if (!hover_cursor_) hover_cursor_ = screen->core().push_cursor(2);
    if (auto clickable = screen->get_clickable())
      if (auto object = clickable->hover(code)) hover_object = std::move(object);
  }
}

// Handles one kind of input after another: decide, cancel, directions, cell hover, then mouse
// buttons. A decide, a cancel or a cancelled press ends the call early, so one frame does not
// report two of them.
void input_sub_phase_t::button_ex::advance(const ctx& context_in) {
  auto& context = const_cast<ctx&>(context_in);
  if (!(context.flags & ctx::kClockRuns)) return;
  // Keep ourselves alive through callbacks that may close the screen.
  auto keep = shared_from_this();
  if (!(context.flags & ctx::kOverlayInput)) {
    hover_cursor_.reset();
    // Losing the input abandons a running press, reported as button -1. The fields are cleared
    // before the callback, so code it calls finds no press under way.
    if (pressed_button >= 0 || pressed_code != 0) {
      press_token.reset();
      pressed_code = 0;
      pressed_button = -1;
      if (on_press) on_press(-1, 0);
    }
    return;
  }

  const mouse_snapshot_t pointer = host.pointer();
  const D3DXVECTOR2 point(pointer.x, pointer.y);
  const int code = pointer.inside ? hit_at(point) : 0;
  std::uint8_t old_state[3];
  // The previous states must be saved before the refresh, as a press is found by comparing the
  // two.
  std::copy(button_state, button_state + 3, old_state);
  for (int b = 0; b < 3; ++b) button_state[b] = mouse_held(b);

  const bool decide = decide_key_held(), cancel = cancel_key_held();
  const bool decide_edge = decide && !decide_was_held, cancel_edge = cancel && !cancel_was_held;
  // Stored before the early returns below, so a key held across frames counts once.
  decide_was_held = decide;
  cancel_was_held = cancel;

  const int decide_code = pointer.inside ? code : 0;
  if (decide_edge && on_press && decide_code != 0) {
    press_token.reset();
    auto screen = owner.lock();
    auto clickable = screen ? screen->get_clickable() : nullptr;
    // The clickable may take the click itself; the press callback runs when it declines or is
    // absent.
    if (!clickable || !clickable->click(decide_code)) on_press(0, decide_code);
    return;
  }
  if (cancel_edge && on_press) {
    press_token.reset();
    on_press(1, -1);
    return;
  }

  if (on_direction) {
    const int held = held_direction();
    const double now = host.now();
    if (held >= 0) {
      // Release leaves a hugely negative time, so a new press fires at once. With a delay of 0.4
      // and a repeat of 0.1, a press at 10.0 repeats after 10.4, then about every 0.1; the
      // callback's result can lengthen a wait.
      if (now > next_repeat) {
        const bool first = !(next_repeat > 0.0);
        direction = held;
        last_direction = held;
        const double wish = on_direction(held);
        next_repeat = now + std::max(wish, first ? host.key_delay() : host.key_repeat());
      }
    } else {
      next_repeat = -1.7976931348623157e308;
      // Reports the release once, with -1.
      if (direction != -1) {
        direction = -1;
        on_direction(-1);
      }
    }
  }

  // Hover over cells and the unit on them.
  std::shared_ptr<void> info;
  const unit_t* info_owner = nullptr;
  if (pointer.inside) {
    const grid_t cell = host.cell_under_mouse();
    if (cell.x != 0 || cell.y != 0) {
      auto screen = owner.lock();
      unit_manager_t* units = screen ? screen->root.system.units() : nullptr;
      if (auto unit = units ? units->find_unit_at(cell) : nullptr) {
        info_owner = unit.get();
        // Reuses the information while the same unit stays under the pointer, and asks the host
        // when the unit changes.
        info = unit.get() == unit_info_owner ? unit_info : host.unit_info(unit);
      }
    }
    if (cell != hovered_cell) {
      // Stored before the callback, which thus runs on changes of cell and not in each frame.
      hovered_cell = cell;
      if (on_hover_cell) on_hover_cell(cell);
    }
  } else if (hovered_cell.x != 0 || hovered_cell.y != 0) {
    hovered_cell = {0, 0};
    if (on_hover_cell) on_hover_cell({0, 0});
  }
  unit_info = std::move(info);
  unit_info_owner = info_owner;

  const bool pressing = pressed_button >= 0;
  // A fresh press of button 1 calls off a running press of another button.
  if (pressing && pressed_button != 1 && button_state[1] && !old_state[1]) {
    pressed_code = 0;
    pressed_button = -1;
    press_token.reset();
    hover_object.reset();
    host.play("se002");
    if (on_press) on_press(-1, 0);
    return;
  }

  if (!pressing) {
    refresh_hover(code);
    for (int b = 0; b < 3; ++b) {
      if (!button_state[b] || old_state[b]) continue;
      // Buttons 0 and 2 must begin on a part; button 1 may begin anywhere, with -1 marking a start
      // off the parts.
      if (code == 0 && b != 1) continue;
      pressed_button = b;
      pressed_code = code != 0 ? code : -1;
      press_token = take_press_focus(*this);
      // Written into the caller's context, so whoever receives the same context afterwards sees no
      // overlay input.
      context.flags &= static_cast<std::uint8_t>(~ctx::kOverlayInput);
      return;
    }
    return;
  }

  context.flags &= static_cast<std::uint8_t>(~ctx::kOverlayInput);
  // During a press the hover shows only while the pointer is on the part where it began.
  refresh_hover(code == pressed_code ? code : 0);
  if (button_state[pressed_button]) return;
  // Focus is kept while another button is still down.
  if (!button_state[0] && !button_state[1] && !button_state[2]) press_token.reset();
  const int button = pressed_button;
  pressed_code = 0;
  pressed_button = -1;
  // The release may fall on a different part than the press, and the code under the pointer at
  // release is what gets reported. Released off the parts, button 0 or 2 reports code 0.
  const bool counts = code != 0 || button == 1;
  if (counts && button == 0) {
    auto screen = owner.lock();
    auto clickable = screen ? screen->get_clickable() : nullptr;
    if (clickable && clickable->click(code)) return;
  }
  int c = counts ? code : 0;
  if (button == 1 && c == -1) c = 0;
  if (on_press) on_press(button, c);
}

}  // namespace velmora::battle
