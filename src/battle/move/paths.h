// Movement paths of battle units: small self-removing objects that move their unit's world
// position once a pass while the battle clock runs and retire when their time is up. A
// straight path moves all three axes, a horizontal one x and z only, a parabola the
// height only; a horizontal path and a parabola together make a jump along an arc, each
// writing its own coordinates of the same unit position.
#pragma once

#include <memory>

#include "battle/unit/curve.h"
#include "framework/advancer.h"
#include "framework/suicidable.h"
#include "platform/gpu/d3dx_math.h"

namespace velmora::battle {
class unit_t;
}

namespace velmora::battle::move {

class move_t : public suicidable_t, public advancer::advancable_t {
 public:
  enum : int { kStraight = 0, kVertical = 1, kHorizontal = 2 };

  // `start` is the unit's world position now (the origin without a unit).
  move_t(const std::shared_ptr<unit_t>& unit, double duration);

  // The axis kind: which of the unit's two move slots the path takes.
  virtual int kind() const = 0;
  // Advances the progress by the context's elapsed time over the duration and writes the
  // path's coordinates for the new progress into `position`; at the end (or with duration 0)
  // writes the end exactly and, when `advancing`, retires the path.
  virtual void position_at(D3DXVECTOR3& position, const advancer::advance_context_t& context, unit_t* unit,
                           bool advancing) = 0;
  // What the next step would write; the progress is kept and the path never retires.
  void peek_position(D3DXVECTOR3& position, const advancer::advance_context_t& context, unit_t* unit);
  // Where the path puts `position` after `seconds` more of clocked time; unchanged when the
  // unit is gone.
  void predict(double seconds, D3DXVECTOR3& position);

  // While the clock runs: moves the living unit (and its model), or only runs the time out.
  void advance(const advancer::advance_context_t& context) override;

  D3DXVECTOR3 start{0, 0, 0};
  std::weak_ptr<unit_t> owner;
  double duration;  // seconds; 0 arrives at once
  double progress = 0;  // normalised time, 0 to 1
};

class straight_t : public move_t {
 public:
  struct param_t {
    double duration = 0;
    D3DXVECTOR3 end{0, 0, 0};
    curve_t curve;
  };

  straight_t(const std::shared_ptr<unit_t>& unit, const param_t& param);

  int kind() const override { return kStraight; }
  void position_at(D3DXVECTOR3& position, const advancer::advance_context_t& context, unit_t* unit,
                   bool advancing) override;

  D3DXVECTOR3 end;
  curve_t curve;
};

class horizontal_t : public straight_t {
 public:
  using straight_t::straight_t;
  int kind() const override { return kHorizontal; }
  void position_at(D3DXVECTOR3& position, const advancer::advance_context_t& context, unit_t* unit,
                   bool advancing) override;
};

class parabola_t : public move_t {
 public:
  struct param_t {
    double duration = 0;
    double end_height = 0;
    double height = 0;  // rise of the mid-time point above the mean of start and end heights
  };

  parabola_t(const std::shared_ptr<unit_t>& unit, const param_t& param);

  int kind() const override { return kVertical; }
  void position_at(D3DXVECTOR3& position, const advancer::advance_context_t& context, unit_t* unit,
                   bool advancing) override;
  // The quadratic through the start height at time 0, the raised middle at 0.5 and the end
  // height at 1, over the abscissae shifted off 0.
  void fit_coefficients(double start_height);

  double end_height;
  double height;
  double a = 0, b = 0, c = 0;
  double shift = 0;
};

// The quadratic y = a (t + s)^2 + b (t + s) + c through (0, y0), (0.5, y_mid) and (1, y1), its
// abscissae shifted off 0 (s = 1).
struct parabola_fit_t {
  double a, b, c, shift;
};
parabola_fit_t fit_parabola(double y0, double y_mid, double y1);

// Gauss-Jordan elimination of an augmented 3 x 4 system without row exchanges; the solution
// ends in the right-hand column.
void solve_3x4(double m[3][4]);

}  // namespace velmora::battle::move
