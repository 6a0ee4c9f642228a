// The battle's views framing units: each living unit (and an acting unit at its given
// point) adds its four points around its half-height point, and the view frames them.
#include "battle/battle_system.h"
#include "battle/camera/unit_framing.h"

namespace velmora::battle {

// Turns the units into the form the framing works on and returns the view it picks. Nothing is
// assigned here, so putting the view in force is left to the caller.
camera_setting_t system_t::camera_for_units(const std::vector<std::shared_ptr<unit_t>>& units, int kind,
                                            bool close_up_allowed) {
  return framing().camera_for_units(framed_units(units), kind, close_up_allowed);
}

// Weak references let a caller keep a target list without keeping the units alive; the list goes
// through framed_units and the same framing call as above.
camera_setting_t system_t::camera_for_unit_refs(const std::vector<std::weak_ptr<unit_t>>& units, int kind,
                                                bool close_up_allowed) {
  return framing().camera_for_units(framed_units(units), kind, close_up_allowed);
}

// The point is passed beside the actor because it need not be the actor's current position.
camera_setting_t system_t::camera_for_actor_and_targets(const unit_t& actor, const D3DXVECTOR3& point,
                                                        const std::vector<std::weak_ptr<unit_t>>& targets, int kind) {
  return framing().camera_for_actor_and_targets(framed_unit(actor), point, framed_units(targets), kind);
}

// The list and the single unit with its point are both converted before the call; the framing
// decides which of them to use.
camera_setting_t system_t::camera_for_units_or_point(const std::vector<std::weak_ptr<unit_t>>& units, int kind,
                                                     const unit_t& unit, const D3DXVECTOR3& point) {
  return framing().camera_for_units_or_point(framed_units(units), kind, framed_unit(unit), point);
}

camera_setting_t system_t::camera_for_unit(const unit_t& unit, int kind) {
  return framing().camera_for_unit(framed_unit(unit), kind);
}

// As with the actor above, the point travels separately from the unit's own data.
camera_setting_t system_t::camera_for_unit_point(const unit_t& unit, const D3DXVECTOR3& point, int kind) {
  return framing().camera_for_unit_point(framed_unit(unit), point, kind);
}

}  // namespace velmora::battle
