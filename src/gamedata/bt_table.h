// The holder of one game-data table: its file stem, whether the file has an FLD header,
// the reload flag (set at start and whenever the table is emptied, so the next use loads
// it again) and the records, copied out of the file and sorted stably by their key so that
// rows with equal keys keep their file order.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "vlib/vdlFLD.h"

namespace velmora {

template <class Row>
struct bt_table_t {
  const char* name;
  bool header = true;
  bool reload = true;
  std::vector<Row> rows;

  std::span<const Row> range() const { return rows; }
  // Frees the records and asks for a reload at the next use.
  void empty() {
    rows = {};
    reload = true;
  }
};

// Reads the table's file (data\<name>.dat) through the FLD loader, lets `post` work on the
// records in file order, then sorts them stably with `less`. A missing or unusable file
// leaves the table empty; either way the reload flag is cleared.
template <class Row, class Post, class Less>
void set_bt_table(bt_table_t<Row>& table, const std::uint8_t* first, const std::uint8_t* end, Post post, Less less) {
  std::vector<Row> rows(first && end > first ? static_cast<std::size_t>(end - first) / sizeof(Row) : 0);
  if (!rows.empty()) {
    std::memcpy(rows.data(), first, rows.size() * sizeof(Row));
    post(rows);
    std::stable_sort(rows.begin(), rows.end(), less);
  }
  table.rows = std::move(rows);
  table.reload = false;
}

template <class Row, class Post, class Less>
void load_bt_table(bt_table_t<Row>& table, Post post, Less less) {
  const FLDTable file = LoadFLDTable(table.name, table.header, sizeof(Row));
  set_bt_table(table, file.first, file.end, post, less);
}

// The same from a table file already in memory (tools and fuzzing).
template <class Row, class Post, class Less>
void load_bt_table_from(bt_table_t<Row>& table, const std::uint8_t* data, std::size_t size, Post post, Less less) {
  const FLDRecords records = FindFLDRecords(data, size, table.name, table.header, sizeof(Row));
  set_bt_table(table, records.first, records.end, post, less);
}

// The rows whose key equals `key`, over rows sorted by that key.
template <class Row, class Key, class KeyOf>
std::span<const Row> equal_rows(const std::vector<Row>& rows, const Key& key, KeyOf key_of) {
  auto first = std::lower_bound(rows.begin(), rows.end(), key,
                                [&](const Row& row, const Key& k) { return key_of(row) < k; });
  auto last = std::upper_bound(first, rows.end(), key,
                               [&](const Key& k, const Row& row) { return k < key_of(row); });
  return {first, last};
}

// The first row whose key equals `key`, or null.
template <class Row, class Key, class KeyOf>
const Row* find_row(const std::vector<Row>& rows, const Key& key, KeyOf key_of) {
  auto it = std::lower_bound(rows.begin(), rows.end(), key,
                             [&](const Row& row, const Key& k) { return key_of(row) < k; });
  return it != rows.end() && key_of(*it) == key ? &*it : nullptr;
}

}  // namespace velmora
