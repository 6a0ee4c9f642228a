// A fallen unit's departure from the battle. The retreat job takes the body (skin) out of
// its unit and retires the unit at once; the body either vanishes, fades out where it lies,
// or spins away in an arc, shown by a death object that the battle owns and advances and
// that releases the body when it is done. The unit list draws the body as long as the death
// object keeps it.
#pragma once

#include <cstdint>
#include <memory>

#include "battle/unit/job.h"
#include "framework/advancer.h"
#include "framework/suicidable.h"
#include "platform/gpu/d3dx_math.h"

namespace velmora::battle {
struct pick_view_t;
}

namespace velmora::battle::skin {
class skin_t;
}

namespace velmora::battle::job {

// Departure kinds: the body is parked out of sight, fades out, or spins away.
enum : std::int32_t { kVanish = 0, kFadeOut = 1, kSpinAway = 2 };

// Retires its unit: the body leaves by the departure kind (the spin away is directed from the
// reference point). It never finishes: its unit is gone, and it stays, doing nothing, until
// the battle releases what it owns. With its unit already gone nothing happens.
class retreat_t : public job_t {
 public:
  retreat_t(std::int32_t kind, const D3DXVECTOR3& reference) : kind(kind), reference(reference) {}
  void begin(const advancer::advance_context_t& context) override;
  std::int32_t kind;
  D3DXVECTOR3 reference;
};

class death_t : public advancer::advancable_t, public suicidable_t {
 public:
  explicit death_t(std::shared_ptr<skin::skin_t> body);
  std::shared_ptr<skin::skin_t> skin;
  skin::skin_t* raw_skin;
  std::shared_ptr<float> opacity;  // the body's opacity factor, taken on first use

 protected:
  void set_opacity(float value);
};

// Fades the body out over 0.75 s of battle clock where it stands.
class fadeout_death_t : public death_t {
 public:
  static constexpr double kSeconds = 0.75;
  using death_t::death_t;
  void advance(const advancer::advance_context_t& context) override;
  double progress = 0;
};

// Throws the body away in one second: it flies off along the ground at a random speed, in a
// direction turned from the reference point by up to 20 degrees either way, rising 10 units
// at mid-flight; it spins about its head on the screen while it fades, its shadow running
// along the ground path.
class spinning_death_t : public death_t {
 public:
  static constexpr float kRise = 10.0f;
  static constexpr double kSpinSpeed = 20.0;  // radians per second, turning backwards

  // `height`: the head above the body's ground point.
  spinning_death_t(std::shared_ptr<skin::skin_t> body, float height, const D3DXVECTOR3& reference);
  void advance(const advancer::advance_context_t& context) override;
  // The ground path's point at progress t.
  D3DXVECTOR3 path_position(double t) const;
  // Puts the body on the screen for the present progress and spin (its shadow on the path).
  void place(const pick_view_t& view);

  double progress = 0;
  float spin = 0;
  D3DXVECTOR3 head_offset;
  D3DXVECTOR3 start;
  float direction;
  float speed;
  float curve[4];  // a, b, c and the abscissa shift s of y = a (t + s)^2 + b (t + s) + c
};

}  // namespace velmora::battle::job
