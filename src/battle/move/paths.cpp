/*
 * Moves battle units along timed paths by turning elapsed time into a progress fraction and that
 * fraction into coordinates. A path copies its start once, at construction, and from then on each
 * clocked pass goes through position_at, which both advances the progress and writes the result.
 * Peeking and predicting run the same code, but put the progress back and never retire the path.
 * Retiring may destroy the object, so callers of position_at with advancing set must not touch
 * members afterwards.
 */
#include "battle/move/paths.h"

#include "battle/unit/unit.h"

namespace velmora::battle::move {

namespace {

bool clock_runs(const advancer::advance_context_t& context) {
  return (context.flags & advancer::advance_context_t::kClockRuns) != 0;
}

}  // namespace

move_t::move_t(const std::shared_ptr<unit_t>& unit, double duration) : owner(unit), duration(duration) {
  if (unit) start = unit->position;
}

void move_t::advance(const advancer::advance_context_t& context) {
  if (!clock_runs(context)) return;
  // The local shared pointer keeps the unit alive even if position_at destroys this path; the
  // lines after that call use only locals. With the unit gone, the else branch still spends the
  // time, so that the path retires.
  if (std::shared_ptr<unit_t> unit = owner.lock()) {
    D3DXVECTOR3 position = unit->position;
    position_at(position, context, unit.get(), true);
    unit->position = position;
    unit->update_model_position();
  } else {
    D3DXVECTOR3 origin{0, 0, 0};
    position_at(origin, context, nullptr, true);
  }
}

void move_t::peek_position(D3DXVECTOR3& position, const advancer::advance_context_t& context, unit_t* unit) {
  // position_at adds to progress even when only peeking, so the value is put back. This is
  // possible because advancing is false and the object cannot have retired.
  const double saved = progress;
  position_at(position, context, unit, false);
  progress = saved;
}

void move_t::predict(double seconds, D3DXVECTOR3& position) {
  const std::shared_ptr<unit_t> unit = owner.lock();
  if (!unit) return;
  advancer::advance_context_t context;
  context.flags = advancer::advance_context_t::kClockRuns;
  context.elapsed = seconds;
  peek_position(position, context, unit.get());
}

straight_t::straight_t(const std::shared_ptr<unit_t>& unit, const param_t& param)
    : move_t(unit, param.duration), end(param.end), curve(param.curve) {}

void straight_t::position_at(D3DXVECTOR3& position, const advancer::advance_context_t& context, unit_t*,
                             bool advancing) {
  if (duration != 0) {
    // With a duration of 0.5 and 0.1 elapsed the progress grows by 0.2, so five such steps reach
    // the end.
    progress += context.elapsed / duration;
    if (progress < 1.0) {
      const float e = static_cast<float>(curve.evaluate(progress));
      position.x = start.x + (end.x - start.x) * e;
      position.y = start.y + (end.y - start.y) * e;
      position.z = start.z + (end.z - start.z) * e;
      return;
    }
  }
  position = end;  // the last partial step lands exactly, uneased
  if (advancing) suicide();  // the owner list may hold the last reference: nothing after this
}

void horizontal_t::position_at(D3DXVECTOR3& position, const advancer::advance_context_t& context, unit_t* unit,
                               bool advancing) {
  const float height = position.y;
  // The retiring call may destroy the path: the height is put back on the caller's copy.
  straight_t::position_at(position, context, unit, advancing);
  position.y = height;
}

parabola_t::parabola_t(const std::shared_ptr<unit_t>& unit, const param_t& param)
    : move_t(unit, param.duration), end_height(param.end_height), height(param.height) {
  fit_coefficients(start.y);
}

void parabola_t::fit_coefficients(double start_height) {
  // With start 0, end 2 and height 3 the middle is 1 + 3 = 4.
  const parabola_fit_t fit = fit_parabola(start_height, (start_height + end_height) * 0.5 + height, end_height);
  a = fit.a;
  b = fit.b;
  c = fit.c;
  shift = fit.shift;
}

parabola_fit_t fit_parabola(double y0, double y_mid, double y1) {
  // The abscissae 0 and 0.5 are shifted until neither is 0.
  double s = 0;
  while (0.0 + s == 0 || 0.5 + s == 0) s += 1.0;
  // The loop stops at s = 1, giving 1, 1.5 and 2. An unshifted 0 would make the first pivot 0 and
  // the solver would divide by it. For heights 0, 4 and 2 the result is a = -12, b = 38, c = -26.
  const double x[3] = {s, s + 0.5, s + 1.0};
  const double y[3] = {y0, y_mid, y1};
  double m[3][4];
  for (int i = 0; i < 3; ++i) {
    m[i][0] = x[i] * x[i];
    m[i][1] = x[i];
    m[i][2] = 1.0;
    m[i][3] = y[i];
  }
  solve_3x4(m);
  return {m[0][3], m[1][3], m[2][3], s};
}

void parabola_t::position_at(D3DXVECTOR3& position, const advancer::advance_context_t& context, unit_t*,
                             bool advancing) {
  if (duration != 0) {
    progress += context.elapsed / duration;
    if (progress < 1.0) {
      const double x = progress + shift;
      position.y = static_cast<float>(a * x * x + b * x + c);
      return;
    }
  }
  position.y = static_cast<float>(end_height);
  if (advancing) suicide();
}

void solve_3x4(double m[3][4]) {
  for (int i = 0; i < 3; ++i) {
    // The pivot is copied because the first division overwrites it with 1; factor below is copied
    // for the same reason. Columns left of i are already reduced, so both loops start at i.
    const double pivot = m[i][i];
    for (int j = i; j < 4; ++j) m[i][j] /= pivot;
    for (int r = 0; r < 3; ++r) {
      if (r == i) continue;
      const double factor = m[r][i];
      for (int j = i; j < 4; ++j) m[r][j] -= factor * m[i][j];
    }
  }
}

}  // namespace velmora::battle::move
