/*
 * Turns a map definition's INI text into grids, unit placements and data fields. ReadMapDefinition
 * checks the name, gets the tables ready, resolves the path and hands it to Parse, which loads the
 * bytes for ParseText. That reads the grid, the unit lines and the data section, in this order,
 * into one MapDefinition. Units and encounter groups are appended, so each parse needs a fresh
 * object; after a failure it may be partly filled.
 */
#include "dungeon/map/map_definition.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/files/file_access.h"
#include "core/files/resource_path.h"
#include "core/log.h"
#include "core/number_text.h"
#include "dungeon/map/def_data.h"
#include "dungeon/map/ini_file.h"
#include "dungeon/map/map_messages.h"
#include "gamedata/dun_tables.h"
#include "platform/cp932.h"

namespace {

constexpr std::uint32_t kListSize = 16384;
constexpr std::uint32_t kValueSize = 256;
// These bytes are all below 0x40, so none can be the second byte of a CP932 character and a cut
// never splits one.
constexpr char kSeparators[] = " ,\t\r\n";

struct CellCode {
  // Two CP932 bytes and a NUL, so that the entry compares as a C string.
  char code[3];
  MapCellCode cell;
};

// The full-width space and the digits are grid codes only; the rest may also override a
// point's cells in a [unit] line.
constexpr CellCode kCellCodes[] = {
    {"\x81\xA1", {2, 0, -1}},  // ■
    {"\x81\x9F", {2, 1, -1}},  // ◆
    {"\x81\x7E", {1, 2, -1}},  // ×
    {"\x81\xA0", {4, 1, -1}},  // □
    {"\x81\x94", {4, 3, -1}},  // ＃
    {"\x81\x9E", {5, 3, -1}},  // ◇
    {"\x81\xC8", {6, 3, -1}},  // ∧
    {"\x81\xC9", {7, 3, -1}},  // ∨
    {"\x81\x83", {8, 3, -1}},  // ＜
    {"\x81\x84", {9, 3, -1}},  // ＞
};
constexpr char kFullWidthSpace[] = "\x81\x40";

// "↑", "→", "↓", "←"
constexpr const char* kArrows[] = {"\x81\xAA", "\x81\xA8", "\x81\xAB", "\x81\xA9"};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The next token of `text` (separated by " ,\t\r\n") or null; the text is cut in place.
char* NextToken(char*& text) {
  // A run of separators counts as one: in "12 ,5" the cut falls on the space, and the next call
  // skips the comma and returns "5".
  text += std::strspn(text, kSeparators);
  if (!*text) return nullptr;
  char* token = text;
  text += std::strcspn(text, kSeparators);
  if (*text) *text++ = '\0';
  return token;
}

}  // namespace

bool MapCellFromCode(std::string_view code, MapCellCode* cell) {
  for (const CellCode& c : kCellCodes) {
    if (code == c.code) {
      *cell = c.cell;
      return true;
    }
  }
  return false;
}

bool MapDefinition::Parse(const char* path) {
  if (!LocateFile(path, nullptr, nullptr)) {
    LogPrint("%s %s", map_text::kNoFile, path);
    return false;
  }
  DWORD size = 0;
  LocalMemoryHolder bytes(LoadWholeFile(path, &size));
  if (!bytes) return false;
  return ParseText(path, std::string_view(static_cast<const char*>(bytes.get()), size));
}

bool MapDefinition::ParseText(const char* path, std::string_view bytes) {
  const CIniFile ini(path, bytes);
  auto list = std::make_unique<char[]>(kListSize);
  if (ini.Text().GetSectionNames(list.get(), kListSize) == 0) {
    LogPrint("%s %s", map_text::kNoSection, path);
    return false;
  }
  if (list[0] == '\0') {
    LogPrint("%s %s", map_text::kNoMap, path);
    return false;
  }
  // The names are copied first: the grid's rows are read into a buffer of their own.
  std::vector<std::string> names;
  for (const char* p = list.get(); *p; p += std::strlen(p) + 1) names.emplace_back(p);
  bool sawMap = false;
  auto rows = std::make_unique<char[]>(kListSize);
  for (const std::string& name : names) {
    if (name != "map") continue;
    const std::uint32_t n = ini.Text().GetSection(name.c_str(), rows.get(), kListSize);
    if (n == 0) {
      LogPrint("%s %s [%s]", map_text::kNoMap, path, name.c_str());
      return false;
    }
    if (!ParseGrid(path, name.c_str(), rows.get(), n)) return false;
    sawMap = true;
  }
  if (!sawMap) {
    LogPrint("%s %s", map_text::kNoMap, path);
    return false;
  }
  // Units are required, whereas a definition without a data section keeps the default values.
  if (!ParseUnits(ini, path)) return false;
  ParseData(ini);
  return true;
}

bool MapDefinition::ParseGrid(const char* path, const char* section, const char* rows, std::uint32_t length) {
  std::vector<std::string_view> lines;
  std::size_t longest = 0;
  for (const char* p = rows; p < rows + length && *p; p += std::strlen(p) + 1) {
    lines.emplace_back(p);
    longest = std::max(longest, lines.back().size());
  }
  MapGrid grid;
  grid.name = section;
  // Each cell takes two bytes, so rows of 6 and 4 bytes give width 3, and the second row's last
  // cell keeps the default: kind 2, flags 0, no point.
  grid.width = static_cast<std::int32_t>(longest / 2);
  grid.height = static_cast<std::int32_t>(lines.size());
  // A short row ends in walls that cannot be walked.
  grid.cells.assign(static_cast<std::size_t>(grid.width) * lines.size(), MapCellCode{});
  for (std::size_t y = 0; y < lines.size(); ++y) {
    const std::string_view line = lines[y];
    for (std::size_t x = 0; 2 * x + 1 < line.size(); ++x) {
      const std::string_view code = line.substr(2 * x, 2);
      MapCellCode& cell = grid.cells[y * static_cast<std::size_t>(grid.width) + x];
      if (IsDigit(code[0]) && IsDigit(code[1])) {
        // Two digits make a walkable cell of the same kind as "□" that also carries the point:
        // "07" gives point 7.
        cell = {4, 1, (code[0] - '0') * 10 + (code[1] - '0')};
      } else if (code == kFullWidthSpace) {
        cell = {2, 0, -1};
      } else if (!MapCellFromCode(code, &cell)) {
        LogPrint("%.2s%s %s", code.data(), map_text::kBadCode, path);
        return false;
      }
    }
  }
  // The name is still intact when the key is looked up, since std::move is only a cast and the
  // assignment does the moving.
  grids[grid.name] = std::move(grid);
  return true;
}

bool MapDefinition::ParseUnits(const CIniFile& ini, const char* path) {
  auto keys = std::make_unique<char[]>(kListSize);
  if (ini.Text().GetString("unit", nullptr, "", keys.get(), kListSize) == 0) {
    LogPrint("%s %s", map_text::kNoUnit, path);
    return false;
  }
  const CIniFile::CSection section(ini, "unit");
  char value[kValueSize];
  for (const char* key = keys.get(); *key; key += std::strlen(key) + 1) {
    // An empty value costs only its own line, whereas a number outside 0 to 99 fails the whole
    // definition.
    if (!section.GetString(key, value, kValueSize)) {
      LogPrint("warning key. %s", key);
      continue;
    }
    const std::int32_t number = std::atoi(key);
    if (number < 0 || number > 99) {
      LogPrint("%s%s %s", key, map_text::kBadCode, path);
      return false;
    }
    ParseUnitLine(number, key, value);
  }
  return true;
}

// Takes each token as a placement record name, an arrow, a cell code, a unit table name or,
// failing these, a number, tried in that order. With records A and B, "A → 5 B 7" gives A
// direction 2 and first value 5, then B the default direction 4 and first value 7. Arrows and
// codes belong to the record before them; those ahead of the first record go to that one.
void MapDefinition::ParseUnitLine(std::int32_t key, const char* keyText, char* value) {
  MapUnitDef def;
  def.key = key;
  bool hasRecord = false;
  int filled = 0;
  char* rest = value;
  while (char* token = NextToken(rest)) {
    std::int32_t record = FindDefDataId(token);
    bool named = record != -1;
    if (!named) {
      bool arrow = false;
      for (int i = 0; i < 4; ++i) {
        // The arrows are quarter turns on a scale of eight, so "↓", at index 2, gives 4, the same
        // as the default.
        if (std::strcmp(token, kArrows[i]) == 0) def.direction = 2 * i, arrow = true;
      }
      if (arrow) continue;
      MapCellCode cell;
      if (MapCellFromCode(token, &cell)) {
        def.overrideKind = cell.kind;
        def.overrideFlags = cell.flags;
        continue;
      }
      if (const gamedata::dun_unit_row_t* row = gamedata::FindDunUnit(token)) {
        record = static_cast<std::int32_t>(row->id);
        named = true;
      }
    }
    if (named) {
      if (hasRecord) {
        // A further record closes this placement and starts the next on the same point.
        units.push_back(def);
        def = MapUnitDef{};
        def.key = key;
        filled = 0;
      }
      def.record = record;
      hasRecord = true;
      continue;
    }
    const std::int32_t number = std::atoi(token);
    // Without a name, the first number is the record itself: "101 5 3" gives record 101 with
    // values 5 and 3. Later numbers only fill values and never open another placement; those past
    // the sixth value are dropped.
    if (!hasRecord) {
      def.record = number;
      hasRecord = true;
    } else if (filled < 6) {
      def.values[filled++] = number;
    }
  }
  // Arrows and cell codes alone make no placement, so an override on such a line is dropped with
  // it. The number 0 counts as a record here; BuildFloor then places no unit but still applies the
  // override.
  if (!hasRecord) {
    LogPrint("warning unit-data no. %s", keyText);
    return;
  }
  units.push_back(def);
}

void MapDefinition::ParseData(const CIniFile& ini) {
  auto keys = std::make_unique<char[]>(kListSize);
  if (ini.Text().GetString("data", nullptr, "", keys.get(), kListSize) == 0) return;
  const CIniFile::CSection section(ini, "data");
  char value[kValueSize];
  std::vector<std::string> done;
  for (const char* key = keys.get(); *key; key += std::strlen(key) + 1) {
    // A key given twice is read once: the profile lookup answers the first value both times.
    std::string lower = Cp932ToLower(key);
    if (std::find(done.begin(), done.end(), lower) != done.end()) continue;
    done.push_back(lower);
    // An empty value must clear the buffer, or the text of the key before could be taken for this
    // one.
    if (!section.GetString(key, value, kValueSize)) value[0] = '\0';
    char* rest = value;
    if (lower == "fname") {
      fname = value;
    } else if (lower == "fname2") {
      fname2 = value;
    } else if (lower == "env") {
      env = value;
    } else if (lower == "title") {
      title = value;
    } else if (lower == "encount") {
      const char* a = NextToken(rest);
      const char* b = NextToken(rest);
      encountMin = a ? std::atoi(a) : 0;
      encountMax = b ? std::atoi(b) : 0;
    } else if (lower == "group") {
      // Pairs of id and weight; an id without a weight is left out.
      while (const char* id = NextToken(rest)) {
        const char* weight = NextToken(rest);
        if (!weight) break;
        // Weights become whole thousandths, cut toward zero: "3 0.25" adds id 3 with weight 250,
        // and 250 to the total.
        const std::int32_t w = static_cast<std::int32_t>(ReadDouble(weight) * 1000.0);
        groupIds.push_back(std::atoi(id));
        groupWeights.push_back(w);
        groupTotal += w;
      }
    } else if (lower == "random_seed") {
      // With fewer than four words the remaining seeds stay as they were, 0 in a fresh definition.
      for (std::int32_t& s : seed) {
        const char* word = NextToken(rest);
        if (!word) break;
        s = std::atoi(word);
      }
    } else if (lower == "reset_enable") {
      resetEnable = std::atoi(value) != 0;
    }
  }
}

// The result points into `grids`, so it lasts only as long as that grid does.
const MapGrid* MapDefinition::FindPoint(std::int32_t point, std::size_t* index) const {
  for (const auto& [name, grid] : grids) {
    for (std::size_t i = 0; i < grid.cells.size(); ++i) {
      if (grid.cells[i].point == point) {
        if (index) *index = i;
        return &grid;
      }
    }
  }
  return nullptr;
}

bool ReadMapDefinition(const char* name, std::int32_t point, MapDefinition* definition) {
  // Only a bare file name is accepted: one with a folder separator or a drive colon is refused
  // before any path is built.
  if (!name || !*name || std::strpbrk(name, "\\/:")) {
    LogPrint("dungeon map name refused: %.64s", name ? name : "(null)");
    return false;
  }
  // Loaded, not reloaded: the running floor's units still point into the unit table.
  if (!gamedata::LoadDunTables(false)) {
    LogPrint("%s", map_text::kInitFailed);
    return false;
  }
  const char* path = GetResourcePath(10, name);
  if (!*path) return false;
  const std::string copy = path;  // the path buffers are reused by later lookups
  // This needs the tables loaded above, since ParseUnitLine looks unit names up in them.
  if (!definition->Parse(copy.c_str())) return false;
  if (!definition->FindPoint(point, nullptr)) {
    LogPrint("%s %s", map_text::kNoFloor, copy.c_str());
    return false;
  }
  return true;
}

bool ReloadMapTables() {
  if (gamedata::LoadDunTables(true)) return true;
  LogPrint("%s", map_text::kInitFailed);
  return false;
}
