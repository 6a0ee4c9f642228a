// Units on the floor's cell grid: the cells they stand on and block, steps from cell to cell
// and the move test that walking and pushing use (diagonal steps slide along walls).
#include <algorithm>
#include <cmath>

#include "core/log.h"
#include "dungeon/dun_map_layer.h"
#include "dungeon/dun_unit.h"

namespace {

constexpr float kCellSize = 5.0f;
constexpr std::uint32_t kExitFirst = 0x20000065u, kExitLast = 0x2000006Eu;

// Cells are stored row by row: x 3, y 2 on a map 10 wide is index 23. Null covers a missing layer,
// a place off the map and a cell list shorter than width times height.
const FieldCell* CellAt(std::int32_t x, std::int32_t y) {
  const CDunMapLayer* layer = DunMapLayer;
  if (!layer || x < 0 || y < 0 || x >= layer->width || y >= layer->height) return nullptr;
  const std::size_t index = static_cast<std::size_t>(y) * static_cast<std::size_t>(layer->width) + static_cast<std::size_t>(x);
  return index < layer->cells.size() ? &layer->cells[index] : nullptr;
}

// The n-th cell carrying the point, row by row; false when there are fewer.
bool FindPointCell(std::int32_t point, std::int32_t n, std::int32_t* x, std::int32_t* y) {
  const CDunMapLayer* layer = DunMapLayer;
  if (!layer || n < 0) return false;
  for (std::int32_t row = 0; row < layer->height; ++row)
    for (std::int32_t column = 0; column < layer->width; ++column) {
      const FieldCell* c = CellAt(column, row);
      // The count goes down only on a matching cell, because it is tested last; n = 1 therefore
      // passes over the first match and takes the second.
      if (c && c->point == point && n-- == 0) {
        *x = column;
        *y = row;
        return true;
      }
    }
  return false;
}

// Both ends belong to the rectangle, as UnitFootprint builds it.
bool InRect(const CellRect& r, std::int32_t x, std::int32_t y) { return x >= r.x0 && x <= r.x1 && y >= r.y0 && y <= r.y1; }

}  // namespace

// The unit's cell is one corner and the rectangle turns about it with the facing. Width 2 and
// depth 3 at (5, 5) cover x 4-5, y 5-7 for facing 0, but x 3-5, y 4-5 for facing 2. Diagonal
// facings use the default, unturned form.
CellRect UnitFootprint(std::int32_t ox, std::int32_t oy, std::int32_t w, std::int32_t d, std::int32_t facing) {
  switch (facing) {
    case 0: return {ox - w + 1, ox, oy, oy + d - 1};
    case 2: return {ox - d + 1, ox, oy - w + 1, oy};
    case 4: return {ox, ox + w - 1, oy - d + 1, oy};
    case 6: return {ox, ox + d - 1, oy, oy + w - 1};
    default: return {ox, ox + w - 1, oy, oy + d - 1};
  }
}

// No unit is exempt, not even the one asking: whatever is not passable blocks the cells it stands
// on.
bool IsCellFree(std::int32_t x, std::int32_t y) {
  for (const CBaseUnit* base : DunUnitList) {
    const auto* unit = dynamic_cast<const CDunUnit*>(base);
    if (!unit || unit->passable) continue;
    // A single cell looks the same from every facing, so the footprint need not be worked out.
    if (unit->footprintWidth == 1 && unit->footprintDepth == 1) {
      if (unit->cell[0] == x && unit->cell[1] == y) return false;
      continue;
    }
    const CellRect r =
        UnitFootprint(unit->cell[0], unit->cell[1], unit->footprintWidth, unit->footprintDepth, unit->GetDirection());
    if (InRect(r, x, y)) return false;
  }
  return IsCellWalkable(x, y);
}

std::int32_t CountPointCells(std::int32_t point) {
  const CDunMapLayer* layer = DunMapLayer;
  if (!layer) return 0;
  std::int32_t count = 0;
  for (const FieldCell& c : layer->cells)
    if (c.point == point) ++count;
  return count;
}

std::int32_t GetCellKind(std::int32_t x, std::int32_t y) {
  const FieldCell* c = CellAt(x, y);
  // A place off the map, or no map at all, counts as kind 2.
  return c ? c->kind : 2;
}

bool IsCellWalkable(std::int32_t x, std::int32_t y) {
  const FieldCell* c = CellAt(x, y);
  return c && (c->flags & 1) != 0;
}

void CDunUnit::SetCell(std::int32_t x, std::int32_t y) {
  // Making the previous cell equal to the new one tells CanContinue that no step was taken, so a
  // placed unit does not walk on.
  prevCell[0] = cell[0] = x;
  prevCell[1] = cell[1] = y;
  // The old position must be saved before it is overwritten below.
  std::copy_n(position, 3, startPosition);
  // A movement still under way would otherwise go on changing the position after the unit is
  // placed.
  RemoveTweens(kUnitPosition);
  // A cell is 5 units wide and rows run towards negative z: cell (3, 2) lies at (15, 0, -10).
  position[0] = kCellSize * static_cast<float>(x);
  position[1] = 0;
  position[2] = -kCellSize * static_cast<float>(y);
}

// The step itself tests nothing, so the caller must know that the way is free. The cell changes at
// once while the position follows over the duration, so other units find the target cell taken
// from the start of the walk.
bool CDunUnit::Step(std::int32_t d, double factor) {
  std::int32_t dx, dy;
  DirectionDelta(d, &dx, &dy);
  prevCell[0] = cell[0];
  prevCell[1] = cell[1];
  cell[0] += dx;
  cell[1] += dy;
  // A diagonal step is longer by the square root of 2 and takes that much more time, which keeps
  // the speed even. The double remainder brings a negative direction into 0-7: -1 becomes 7.
  double duration = kCellSize / WalkSpeed() * (IsDiagonalDirection(((d % 8) + 8) % 8) ? 1.41421356 : 1.0);
  // A factor of 2 halves the time. Zero, negative, infinite or NaN factors are refused, as they
  // would give a useless duration.
  if (factor > 0 && std::isfinite(factor)) duration /= factor;
  else LogPrint("CDunUnit::Step: speed factor %g is not usable; 1 is used", factor);
  const float target[3] = {kCellSize * static_cast<float>(cell[0]), 0.0f, -kCellSize * static_cast<float>(cell[1])};
  QueueMoveWith(target, duration, velmora::easing::t_lerp);
  return true;
}

// Only the target cell counts; the cells beside a diagonal step are TestMove's business.
bool CDunUnit::IsStepFree(std::int32_t d) const {
  std::int32_t dx, dy;
  DirectionDelta(d, &dx, &dy);
  return IsCellFree(cell[0] + dx, cell[1] + dy);
}

bool CDunUnit::TestMove(std::int32_t dx, std::int32_t dy, std::int32_t* d) const {
  const std::int32_t x = cell[0], y = cell[1];
  const std::int32_t width = DunMapLayer ? DunMapLayer->width : 0, height = DunMapLayer ? DunMapLayer->height : 0;
  // A step off the map fails as a whole: at x 0, a move of (-1, 1) does not slide along the edge.
  // Without a map, width and height are 0 and a positive step fails here.
  if ((dx < 0 && x <= 0) || (dx > 0 && x >= width - 1) || (dy < 0 && y <= 0) || (dy > 0 && y >= height - 1))
    return false;
  if (dx == 0 && dy == 0) return false;
  const bool diagonal = dx != 0 && dy != 0;
  if (!diagonal) {
    if (!IsCellFree(x + dx, y + dy)) return false;
    if (d) *d = DirectionFromDelta(dx, dy);
    return true;
  }
  const bool horizontal = IsCellFree(x + dx, y), vertical = IsCellFree(x, y + dy);
  // A diagonal step cannot squeeze between two blocked sides. With one side open it may still pass
  // the corner if the target is free.
  if (!horizontal && !vertical) return false;
  // With the target blocked, the move slides along the one open side. If both are open the facing
  // decides: 0 or 4 keeps the x part, 2 or 6 the y part, and a diagonal facing gives up.
  if (!IsCellFree(x + dx, y + dy)) {
    if (horizontal && !vertical) dy = 0;
    else if (vertical && !horizontal) dx = 0;
    else {
      const std::int32_t facing = GetDirection();
      if (facing == 0 || facing == 4) dy = 0;
      else if (facing == 2 || facing == 6) dx = 0;
      else return false;
    }
  }
  // The direction is written only on success, and it is the one after sliding, so it can differ
  // from the one asked for.
  if (d) *d = DirectionFromDelta(dx, dy);
  return true;
}

bool CDunUnit::CanContinue(float v[3]) const {
  // Without a last step the answer is false and v stays unwritten; past this point v holds that
  // step even when the answer is false.
  if (cell[0] == prevCell[0] && cell[1] == prevCell[1]) return false;
  v[0] = static_cast<float>(cell[0] - prevCell[0]);
  v[1] = 0;
  v[2] = -static_cast<float>(cell[1] - prevCell[1]);
  const std::int32_t d = AngleToDirection(std::atan2(v[0], v[2]));
  std::int32_t dx, dy, taken;
  DirectionDelta(d, &dx, &dy);
  // IsStepFree comes first so that TestMove cannot pass by sliding: the unit goes straight on or
  // not at all. TestMove adds the check of the sides of a diagonal.
  return IsStepFree(d) && TestMove(dx, dy, &taken);
}

void CDunUnit::PlaceAtPoint(std::int32_t point, std::int32_t n, std::int32_t d) {
  std::int32_t x, y;
  // With too few cells of that point the unit stays where it is.
  if (!FindPointCell(point, n, &x, &y)) return;
  for (const CBaseUnit* base : DunUnitList) {
    const auto* exit = dynamic_cast<const CDunUnit*>(base);
    if (!exit || exit == this || !exit->record || exit->cell[0] != x || exit->cell[1] != y) continue;
    // Only units with a record id in this range, both ends included, move the arrival off the
    // point's cell.
    if (exit->record->id < kExitFirst || exit->record->id > kExitLast) continue;
    const std::int32_t facing = exit->GetDirection();
    std::int32_t dx, dy;
    DirectionDelta(facing, &dx, &dy);
    // The arriving unit stands one cell ahead of the one on the point and faces the same way; the
    // direction passed in is not used in this case.
    SetCell(x + dx, y + dy);
    TurnToDirection(facing, 0.0);
    return;
  }
  SetCell(x, y);
  // A direction of -1 keeps the present facing.
  if (d != -1) TurnToDirection(d, 0.0);
}
