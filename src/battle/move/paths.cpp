#include "battle/move/paths.h"

#include "battle/unit/unit.h"

namespace velmora::battle::move {

namespace {

bool clock_runs(const advancer::advance_context_t& context) {
  return (context.flags & advancer::advance_context_t::kClockRuns) != 0;
}

bool same(const D3DXVECTOR3& a, const D3DXVECTOR3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

}  // namespace

move_t::move_t(const std::shared_ptr<unit_t>& owner) : unit(owner) {
  if (owner) start = owner->position;
}

void move_t::advance(const advancer::advance_context_t& context) {
  if (!clock_runs(context)) return;
  if (std::shared_ptr<unit_t> owner = unit.lock()) {
    D3DXVECTOR3 position = owner->position;
    position_at(position, context, owner.get(), true);
    owner->position = position;
    owner->update_model_position();
  } else {
    D3DXVECTOR3 origin{0, 0, 0};
    position_at(origin, context, nullptr, true);
  }
}

straight_t::straight_t(const std::shared_ptr<unit_t>& unit, const param_t& param)
    : move_t(unit), duration(param.duration), end(param.end), curve(param.curve) {}

void straight_t::position_at(D3DXVECTOR3& position, const advancer::advance_context_t& context, unit_t*,
                             bool advancing) {
  if (duration != 0) time += context.elapsed / duration;
  if (duration != 0 && time < 1.0) {
    if (same(start, end)) {
      position = start;
      return;
    }
    const float s = static_cast<float>(curve.evaluate(time));
    position.x = start.x + s * (end.x - start.x);
    position.y = start.y + s * (end.y - start.y);
    position.z = start.z + s * (end.z - start.z);
    return;
  }
  position = end;
  if (advancing) suicide();  // the owner list may hold the last reference: nothing after this
}

void straight_t::peek_position(D3DXVECTOR3& position, const advancer::advance_context_t& context, unit_t* unit) {
  const double saved = time;
  position_at(position, context, unit, false);
  time = saved;
}

void horizontal_t::position_at(D3DXVECTOR3& position, const advancer::advance_context_t& context, unit_t* unit,
                               bool advancing) {
  const float height = position.y;
  // The retiring call may destroy the path: the height is put back on the caller's copy.
  straight_t::position_at(position, context, unit, advancing);
  position.y = height;
}

parabola_t::parabola_t(const std::shared_ptr<unit_t>& unit, const param_t& param)
    : move_t(unit), duration(param.duration), end_height(param.end_height), height(param.height) {
  fit_coefficients(unit.get(), param);
}

void parabola_t::fit_coefficients(const unit_t* unit, const param_t& param) {
  const double y0 = unit ? static_cast<double>(unit->position.y) : 0.0;
  const double y1 = param.end_height;
  const double ym = (y1 - y0) * 0.5 + y0 + param.height;
  double s = 0;
  while (s + 0 == 0 || s + 0.5 == 0) s += 1.0;
  const double x[3] = {s, s + 0.5, s + 1.0};
  const double y[3] = {y0, ym, y1};
  double m[3][4];
  for (int i = 0; i < 3; ++i) {
    m[i][0] = x[i] * x[i];
    m[i][1] = x[i];
    m[i][2] = 1.0;
    m[i][3] = y[i];
  }
  solve_3x4(m);
  a = m[0][3];
  b = m[1][3];
  c = m[2][3];
  shift = s;
}

void parabola_t::position_at(D3DXVECTOR3& position, const advancer::advance_context_t& context, unit_t*,
                             bool advancing) {
  if (duration != 0) time += context.elapsed / duration;
  if (duration != 0 && time < 1.0) {
    const double x = shift + time;
    position.y = static_cast<float>(a * x * x + b * x + c);
    return;
  }
  position.y = static_cast<float>(end_height);
  if (advancing) suicide();
}

void parabola_t::peek_position(D3DXVECTOR3& position, const advancer::advance_context_t& context, unit_t* unit) {
  const double saved = time;
  position_at(position, context, unit, false);
  time = saved;
}

void solve_3x4(double m[3][4]) {
  for (int i = 0; i < 3; ++i) {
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
