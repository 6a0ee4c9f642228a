/*
 * Reads five files of fixed-size records into vectors and answers lookups by scanning those
 * vectors from the front. LoadDunTables has to succeed before a lookup can find anything, and each
 * table is read once and then kept until it is cleared. The lookups and spans hand out addresses
 * inside the vectors, so a reload or empty_dun_tables ends the life of what callers still hold.
 * The alchemy functions join a recipe row with the party's stock, which they reach through
 * gamedata_access.h.
 */
#include "gamedata/dun_tables.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <type_traits>
#include <string>
#include <vector>

#include "core/files/file_access.h"
#include "core/files/resource_path.h"
#include "core/log.h"
#include "gamedata/gamedata_access.h"

namespace gamedata {

namespace {

template <class Row>
struct dun_table_t {
  const char* name;
  std::vector<Row> rows;

  // Reads the file whole when the table is still empty; a size that is not a whole number of
  // records leaves it empty.
  bool load() {
    // The bytes are copied straight over the rows below, which the language allows only for
    // trivially copyable types.
    static_assert(std::is_trivially_copyable_v<Row>);
    if (!rows.empty()) return true;
    DWORD size = 0;
    const std::string path = GetResourcePath(10, name);
    LocalMemoryHolder buffer(LoadWholeFile(path.c_str(), &size));
    if (!buffer) return false;
    // For the 292-byte feat records, 584 bytes give two rows, while 600 leave a remainder of 16
    // and are refused.
    if (size % sizeof(Row) != 0) {
      // The usual words, then the damaged file.
      LogPrint("%s size error. \"%s\": %lu bytes are not whole records of %zu", name, path.c_str(),
               static_cast<unsigned long>(size), sizeof(Row));
      return false;
    }
    rows.resize(size / sizeof(Row));
    if (size) std::memcpy(rows.data(), buffer.get(), size);
    return true;
  }
};

dun_table_t<dun_feat_row_t> g_feats{"dunFeat", {}};
dun_table_t<dun_unit_row_t> g_units{"dunUnit", {}};
dun_table_t<dun_quest_row_t> g_quests{"dunQuest", {}};
dun_table_t<dun_alchemy_row_t> g_alchemy{"dunAlchemy", {}};
dun_table_t<dun_trade_row_t> g_trade{"dunTrade", {}};

template <class Row>
const Row* find_id(const std::vector<Row>& rows, std::int32_t id) {
  for (const Row& row : rows)
    if (row.id == id) return &row;
  return nullptr;
}

}  // namespace

bool LoadDunTables(bool reload) {
  // Clearing comes first because load() returns at once for a table that still has rows. The other
  // three tables keep their rows, and so their addresses.
  if (reload) {
    g_feats.rows.clear();
    g_units.rows.clear();
  }
  return g_feats.load() && g_units.load() && g_quests.load() && g_alchemy.load() && g_trade.load();
}

const dun_feat_row_t* FindFeat(std::int32_t id) { return find_id(g_feats.rows, id); }

std::int32_t GetFeatIndex(std::int32_t id) {
  const dun_feat_row_t* row = FindFeat(id);
  return row ? static_cast<std::int32_t>(row - g_feats.rows.data()) : -1;
}

const dun_unit_row_t* FindDunUnit(const char* name) {
  if (!name) return nullptr;
  // The field may fill its 32 bytes without a terminator, so the comparison is bounded. The length
  // test then rejects a name of 32 bytes or more that merely agrees in its first 32.
  for (const dun_unit_row_t& row : g_units.rows)
    if (strncmp(row.name, name, sizeof row.name) == 0 && std::strlen(name) < sizeof row.name) return &row;
  return nullptr;
}

const dun_unit_row_t* FindDunUnitById(std::uint32_t id) {
  for (const dun_unit_row_t& row : g_units.rows)
    if (row.id == id) return &row;
  return nullptr;
}

const dun_quest_row_t* FindQuest(std::int32_t id) { return find_id(g_quests.rows, id); }
const dun_alchemy_row_t* FindAlchemy(std::int32_t product) { return find_id(g_alchemy.rows, product); }
const dun_trade_row_t* FindTrade(std::int32_t id) { return find_id(g_trade.rows, id); }

bool HasAlchemyMaterials(std::int32_t product, bool upgrade) {
  const dun_alchemy_row_t* recipe = FindAlchemy(product);
  if (!recipe) return false;
  // A material named in two pairs must be held for both: the needs are summed per id.
  std::vector<std::pair<std::uint32_t, std::int64_t>> needs;
  // The sums are 64-bit because several 32-bit counts could overflow a 32-bit total. Pairs of 2
  // and 1 for one id become a single need of 3.
  for (const auto& m : recipe->materials) {
    if (m.id == 0 || m.count <= 0) continue;
    const auto key = static_cast<std::uint32_t>(m.id);
    auto it = std::find_if(needs.begin(), needs.end(), [key](const auto& n) { return n.first == key; });
    if (it == needs.end()) needs.emplace_back(key, m.count);
    else it->second += m.count;
  }
  for (const auto& [key, count] : needs) {
    std::int64_t held = GetItemCount(key);
    // The weapon that the first material's owner wears counts as one more held piece.
    const auto first = static_cast<std::uint32_t>(recipe->materials[0].id);
    // With an empty stock and a need of 1, a worn first material brings held from 0 to 1 and
    // passes; a need of 2 still fails.
    if (upgrade && key == first && (key >> 24) == 0x01 && GetWeapon(GetWeaponOwner(key)) == key) ++held;
    if (held < count) return false;
  }
  return true;
}

// Does not test the stock itself, so HasAlchemyMaterials has to be asked beforehand. Pairs that
// share an id are taken one after the other, which adds up to the same sum.
void ConsumeAlchemyMaterials(std::int32_t product) {
  const dun_alchemy_row_t* recipe = FindAlchemy(product);
  if (!recipe) return;
  // A pair that needs nothing takes nothing (a negative count would hand pieces out).
  for (const auto& m : recipe->materials)
    if (m.id != 0 && m.count > 0) AddItemCount(static_cast<std::uint32_t>(m.id), -m.count);
}

// Both ends belong to the range, which makes ten ids, the same ten that BTL_IsHole accepts.
bool IsSpecialObjectId(std::uint32_t id) { return id >= 0x20000079u && id <= 0x20000082u; }

std::span<const dun_feat_row_t> feat_rows() { return g_feats.rows; }
std::span<const dun_quest_row_t> quest_rows() { return g_quests.rows; }

void empty_dun_tables() {
  g_feats.rows.clear();
  g_units.rows.clear();
  g_quests.rows.clear();
  g_alchemy.rows.clear();
  g_trade.rows.clear();
}

}  // namespace gamedata
