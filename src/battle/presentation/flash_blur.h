// A flash of the hyper blur: a source at full strength (for a value of 1 and more) that reaches
// its strength at once and ends after 0.3 s of battle clock. Its maker registers it with the
// battle's advancables and owner list.
#pragma once

#include <memory>

#include "framework/advancer.h"
#include "framework/suicidable.h"
#include "platform/gpu/d3dx_math.h"

namespace velmora::battle {

class system_t;
struct blur_point_t;

class flash_blur_t : public advancer::advancable_t, public suicidable_t {
 public:
  static constexpr double kLife = 0.3;

  // `world` false: x and y of `point` are a screen position.
  flash_blur_t(system_t& system, const D3DXVECTOR3& point, float value, bool world);
  void advance(const advancer::advance_context_t& context) override;

  double remaining = kLife;
  std::shared_ptr<blur_point_t> position;  // the blur source lasts while this is held
};

}  // namespace velmora::battle
