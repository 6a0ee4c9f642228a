#include "battle/presentation/flash_blur.h"

#include "battle/presentation/hyper_blur.h"

namespace velmora::battle {

flash_blur_t::flash_blur_t(system_t& system, const D3DXVECTOR3& point, float value, bool world)
    : position(system.add_blur_source(point, world, value, true)) {}

void flash_blur_t::advance(const advancer::advance_context_t& context) {
  if (!(context.flags & advancer::advance_context_t::kClockRuns)) return;
  remaining -= context.elapsed;
  if (remaining > 0.0) return;
  position.reset();  // ends the blur source, also while someone still holds the flash
  suicide();         // may destroy the flash: nothing after this
}

}  // namespace velmora::battle
