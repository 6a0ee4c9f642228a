// The screens of the player's command input. Screens hang in a chain below the command
// phase: the phase holds the first screen, each screen may hold one screen below it, and
// only the deepest screen is active. A screen is an advancing object that borrows small
// widgets (buttons, camera slide, log scroll) kept in its eight presentation slots; `enter`
// runs each time it becomes the deepest screen and `leave` each time it stops being it,
// so a screen builds its presentation in `enter`.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "battle/grid/grid_manager.h"
#include "battle/input/command_host.h"
#include "battle/input/press_focus.h"
#include "framework/advancer.h"

namespace velmora::battle {

class input_sub_phase_t;
class pc_command_phase_t;
class unit_t;

// Something that can hold a child screen: the command phase or a screen.
class input_parent_t {
 public:
  std::shared_ptr<input_sub_phase_t> child;
};

// A part of the screen the pointer can rest on: `hit` names the part under a point (0
// none), `hover` gives an object held while the part is hovered, `click` handles a click.
class clickable_t {
 public:
  virtual ~clickable_t() = default;
  virtual int hit(D3DXVECTOR2 point) = 0;
  virtual std::shared_ptr<void> hover(int) { return nullptr; }
  virtual bool click(int code) = 0;
};

// Alive: HP 1 or more; dead: below 1.
struct is_alive_t {
  bool operator()(const unit_t& unit) const;
};
struct is_dead_t {
  bool operator()(const unit_t& unit) const;
};

// What a screen is made with: its command phase, the screen that opened it and the parent
// it hangs from (the phase's or a screen's).
struct screen_context_t {
  pc_command_phase_t& phase;
  std::weak_ptr<input_sub_phase_t> opener;
  std::weak_ptr<input_parent_t> parent;
};

enum input_id_t : int {
  kInputNone = -1,
  kInputUp = 1,
  kInputDown = 2,
  kInputLeft = 3,
  kInputRight = 4,
  kInputPageUp = 5,
  kInputPageDown = 6,
  kInputFirst = 9,
  kInputLast = 10,
};

class input_sub_phase_t : public advancer::advancable_t,
                          public input_parent_t,
                          public std::enable_shared_from_this<input_sub_phase_t> {
 public:
  static constexpr std::int32_t kPriority = -96;
  enum slot_t { kHelp = 0, kMenu = 1, kArea = 4, kButton = 5, kCamera = 6, kLogScroll = 7 };

  class button_t;
  class button_ex;
  class scroll_t;

  input_sub_phase_t(const screen_context_t& context, const char* name);
  ~input_sub_phase_t() override;

  void advance(const advancer::advance_context_t& context) override = 0;
  // The camera setting that belongs to this screen.
  virtual camera_setting_t camera_view() = 0;
  virtual void enter() {}
  // Releases the eight slots in the order 0, 1, 2, 3, 5, 4, 6, 7.
  virtual void leave();
  virtual std::shared_ptr<clickable_t> get_clickable() { return nullptr; }

  // Chain operations; each installs its screen and refreshes the phase's chain.
  void open_child(const std::shared_ptr<input_sub_phase_t>& screen);
  void replace_with(const std::shared_ptr<input_sub_phase_t>& screen);
  void close();
  void close_back();
  std::shared_ptr<input_sub_phase_t> opener() const { return opener_.lock(); }

  // The cells become the grid's selectable cells and shown area (group 1; a box: group 2).
  void show_area(const cell_list_t& cells);
  void show_box_area(const box_t& box);
  using hit_test_t = std::function<unsigned(D3DXVECTOR2)>;
  using on_direction_t = std::function<double(int)>;
  using on_press_t = std::function<void(int, int)>;
  using on_hover_cell_t = std::function<void(grid_t)>;
  void attach_button(hit_test_t hit_test, on_direction_t on_direction, on_press_t on_press,
                     on_hover_cell_t on_hover_cell);
  void attach_camera(bool direct = true, std::shared_ptr<camera_setting_t> lower_bound = nullptr);
  void attach_log_scroll();
  // Moves the camera back to this screen's view when it was slid away; whether it moved.
  bool reset_camera();
  std::shared_ptr<int> camera_token();
  // The menu in slot 1 shows the help text of the row under its cursor as a caption (a
  // two-line one when asked), held in slot 0: now, and whenever its cursor moves.
  void watch_cursor(bool two_lines);

  command_host_t& host() const;
  core_t& core() const;
  grid_manager_t* grid() const;

  pc_command_phase_t& root;
  const char* name;
  std::array<std::shared_ptr<void>, 8> slots;
  std::weak_ptr<input_parent_t> parent;

 protected:
  // Registers the screen with the battle's advancing registry.
  void install(const std::shared_ptr<input_sub_phase_t>& screen);

 private:
  std::weak_ptr<input_sub_phase_t> opener_;
  std::shared_ptr<int> cursor_request_;
};

// The button widget: mouse, keyboard and pad input turned into the screen's callbacks.
class input_sub_phase_t::button_t {
 public:
  virtual ~button_t() = default;
};

class input_sub_phase_t::button_ex : public button_t, public p_advancable_t {
 public:
  static constexpr std::int32_t kPriority = -98;
  button_ex(input_sub_phase_t& owner, hit_test_t hit_test, on_direction_t on_direction, on_press_t on_press,
            on_hover_cell_t on_hover_cell);
  void advance(const advancer::advance_context_t& context) override;

  command_host_t& host;
  std::shared_ptr<data_t> press_token;
  std::weak_ptr<input_sub_phase_t> owner;
  std::int32_t pressed_button = -1;
  std::uint8_t button_state[3] = {0, 0, 0};
  std::int32_t direction = -1;
  double next_repeat = -1.7976931348623157e308;
  std::int32_t last_direction = -1;
  std::uint8_t decide_was_held = 1, cancel_was_held = 1;
  std::shared_ptr<void> hover_object;
  std::shared_ptr<void> unit_info;
  const unit_t* unit_info_owner = nullptr;
  hit_test_t hit_test;
  on_direction_t on_direction;
  on_press_t on_press;
  on_hover_cell_t on_hover_cell;
  grid_t hovered_cell{0, 0};
  std::int32_t pressed_code = 0;

 private:
  int hit_at(D3DXVECTOR2 point);
  void refresh_hover(int code);
  std::shared_ptr<int> hover_cursor_;
};

// The log-scroll widget: Page Up/Down, Home, End, the pad's shoulder buttons and the wheel
// scroll the battle log while "BtlLogVisible" is on.
class log_scroll_t : public advancer::advancable_t {
 public:
  log_scroll_t(phase_host_t& battle, command_host_t& host) : battle(battle), host(host) {}
  void advance(const advancer::advance_context_t& context) override;
  phase_host_t& battle;
  command_host_t& host;
  std::int32_t key = -1;
  double repeat_timer = 0.0;
  std::int32_t wheel_accumulator = 0;
};

}  // namespace velmora::battle
