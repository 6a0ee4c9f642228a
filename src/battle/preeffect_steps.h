// The placing and drawing steps that preeffects and their launchers share: unit measures
// from the btUnit row, placement at or between units and points, and the random and facing
// rules of the launch-time steps.
#pragma once

#include "battle/preeffect.h"

namespace velmora::battle::preeffect_steps {

float body_height(const unit_t& u);
// Half the unit's width in world units: row half width × row scale × its side's cell width.
float half_width(const unit_t& u);
float width(const unit_t& u);
float extent(const unit_t& u);
float facing_sign(const unit_t& u);

// The position a step of opcodes 21 to 31 writes: position A for a1 = 0, else position B.
D3DXVECTOR3& selected(EffectRequest& r, const preeffect_step_t& s);

// Position A between the target and the actor (opcode 20).
void place_between(EffectRequest& r, const unit_t* actor, const unit_t& target);
// Where the unit will stand in 0.5 s, raised, moved along its facing and in depth
// (opcodes 21 and 22).
void place_ahead(D3DXVECTOR3& selected, const preeffect_step_t& s, const unit_t* unit);
// At a point, for a unit when given (opcodes 23, 24 and 25).
void place_at(D3DXVECTOR3& selected, const preeffect_step_t& s, const D3DXVECTOR3& point, const unit_t* unit);
// The facing angle rule: the angle in degrees turned by the step's a1 and a2.
float facing_angle(const preeffect_step_t& s, float degrees);

// One launch-time step with the unit it is measured on (scale, placement, random offsets,
// random angle and values).
void apply_launch_step(EffectRequest& r, const preeffect_step_t& s, const unit_t* unit, const grid_manager_t* grid);
// A step of a launch for an actor and one target: opcode 21 and the target scales with the
// target, the others with the actor; opcode 20 only when `between`.
void apply_target_step(EffectRequest& r, const preeffect_step_t& s, const unit_t* actor, const unit_t* target,
                       const grid_manager_t* grid, bool between);

}  // namespace velmora::battle::preeffect_steps
