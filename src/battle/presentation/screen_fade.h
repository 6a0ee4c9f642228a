// The battle's screen fade and fog lifter. The fade darkens the screen with a black overlay
// and tints the units of each request darker; a request fades in while its caller holds the
// token and fades out after, and the fade ends itself when no request is left. The fog lifter
// pushes the field's fog back while any caller holds its token. Both count battle-clock time.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "battle/battle_system.h"
#include "framework/suicidable.h"

namespace velmora::battle {

class system_t::fade_t : public advancer::advancable_t, public drawer::drawable_t, public suicidable_t {
 public:
  struct step_t {
    std::weak_ptr<void> token;
    double level = 0;
    double strength = 0;  // the darkness at full level
    double speed = 0;     // per second
    std::vector<std::weak_ptr<unit_t>> units;
  };
  struct unit_entry_t {
    std::weak_ptr<unit_t> unit;
    float last_value = 0;   // the darkness last applied
    float frame_value = 0;  // the largest darkness of this frame
    std::shared_ptr<D3DXCOLOR> tint;
  };
  struct vertex_t {
    float x, y, z, rhw;
    std::uint32_t colour;
  };

  fade_t();
  // A new step over the units of the list (every registered unit that still exists, fallen
  // ones included) that are not among the exclusions; the caller keeps the token.
  std::shared_ptr<void> add_step(unit_manager_t* units, std::vector<std::shared_ptr<unit_t>> exclusions,
                                 float strength, double speed);
  // A unit made while the fade runs joins every step and is tinted at once.
  void apply(const std::shared_ptr<unit_t>& unit);
  void advance(const advancer::advance_context_t& context) override;
  void draw() override;
  std::uint32_t overlay_alpha() const { return overlay[0].colour >> 24; }

  std::vector<step_t> steps;
  float overlay_value = 0;
  float frame_darkness = 0;
  std::map<const unit_t*, unit_entry_t> units;
  vertex_t overlay[4];

 private:
  static void tint(unit_entry_t& entry, unit_t& unit, float darkness);
};

class system_t::fog_lifter_t : public advancer::advancable_t, public suicidable_t {
 public:
  explicit fog_lifter_t(system_t& system) : system(&system) { advancer::advancable_t::set_priority(0); }
  void advance(const advancer::advance_context_t& context) override;
  // The live token, or a new one.
  std::shared_ptr<void> token_for_caller();

  system_t* system;
  std::weak_ptr<void> token;
  double level = 1.0;  // 1 normal fog, 0 fully lifted
};

}  // namespace velmora::battle
