// The camera widget of a command screen: slides the battle camera's target x along the
// field by a mouse drag (with momentum after the release), the wheel, Shift with the left
// and right arrows, the pad's shoulder buttons and, in direct mode, the arrows alone and
// the left stick; the other camera values follow the screen's own view.
#pragma once

#include <memory>

#include "battle/input/input_screen.h"

namespace velmora::battle {

class input_sub_phase_t::scroll_t : public p_advancable_t {
 public:
  static constexpr std::int32_t kPriority = -97;
  scroll_t(input_sub_phase_t& owner, bool direct, std::shared_ptr<camera_setting_t> lower_bound);
  void advance(const advancer::advance_context_t& context) override;

  // The range [lo, hi] of the target x for a view setting.
  std::pair<float, float> range(const camera_setting_t& view) const;
  // A token that keeps the wheel from sliding the camera while it lives.
  std::shared_ptr<int> token();

  input_sub_phase_t& owner;
  command_host_t& host;
  std::shared_ptr<data_t> press_token;
  double accumulator = 0;
  std::uint8_t pressing = 1, dragging = 0, moved = 0, direct;
  double velocity = 0;
  double wheel_speed = 0;
  std::weak_ptr<int> camera_token;
  D3DXVECTOR2 drag_origin{0, 0};
  D3DXVECTOR3 drag_ground{0, 0, 0};
  std::shared_ptr<camera_setting_t> lower_bound;
};

}  // namespace velmora::battle
