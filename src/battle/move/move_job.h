// Move jobs: entries of a unit's job queue that, when their turn comes, start a path on
// their unit from where it stands then and finish at once, so the queue goes on without
// waiting for the movement (a move-wait job does the waiting).
#pragma once

#include <memory>
#include <type_traits>

#include "battle/move/paths.h"
#include "battle/unit/job.h"
#include "battle/unit/unit.h"

namespace velmora::battle::job {

template <class P>
class move_t : public job_t {
 public:
  using param_t = typename P::param_t;

  // Straight and horizontal: linear progress to `end`.
  move_t(const double& duration, const D3DXVECTOR3& end) requires(!std::is_same_v<P, move::parabola_t>)
      : param{duration, end, curve_t{0, 1.0, 1.0, false}} {}
  // Parabola: a jump of `height` that always lands at height 0.
  move_t(const double& duration, const float& height) requires std::is_same_v<P, move::parabola_t>
      : param{duration, 0.0, static_cast<double>(height)} {}

  void begin(const advancer::advance_context_t&) override {
    if (std::shared_ptr<unit_t> unit = owner()) {
      if constexpr (std::is_same_v<P, move::parabola_t>) {
        unit->start_parabola_move(param);
      } else if constexpr (std::is_same_v<P, move::horizontal_t>) {
        unit->start_horizontal_move(param);
      } else {
        unit->start_straight_move(param);
      }
    }
    finish();
  }

  param_t param;
};

using straight_move_t = move_t<move::straight_t>;
using horizontal_move_t = move_t<move::horizontal_t>;
using parabola_move_t = move_t<move::parabola_t>;

}  // namespace velmora::battle::job
