// Dungeon map definitions: the INI text in the archives that gives a floor's grid of cells
// ([map]), the units standing on its numbered cells ([unit]) and its models, title, encounter
// range, encounter groups and random seed ([data]); parsed from memory, then built into the
// floor's cells, field and units.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// One parsed grid cell.
struct MapCellCode {
  std::int32_t kind = 2;
  std::int32_t flags = 0;   // bit 0 walkable, bit 1 second piece set
  std::int32_t point = -1;  // -1: none
};

struct MapGrid {
  std::string name;
  std::int32_t width = 0, height = 0;
  std::vector<MapCellCode> cells;  // row by row
};

// One unit placement of a [unit] line.
struct MapUnitDef {
  std::int32_t key = 0;        // the point number 0 to 99 whose cells receive the unit
  std::int32_t record = 0;     // 0 or less: none given
  std::int32_t direction = 4;  // 0 to 7
  std::int32_t values[6] = {};  // event number, four parameters, one kept unused
  std::int32_t overrideKind = 0;  // 0: none
  std::int32_t overrideFlags = 0;
};
static_assert(sizeof(MapUnitDef) == 44);

// The code of a two-byte cell code ("■", "□", ...; not the digits): true with its kind and
// flags when it is one of the table's codes.
bool MapCellFromCode(std::string_view code, MapCellCode* cell);

class MapDefinition {
 public:
  // Locates and reads the file (logging a missing one), then ParseText.
  bool Parse(const char* path);
  // Parses the definition's bytes; `path` names it in the log. Every failure is logged.
  bool ParseText(const char* path, std::string_view bytes);
  // Builds the floor that holds the point into the dungeon process that is the instance.
  bool BuildFloor(std::int32_t point);
  // The grid holding the point (grids in name order) and the index of its first such cell;
  // null when no cell carries it.
  const MapGrid* FindPoint(std::int32_t point, std::size_t* index) const;

  std::string fname, fname2, env, title;
  std::int32_t encountMin = 0, encountMax = 0;
  std::vector<std::int32_t> groupIds;
  std::vector<std::int32_t> groupWeights;  // thousandths
  std::int32_t groupTotal = 0;
  std::int32_t seed[4] = {};
  bool resetEnable = false;
  std::map<std::string, MapGrid> grids;
  std::vector<MapUnitDef> units;

 private:
  bool ParseGrid(const char* path, const char* section, const char* rows, std::uint32_t length);
  bool ParseUnits(const class CIniFile& ini, const char* path);
  void ParseData(const class CIniFile& ini);
  void ParseUnitLine(std::int32_t key, const char* keyText, char* value);
};

// Makes sure the dungeon tables are loaded, reads the definition `name` from the data folder
// and checks that a cell carries the point, logging every failure. Nothing else changes, so a
// caller may keep what runs until the definition is known to be good; the tables are read
// afresh (ReloadMapTables) once the running floor is gone, then BuildFloor follows.
bool ReadMapDefinition(const char* name, std::int32_t point, MapDefinition* definition);
// Reads the feat and unit tables again (no unit may be alive); logs and fails as the first load.
bool ReloadMapTables();

// One unit of a definition on cell (x, y), without its model (loaded when the floor is
// entered); the defaults of its placement record are given.
void CreateMapUnit(std::int32_t record, std::int32_t x, std::int32_t y, std::int32_t direction, bool passable,
                   bool pushable, bool pushableDiagonal, bool visible, bool flag5, std::int32_t event,
                   const std::int32_t parameters[4], std::int32_t width, std::int32_t depth);
