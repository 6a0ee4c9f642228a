// Pops: a number or an icon that shows up at a point of the battle field, rises two world
// units on a cube-root curve in 0.3 s, stays, and fades out over the last 0.5 s of its 1.5 s
// life. Pops count only battle-clock time; each is owned by the battle's owner list and
// registered by weak reference with its advancables and drawables.
#pragma once

#include <cstdint>
#include <memory>

#include "framework/advancer.h"
#include "framework/shape/image.h"
#include "framework/shape/numbers.h"
#include "framework/suicidable.h"
#include "platform/gpu/d3dx_math.h"

namespace velmora {
class core_t;
}

namespace velmora::battle {

struct pick_view_t;

class pop_any_t : public suicidable_t, public advancer::advancable_t, public drawer::drawable_t {
 public:
  static constexpr double kLife = 1.5;
  static constexpr double kRiseTime = 0.3;
  static constexpr float kRise = 2.0f;

  explicit pop_any_t(const D3DXVECTOR3& position);
  void advance(const advancer::advance_context_t& context) override;
  void prepare() override;
  // Projects the two points with the given transforms and places the item.
  void place(const pick_view_t& view);

  D3DXVECTOR3 base, upper;
  double elapsed = 0;
  double remaining = kLife;
  double rise = 0;
  D3DXVECTOR3 base_start, upper_start;
  float screen_x = 0, screen_y = 0, unit_length = 0;
  float opacity = 1.0f;

 protected:
  // The drawn item follows the screen point.
  virtual void move_item(const D3DXVECTOR2& at) = 0;
};

class pop_icon_t : public pop_any_t {
 public:
  pop_icon_t(std::int32_t image_id, const D3DXVECTOR3& position, float scale);
  void draw() override;
  shape::image_t image;
  float scale;

 protected:
  void move_item(const D3DXVECTOR2& at) override { image.set_position(at); }
};

class pop_number_t : public pop_any_t {
 public:
  pop_number_t(std::int32_t digit_base, std::int32_t value, const D3DXVECTOR3& position, float scale);
  void draw() override;
  shape::numbers_t digits;
  float scale;

 protected:
  void move_item(const D3DXVECTOR2& at) override { digits.set_position(at); }
};

// Registers a made pop with the battle: drawables, advancables (unsorted) and owner list.
void add_pop(core_t& battle, drawer::drawables_t& drawables, const std::shared_ptr<pop_any_t>& pop);
std::shared_ptr<pop_icon_t> pop_icon(std::int32_t image_id, core_t& battle, drawer::drawables_t& drawables,
                                     const D3DXVECTOR3& position, float scale);
std::shared_ptr<pop_number_t> pop_number(std::int32_t digit_base, std::int32_t value, float scale, core_t& battle,
                                         drawer::drawables_t& drawables, const D3DXVECTOR3& position);

}  // namespace velmora::battle
