// A small floor drawn as text ('.' walkable, '#' wall, a digit: walkable with that point
// number) as the live map layer, unit records made on the spot, and a clean unit list
// afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "dungeon/dun_map_layer.h"
#include "dungeon/dun_unit.h"

class DunUnitWorld {
 public:
  DunUnitWorld() = default;
  DunUnitWorld(const DunUnitWorld&) = delete;
  DunUnitWorld& operator=(const DunUnitWorld&) = delete;
  ~DunUnitWorld() {
    while (!DunUnitList.empty()) delete DunUnitList.back();
    DunLeader = CameraTargetUnit = nullptr;
    delete DunMapLayer;
    DunMapLayer = nullptr;
  }

  void Floor(const std::vector<std::string>& rows) {
    std::vector<FieldCell> cells;
    for (const std::string& row : rows)
      for (const char c : row) {
        FieldCell cell;
        cell.kind = c == '#' ? 2 : 3;
        cell.flags = c == '#' ? 0 : 1;
        cell.point = (c >= '0' && c <= '9') ? c - '0' : 0;
        cells.push_back(cell);
      }
    delete DunMapLayer;
    DunMapLayer = new CDunMapLayer;
    DunMapLayer->Init(static_cast<std::int32_t>(rows[0].size()), static_cast<std::int32_t>(rows.size()), cells);
  }

  const gamedata::dun_unit_row_t* Record(std::uint32_t id, std::int32_t kind = 0, double speed = 5.0,
                                         std::int32_t mode = 6, const char* fixed = "") {
    gamedata::dun_unit_row_t row{};
    row.id = id;
    row.motion_kind = kind;
    row.speed = speed;
    row.motion_state = mode;
    row.scale = 1;
    std::strncpy(row.fixed_motion, fixed, sizeof row.fixed_motion - 1);
    rows_.push_back(row);
    return &rows_.back();
  }

  // Owned by the unit list: deleted by UNIT_Release or at the end of the test.
  CDunUnit* Unit(const gamedata::dun_unit_row_t* row, std::int32_t x = 0, std::int32_t y = 0) {
    auto* unit = new CDunUnit(row);
    unit->SetCell(x, y);
    return unit;
  }

  std::deque<gamedata::dun_unit_row_t> rows_;
};

class DunUnitFixture : public ::testing::Test, public DunUnitWorld {};
