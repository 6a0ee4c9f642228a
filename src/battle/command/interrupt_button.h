// The dear interrupt button of the command screens: a picture near the top right of the
// battle view that slides in while a command screen is entered and out when none is. It
// is grey and cannot be clicked while the dear gauge is empty; a click switches the
// interrupt of this turn on or off. Only one button exists at a time; it belongs to the
// battle's owner list and removes itself once it has slid out.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "battle/input/input_screen.h"
#include "framework/advancer.h"
#include "framework/shape/image.h"
#include "framework/shape/image_info.h"
#include "framework/suicidable.h"

namespace velmora::graphic {
class monochrome_t;
}

namespace velmora::battle {

class interrupt_t : public drawer::drawable_t,
                    public advancer::advancable_t,
                    public clickable_t,
                    public suicidable_t {
 public:
  static constexpr int kClickId = static_cast<int>(0x80000003u);
  enum state_t : std::int32_t { kUnavailable = 0, kOff = 1, kOn = 2 };

  // What the button asks of the battle and the command phase.
  struct owner_t {
    std::function<std::int32_t()> dear;               // the battle's dear value
    std::function<bool()> interrupt;                   // the phase's interrupt flag
    std::function<void()> toggle;                      // the phase's `toggle_interrupt`
    std::function<std::shared_ptr<void>(const std::string&)> comment;  // a one-line caption
    std::function<void(float, float)> warp_pointer;    // the system pointer to a client point
  };

  // `view` the battle view (client pixels), `scale` the interface scale.
  interrupt_t(owner_t owner, float left, float top, float right, float bottom, double scale);
  ~interrupt_t() override;

  void draw() override;
  void advance(const advancer::advance_context_t& context) override;
  int hit(D3DXVECTOR2 point) override;
  std::shared_ptr<void> hover(int id) override;
  bool click(int id) override;

  // Picture, colour, scale, caption and grey filter from the dear value and the flag; the
  // button heads for its shown place.
  void refresh();
  // Heads for the hidden place; the button slides out and removes itself.
  void send_out();
  void update_hit_rect();
  // Puts the pointer on the button's middle unless it is already on it.
  void warp_mouse(D3DXVECTOR2 pointer);

  owner_t owner;
  double scale;
  std::int32_t state = kOff;
  std::int32_t shown_x, shown_y, hidden_x, hidden_y;
  float target_x, target_y;
  float start_x, start_y;
  float x, y;
  shape::image_t image;
  image_info_t picture;
  double step_time = 0;
  float hit_rect[4] = {0, 0, 0, 0};
  bool moving = false;
  bool shown = false;
  std::weak_ptr<int> hover_token;
  bool hovered = false;
  std::shared_ptr<void> comment;
  std::shared_ptr<graphic::monochrome_t> grey_filter;

 private:
  void head_for(float tx, float ty);
};

// The one live button, or none.
std::shared_ptr<interrupt_t> lock_interrupt();
// Makes the button (refreshed at once) and keeps it as the live one; the caller registers
// it and hands it to the battle's owner list.
std::shared_ptr<interrupt_t> make_interrupt(interrupt_t::owner_t owner, float left, float top, float right,
                                           float bottom, double scale);

}  // namespace velmora::battle
