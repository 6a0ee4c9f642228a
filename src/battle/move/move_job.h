// Move jobs: entries of a unit's job queue that, when their turn comes, start a path on
// their unit from where it stands then and finish at once, so the queue goes on without
// waiting for the movement (a move-wait job does the waiting). Each start is logged.
#pragma once

#include <cstdint>
#include <memory>
#include <type_traits>

#include "battle/move/paths.h"
#include "battle/unit/job.h"
#include "battle/unit/unit.h"
#include "core/log.h"

namespace velmora::battle::job {

template <class P>
class move_t : public job_t {
 public:
  using param_t = typename P::param_t;

  // Straight and horizontal: linear progress to `end`.
  move_t(const double& duration, const D3DXVECTOR3& end) requires(!std::is_same_v<P, move::parabola_t>)
      : param{duration, end, curve_t{0, 1.0, 1.0, false}} {}
  // The same over whole seconds.
  move_t(const std::int32_t& seconds, const D3DXVECTOR3& end) requires(!std::is_same_v<P, move::parabola_t>)
      : param{static_cast<double>(seconds), end, curve_t{0, 1.0, 1.0, false}} {}
  // Eased along the curve of the kind (exponents 2.0).
  move_t(const double& duration, const D3DXVECTOR3& end, const std::int32_t& curve_kind)
    requires(!std::is_same_v<P, move::parabola_t>)
      : param{duration, end, curve_t{curve_kind, 2.0, 2.0, false}} {}
  // Parabola: a jump of `height` that always lands at height 0.
  move_t(const double& duration, const float& height) requires std::is_same_v<P, move::parabola_t>
      : param{duration, 0.0, static_cast<double>(height)} {}
  // A jump of `height` landing at the height of `landing` (its ground course is the other
  // part's move).
  move_t(const double& duration, const float& height, const D3DXVECTOR3& landing)
    requires std::is_same_v<P, move::parabola_t>
      : param{duration, static_cast<double>(landing.y), static_cast<double>(height)} {}

  void begin(const advancer::advance_context_t&) override {
    if (std::shared_ptr<unit_t> unit = owner()) {
      // Program runs and their tests follow the units' moves in the log.
      if constexpr (std::is_same_v<P, move::parabola_t>) {
        LogPrint("battle move: unit %d jump %.2f to height %.2f in %.2f s", unit->info.kind, param.height,
                 param.end_height, param.duration);
        unit->start_parabola_move(param);
      } else {
        LogPrint("battle move: unit %d %s to (%.2f,%.2f,%.2f) in %.2f s", unit->info.kind,
                 std::is_same_v<P, move::horizontal_t> ? "slide" : "walk", param.end.x, param.end.y, param.end.z,
                 param.duration);
        if constexpr (std::is_same_v<P, move::horizontal_t>)
          unit->start_horizontal_move(param);
        else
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
