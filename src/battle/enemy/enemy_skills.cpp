/*
 * Turns the enemy skill document into lists of skill rows with ratios, stored by race. The root
 * object maps race ids to one list or an array of lists, and every list maps skill ids to ratios.
 * Enemies get the result through a shared table that loads on first demand and lives as long as
 * somebody holds it. Bad entries are skipped one by one, while a document that fails to parse adds
 * nothing.
 */
#include "battle/enemy/enemy_skills.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "core/files/file_access.h"
#include "core/files/resource_path.h"
#include "core/log.h"
#include "core/number_text.h"
#include "core/value/binary_value_convert.h"
#include "core/value/binary_value_parse.h"
#include "gamedata/bt_tables.h"

namespace velmora::battle {

namespace {

// Numbers, and texts that convert whole; null, booleans and other texts are no ratio.
bool ratio_of(const binary_value::document_t& node, float& ratio) {
  const std::uint8_t* lead = node.lead();
  if (!lead) return false;
  const std::uint8_t type = binary_value::type_of(*lead);
  if (type == binary_value::type_null || type == binary_value::type_false || type == binary_value::type_true)
    return false;
  if (type == binary_value::type_string || type == binary_value::type_string_ref) {
    const auto text = binary_value::to_text(node);
    if (!text.valid || text.value.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const float value = ReadFloat(text.value.c_str(), &end);
    // The text has to be used up to its end: "0.5" gives 0.5, while "0.5x" and "x" are refused.
    if (end == text.value.c_str() || *end != '\0') return false;
    ratio = value;
    return true;
  }
  const auto value = binary_value::to_float(node);
  if (!value.valid) return false;
  ratio = value.value;
  return true;
}

void read_list(std::vector<skill_list_t>& lists, const binary_value::object_t& object, std::int32_t level) {
  skill_list_t list;
  for (const auto& [key, value] : object) {
    const std::int32_t id = static_cast<std::int32_t>(std::strtol(key.c_str(), nullptr, 10));
    float ratio = 0;
    // Zero is dropped but negative ratios pass, because they mark the reinforcement calls.
    if (!ratio_of(value, ratio) || ratio == 0.0f) continue;
    const skill_row_t* row = find_skill_row_for_level(id, level);
    if (!row) continue;
    list.push_back({row, ratio});
  }
  // The document keeps no member order: entries stand by skill id.
  std::stable_sort(list.begin(), list.end(),
                   [](const ratioed_skill_t& a, const ratioed_skill_t& b) { return a.skill->id < b.skill->id; });
  // A list that lost all its entries is not stored, so list indices count only lists with
  // something in them.
  if (!list.empty()) lists.push_back(std::move(list));
}

}  // namespace

void read_enemy_skill_table(race_skill_table_t& table, const std::uint8_t* data, std::size_t size,
                            std::int32_t level, const char* name) {
  if (!data) return;
  binary_value::document_t document;
  const char* damage = binary_value::parse_whole(document, data, size, false);
  const binary_value::object_t* root = document.as_object();
  if (!damage && !root) damage = "the root is no object";
  if (damage) {
    LogPrint("battle\\btEnemy: warning: %s is damaged (%s): enemies have no skill lists", name, damage);
    return;
  }
  for (const auto& [key, value] : *root) {
    const std::int32_t race = static_cast<std::int32_t>(std::strtol(key.c_str(), nullptr, 10));
    // strtol gives 0 for a key that does not start with a number, so such members drop out here.
    if (race == 0) continue;
    std::vector<skill_list_t> lists;
    // An array gives one list per object in it, and a bare object counts as a single list.
    if (const binary_value::array_t* array = value.as_array()) {
      for (const auto& element : *array)
        if (const binary_value::object_t* object = element.as_object()) read_list(lists, *object, level);
    } else if (const binary_value::object_t* object = value.as_object()) {
      read_list(lists, *object, level);
    } else {
      continue;
    }
    if (lists.empty()) continue;
    // Lists are appended, so two keys that read as the same number, such as "7" and "07", add up
    // under one race.
    std::vector<skill_list_t>& stored = table[race];
    for (auto& list : lists) stored.push_back(std::move(list));
  }
}

std::shared_ptr<race_skill_table_t> shared_enemy_skill_table(std::int32_t level) {
  // The weak pointer does not keep the table alive by itself. While an enemy holds it, the live
  // table is returned as it is, whatever level is asked for.
  static std::weak_ptr<race_skill_table_t> shared;
  if (std::shared_ptr<race_skill_table_t> live = shared.lock()) return live;
  auto table = std::make_shared<race_skill_table_t>();
  // Shared before the file is read, so a failed load also leaves an empty table in use, and
  // neither the read nor its warning repeats while that table lives.
  shared = table;
  const char* path = GetResourcePath(10, "btEnemy");
  DWORD size = 0;
  LocalMemoryHolder buffer(LoadWholeFile(path, &size));
  if (buffer)
    read_enemy_skill_table(*table, static_cast<const std::uint8_t*>(buffer.get()), size, level, path);
  else
    LogPrint("battle\\btEnemy: warning: %s cannot be read: enemies have no skill lists", path);
  return table;
}

// A static, so callers may keep its address; the enemy think stores it as the list pointer of a
// race without an entry.
const std::vector<skill_list_t>& empty_skill_lists() {
  static const std::vector<skill_list_t> empty;
  return empty;
}

}  // namespace velmora::battle
