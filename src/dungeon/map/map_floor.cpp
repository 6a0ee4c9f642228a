// From a parsed definition to a floor: the cell array, the field and the units of the
// dungeon process.
#include <cstring>

#include "core/log.h"
#include "dungeon/dun_main.h"
#include "dungeon/dun_map_layer.h"
#include "dungeon/dun_unit.h"
#include "dungeon/map/def_data.h"
#include "dungeon/map/map_definition.h"
#include "dungeon/map/map_messages.h"

namespace {

// Records 0x20000065 to 0x200000C8 (exits, warps, pits and the rest of the codes 101 to 200)
// keep their event number negated.
bool NegatesEvent(std::int32_t record) { return record >= 0x20000065 && record <= 0x200000C8; }

}  // namespace

// Builds the cells, then the field, then the units, from the grid that holds the point. A missing
// point, a missing process or a failed field returns before this method sets the title and
// encounter data or releases the old units.
bool MapDefinition::BuildFloor(std::int32_t point) {
  CDunMain* process = DunMainInstance;
  std::size_t unused = 0;
  const MapGrid* grid = FindPoint(point, &unused);
  if (!grid) {
    LogPrint("%s", map_text::kNoFloor);
    return false;
  }
  std::vector<FieldCell> cells(grid->cells.size());
  for (std::size_t i = 0; i < cells.size(); ++i) {
    cells[i].kind = grid->cells[i].kind;
    cells[i].flags = grid->cells[i].flags;
    cells[i].point = grid->cells[i].point;
  }
  // Overrides must be in the copied cells before CreateDungeonField receives them. They go by
  // point, whether or not the placement has a record, and the last one for a point wins.
  for (const MapUnitDef& def : units) {
    if (def.overrideKind == 0) continue;
    for (FieldCell& cell : cells) {
      if (cell.point == def.key) cell.kind = def.overrideKind, cell.flags = def.overrideFlags;
    }
  }
  if (!process || !process->CreateDungeonField(fname.c_str(), fname2.empty() ? nullptr : fname2.c_str(),
                                               env.empty() ? nullptr : env.c_str(), grid->width, grid->height,
                                               cells, seed)) {
    LogPrint("%s", map_text::kMapLoadFailed);
    return false;
  }
  process->title = title;
  // A reversed range is put in order, "5 2" becoming 2 to 5; with both ends 0 the process keeps
  // its encounter settings.
  if (encountMax < encountMin) std::swap(encountMin, encountMax);
  if (encountMin != 0 || encountMax != 0) {
    process->encountEnable = 1;
    process->encountMin = encountMin;
    process->encountMax = encountMax;
  }
  process->groups = {groupIds, groupWeights, groupTotal};
  process->resetEnable = resetEnable ? 1 : 0;
  ReleaseDungeonUnits();
  for (const MapUnitDef& def : units) {
    if (def.record == 0) continue;
    // Null is expected here: a unit without a placement record is impassable, not pushable,
    // visible and 1 by 1 in size.
    const DEFDATA* d = FindDefData(def.record);
    for (std::size_t i = 0; i < grid->cells.size(); ++i) {
      if (grid->cells[i].point != def.key) continue;
      // Cells lie row by row: with width 10, index 23 is x 3, y 2. The width cannot be 0 here,
      // since the grid has a cell.
      const auto x = static_cast<std::int32_t>(i % static_cast<std::size_t>(grid->width));
      const auto y = static_cast<std::int32_t>(i / static_cast<std::size_t>(grid->width));
      // The event is values[0] and the four parameters are values[1] to values[4]; the sixth value
      // is not passed on.
      CreateMapUnit(def.record, x, y, def.direction, d && d->passable, d && d->pushable, d && d->pushableDiagonal,
                    d ? d->visible != 0 : true, d && d->flag5, def.values[0], &def.values[1], d ? d->width : 1,
                    d ? d->depth : 1);
    }
  }
  return true;
}

void CreateMapUnit(std::int32_t record, std::int32_t x, std::int32_t y, std::int32_t direction, bool passable,
                   bool pushable, bool pushableDiagonal, bool visible, bool flag5, std::int32_t event,
                   const std::int32_t parameters[4], std::int32_t width, std::int32_t depth) {
  auto* unit = new CDunUnit(static_cast<std::uint32_t>(record));
  unit->SetCell(x, y);
  unit->TurnToDirection(direction, 0.0);
  unit->SetMotion(nullptr);
  unit->footprintWidth = width;
  unit->footprintDepth = depth;
  unit->passable = passable;
  unit->pushable = pushable;
  unit->pushableDiagonal = pushableDiagonal;
  unit->SetVisible(visible, 0.0);
  unit->flag5 = flag5;
  // For the negated records event 12 becomes -12, while 0 or a negative number becomes 0.
  unit->eventNo = NegatesEvent(record) ? (event > 0 ? -event : 0) : event;
  unit->eventActive = event != 0;
  for (int i = 0; i < 4; ++i) unit->params[i] = parameters[i];
}
