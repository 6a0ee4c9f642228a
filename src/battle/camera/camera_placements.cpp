// The close-up blur below a computed framing, and the acting unit's hold on the camera
// while its action is shown.
#include <cmath>

#include "battle/action/action_callbacks.h"
#include "battle/camera/camera_movers.h"
#include "battle/unit/unit.h"
#include "core/log.h"

namespace velmora::battle {

void system_t::close_up_blur_at(const camera_setting_t& setting) {
  if (close_up_active()) capture_hyper_blur_at(D3DXVECTOR3(setting.target_x, setting.target_y - 2.5f, setting.target_z));
}

void system_t::return_priority_camera(unit_t& unit) {
  if (priority_camera && priority_camera->owner == &unit) release_priority_camera(false);
}

}  // namespace velmora::battle
