/*
 * Carries out single preeffect steps on an effect request: it sets the scale, moves one of the two
 * positions, or draws random angles and values. apply_target_step chooses whether a step is
 * measured on the target or the actor and leaves all but opcodes 20 and 21 to apply_launch_step,
 * which calls the placing helpers. Given a unit or a point, these overwrite a position, while the
 * random offsets add to it, so an offset has to follow the placement it belongs to.
 */
#include "battle/preeffect_steps.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "battle/battle_helpers.h"
#include "battle/grid/grid_geometry.h"
#include "battle/grid/grid_manager.h"
#include "battle/unit/unit.h"
#include "core/random.h"

namespace velmora::battle::preeffect_steps {

namespace {

constexpr float kPi = 3.14159265358979f;

// Copies the bits instead of converting, so the integer 3 is stored as the pattern 0x00000003 and
// not as 3.0f.
void set_value(float& field, std::int32_t v) { std::memcpy(&field, &v, sizeof field); }

float side_cell_width(const unit_t& u) { return u.group == 1 ? geometry::party_cell_x : geometry::enemy_cell_x; }

// The random value rule: a uniform value scaled by a3, or for a3 above 1 a random step of
// size a3 near its middle.
float random_value(const preeffect_step_t& s) {
  const float a1 = s.f(1), a2 = s.f(2), a3 = s.f(3);
  // For a3 = 0.5 a draw of 0.4 between 10 and 20 gives 14 * 0.5 = 7. For a3 = 90 and k = 2 the
  // base is 180 + 45 = 225, shifted by up to 11.25 either way.
  if (a3 <= 1) return (g_Random.NextFloat() * (a2 - a1) + a1) * a3;
  const std::int32_t k = RandomRange(round_half_even(a1), round_half_even(a2));
  return static_cast<float>(k) * a3 + a3 * 0.5f + RandomRangeF(-a3 / 8, a3 / 8);
}

// A random integer of [a1, a2) times a3, kept in 32 bits as the data's integers are.
std::int32_t random_multiple(const preeffect_step_t& s) {
  // The product is formed in 64 bits because a signed 32-bit overflow would be undefined; only its
  // low 32 bits are kept.
  const std::int64_t product = static_cast<std::int64_t>(RandomRange(s.i(1), s.i(2))) * s.i(3);
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(product));
}

D3DXVECTOR3 random_offset(float low, float high) {
  const float yaw = 2 * kPi * g_Random.NextFloat();
  const float pitch = kPi * g_Random.NextFloat();
  const float length = RandomRangeF(low, high);
  return D3DXVECTOR3(std::sin(pitch) * std::cos(yaw), std::cos(pitch), std::sin(pitch) * std::sin(yaw)) * length;
}

// The height, facing and depth offsets of a placed point: y from the body height times a4
// (0.05 above the ground when a4 is NaN), a2 along the facing, a3 in depth.
void offset_placed(D3DXVECTOR3& selected, const preeffect_step_t& s, float height, float ground, float facing) {
  // The depth a3 is left to the callers, which add it even when there is no unit to measure.
  selected.y = std::isnan(s.f(4)) ? 0.05f : height * s.f(4) + ground;
  if (s.f(2) != 0) selected.x += facing * s.f(2);
}

// Opcode 31: the middle of the world positions of the first and the last cell of the unit's
// cell box, offset as opcode 22 is; without a unit or a grid only the depth offset applies.
void place_on_box(D3DXVECTOR3& selected, const preeffect_step_t& s, const unit_t* unit, const grid_manager_t* grid) {
  if (unit && grid) {
    const box_t& box = unit->cell_box;
    const D3DXVECTOR3 first = grid->cell_to_world({box.x0, box.y0}, false);
    const D3DXVECTOR3 last = grid->cell_to_world({box.x1, box.y1}, false);
    selected = (first + last) * 0.5f;
    offset_placed(selected, s, body_height(*unit), selected.y, facing_sign(*unit));
  }
  if (s.f(3) != 0) selected.z += s.f(3);
}

}  // namespace

float body_height(const unit_t& u) { return u.info.height * u.info.scale; }
float half_width(const unit_t& u) { return u.info.extent * u.info.scale * side_cell_width(u); }
float width(const unit_t& u) { return 2 * half_width(u); }
float extent(const unit_t& u) { return static_cast<float>(u.info.size); }
float facing_sign(const unit_t& u) { return u.cell_box.x0 < 0 ? -1.0f : 1.0f; }

D3DXVECTOR3& selected(EffectRequest& r, const preeffect_step_t& s) { return s.i(1) == 0 ? r.position : r.target; }

void place_between(EffectRequest& r, const unit_t* actor, const unit_t& target) {
  if (!actor) {
    r.position = target.position;
    r.position.y += body_height(target) / 2;
    return;
  }
  const float dx = actor->position.x - target.position.x, dz = actor->position.z - target.position.z;
  const float dist = std::sqrt(dx * dx + dz * dz);
  const float a = std::atan2(dz, dx);
  // Measured from the target towards the actor: 4 apart with a half width of 2 gives min(3, 1.5) =
  // 1.5. The share of the distance keeps the point short of the actor when they stand close.
  const float reach = std::min(0.75f * dist, 0.75f * half_width(target));
  r.position = D3DXVECTOR3(target.position.x + std::cos(a) * reach,
                           actor->position.y + std::min(0.5f * body_height(*actor), 0.75f * body_height(target)),
                           target.position.z + std::sin(a) * reach);
}

void place_ahead(D3DXVECTOR3& selected, const preeffect_step_t& s, const unit_t* unit) {
  if (unit) {
    selected = unit->predict_position(0.5);
    offset_placed(selected, s, body_height(*unit), selected.y, facing_sign(*unit));
  }
  if (s.f(3) != 0) selected.z += s.f(3);
}

void place_at(D3DXVECTOR3& selected, const preeffect_step_t& s, const D3DXVECTOR3& point, const unit_t* unit) {
  selected = point;
  if (unit) {
    selected = unit->remove_center_offset(point, 1.0f);
    const float e = extent(*unit);
    // Shifts by half a cell for each size step above 1, so a unit of size 3 moves one full cell in
    // x.
    if (e != 1) selected.x += (e - 1) * 0.5f * side_cell_width(*unit);
  }
  // A bare point counts as 6 high and facing +x, so a4 = 0.5 raises it by 3.
  offset_placed(selected, s, unit ? body_height(*unit) : 6.0f, selected.y, unit ? facing_sign(*unit) : 1.0f);
  if (s.f(3) != 0) selected.z += s.f(3);
}

float facing_angle(const preeffect_step_t& s, float degrees) {
  float theta = std::fmod(degrees, 360.0f);
  if (theta < 0) theta += 360.0f;
  // An angle of 270 with a1 = 10 and a2 = 5 becomes 280, then 285, and 285 + 270 = 555 wraps to
  // 195. Angles less than a degree from 0 or 180 skip a1.
  if (theta >= 1 && theta <= 179) theta -= s.f(1);
  else if (theta >= 181 && theta <= 359) theta += s.f(1);
  // Tests the angle already turned by a1, which may have crossed over: 355 + 10 = 365 takes the
  // subtracting branch.
  if (theta >= 181 && theta <= 359) theta += s.f(2);
  else theta -= s.f(2);
  float result = std::fmod(theta + 270.0f, 360.0f);
  if (result < 0) result += 360.0f;
  return result;
}

void apply_launch_step(EffectRequest& r, const preeffect_step_t& s, const unit_t* unit, const grid_manager_t* grid) {
  switch (s.opcode) {
    case 22: place_ahead(selected(r, s), s, unit); break;
    case 31: place_on_box(selected(r, s), s, unit, grid); break;
    case 11: r.scale = unit ? s.f(1) * width(*unit) : s.f(2); break;
    case 13: r.scale = unit ? s.f(1) * body_height(*unit) : s.f(2); break;
    case 15:
      if (unit) {
        const float e = extent(*unit);
        r.scale = (1 - (e - 1) * s.f(3)) * (e * s.f(1));
      } else {
        r.scale = s.f(2);
      }
      break;
    case 26: selected(r, s).x += RandomRangeF(s.f(2), s.f(3)); break;
    case 27: selected(r, s).y += RandomRangeF(s.f(2), s.f(3)); break;
    case 28: selected(r, s).z += RandomRangeF(s.f(2), s.f(3)); break;
    case 29: {
      const float direction = 2 * kPi * g_Random.NextFloat();
      const float length = RandomRangeF(s.f(2), s.f(3));
      // Two offsets are added, one flat and one in space, each with its own length drawn from a2
      // to a3, so together they can carry the point farther than a3.
      selected(r, s) += D3DXVECTOR3(std::cos(direction), 0, std::sin(direction)) * length;
      selected(r, s) += random_offset(s.f(2), s.f(3));
      break;
    }
    case 30: selected(r, s) += random_offset(s.f(2), s.f(3)); break;
    case 101: r.direction = random_value(s); break;
    case 114: r.param1 = random_value(s); break;
    case 115: r.param2 = random_value(s); break;
    case 116: set_value(r.param1, random_multiple(s)); break;
    case 117: set_value(r.param2, random_multiple(s)); break;
    case 122: r.param1 = static_cast<float>(RandomRange(s.i(1), s.i(2))); break;
    case 123: r.param2 = static_cast<float>(RandomRange(s.i(1), s.i(2))); break;
    default: break;
  }
}

void apply_target_step(EffectRequest& r, const preeffect_step_t& s, const unit_t* actor, const unit_t* target,
                       const grid_manager_t* grid, bool between) {
  switch (s.opcode) {
    case 20:
      if (between && target) place_between(r, actor, *target);
      break;
    case 21:
      if (between && target) place_ahead(selected(r, s), s, target);
      break;
    case 11: case 13: case 15: apply_launch_step(r, s, target, grid); break;
    // Placing steps such as 22 and 31 thus follow the actor; without one they change the depth
    // only.
    default: apply_launch_step(r, s, actor, grid); break;
  }
}

}  // namespace velmora::battle::preeffect_steps
