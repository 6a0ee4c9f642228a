#include "gamedata/bt_text.h"

#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>
#include <ostream>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/files/file_access.h"
#include "core/files/resource_path.h"
#include "core/log_stream.h"
#include "core/value/binary_value_convert.h"
#include "core/value/binary_value_parse.h"
#include "graphics/d3d_application.h"

namespace velmora {

namespace {

// An entry read from an array of two or more elements is in both maps, its first element being the
// single text as well; other entries are in texts only.
struct text_group_t {
  std::map<std::int32_t, bt_string_t> texts;
  std::map<std::int32_t, std::vector<bt_string_t>> lists;
};

std::map<std::int32_t, text_group_t> g_groups;
std::atomic<bool> g_mustLoad{true};
// Lookups return references, so the answer for a missing text has to outlive the call.
const bt_string_t g_emptyText;

void warn(int line, const std::string& message) {
  get_logstream() << "battle\\btInfo(" << line << "): warning: " << message << "\r" << std::endl;
}

// Keys are decimal text; anything else counts as 0.
std::int32_t key_number(const bt_string_t& key) {
  // strtol stops at the first character that is no digit: "12a" gives 12. Keys that give the same
  // number share one entry.
  return static_cast<std::int32_t>(std::strtol(key.c_str(), nullptr, 10));
}

// Gives equal texts back as copies of the first one stored. It lives for one read_bt_text call,
// across all groups of the document.
class interner_t {
 public:
  bt_string_t intern(bt_string_t text) { return *set_.insert(std::move(text)).first; }

 private:
  std::unordered_set<bt_string_t, bt_string_t::hasher> set_;
};

bool is_type(const binary_value::document_t& value, binary_value::value_type type) {
  // The scalar test comes first because only then is lead() dereferenced.
  return value.is_scalar() && binary_value::type_of(*value.lead()) == type;
}

void read_group(text_group_t& group, const binary_value::object_t& entries, interner_t& interner) {
  for (const auto& [key, value] : entries) {
    const std::int32_t n = key_number(key);
    if (is_type(value, binary_value::type_string) || is_type(value, binary_value::type_string_ref)) {
      group.texts[n] = interner.intern(binary_value::as_string(&value));
    } else if (const binary_value::array_t* array = value.as_array()) {
      if (array->empty()) continue;
      group.texts[n] = interner.intern(binary_value::as_string(&(*array)[0]));
      if (array->size() < 2) continue;
      // Elements are appended to a list already stored under this number, whereas the single text
      // above is replaced.
      std::vector<bt_string_t>& list = group.lists[n];
      list.reserve(list.size() + array->size());
      for (const binary_value::document_t& element : *array) {
        // A null element is an absent text, any other element that is no text an empty one.
        const bool text = is_type(element, binary_value::type_string) || is_type(element, binary_value::type_string_ref);
        // Each element takes a place even when it is no text, so the line numbers of those after
        // it do not shift.
        list.push_back(text ? interner.intern(binary_value::as_string(&element)) : bt_string_t());
      }
    } else {
      warn(192, std::string("btText unknown value type. ") + key.c_str());
    }
  }
}

}  // namespace

void load_bt_text() {
  std::lock_guard<std::recursive_mutex> guard(*GetDataLoadLock());
  // Tested again under the lock, as another thread may have finished loading while this one
  // waited.
  if (!g_mustLoad) return;
  // Cleared before the file is read, so a missing file is warned about once and not tried again at
  // every lookup until a clear.
  g_mustLoad = false;
  const char* path = GetResourcePath(10, "btText");
  DWORD size = 0;
  LocalMemoryHolder buffer(LoadWholeFile(path, &size));
  if (!buffer) {
    warn(203, std::string("btText load error. ") + path);
    return;
  }
  read_bt_text(static_cast<const std::uint8_t*>(buffer.get()), size, path);
}

void read_bt_text(const std::uint8_t* data, std::size_t size, const char* name) {
  // The lock is recursive because load_bt_text already holds it when it calls this function.
  std::lock_guard<std::recursive_mutex> guard(*GetDataLoadLock());
  g_mustLoad = false;
  binary_value::document_t document;
  // A damaged file still gives the texts read before the damage: names beat empty names.
  if (const char* damage = binary_value::parse_whole(document, data, size, false))
    warn(98, std::string("btText damaged: ") + name + ": " + damage);
  const binary_value::object_t* root = document.as_object();
  if (!root) {
    warn(200, "btText unknown root type.");
    return;
  }
  interner_t interner;
  for (const auto& [key, value] : *root) {
    // The group is created even when its value turns out to be no object; lookups in it then find
    // nothing.
    text_group_t& group = g_groups[key_number(key)];
    if (const binary_value::object_t* entries = value.as_object()) {
      read_group(group, *entries, interner);
    } else {
      warn(196, "btText unknown group type.");
    }
  }
}

void clear_bt_text() {
  std::lock_guard<std::recursive_mutex> guard(*GetDataLoadLock());
  g_groups.clear();
  g_mustLoad = true;
}

const bt_string_t& get_bt_text_line(std::int32_t group, std::int32_t number, std::int32_t line) {
  if (g_mustLoad) load_bt_text();
  auto g = g_groups.find(group);
  if (g == g_groups.end()) return g_emptyText;
  if (line == 0) {
    auto t = g->second.texts.find(number);
    return t == g->second.texts.end() ? g_emptyText : t->second;
  }
  if (line < 0) return g_emptyText;
  auto l = g->second.lists.find(number);
  if (l == g->second.lists.end() || l->second.size() <= static_cast<std::size_t>(line)) return g_emptyText;
  return l->second[static_cast<std::size_t>(line)];
}

std::size_t get_bt_text_line_count(std::int32_t group, std::int32_t number) {
  if (g_mustLoad) load_bt_text();
  auto g = g_groups.find(group);
  if (g == g_groups.end()) return 0;
  auto l = g->second.lists.find(number);
  // The list is asked first, since an entry with a list also has a single text and would otherwise
  // count as one line.
  if (l != g->second.lists.end()) return l->second.size();
  return g->second.texts.count(number) ? 1 : 0;
}

const bt_string_t& get_bt_text_entry(std::int32_t group, std::int32_t number) {
  return get_bt_text_line(group, number, 0);
}
const bt_string_t& get_bt_text(std::int32_t number) { return get_bt_text_entry(0, number); }
const bt_string_t& get_bt_name(std::int32_t id) { return get_bt_text_entry(1, id); }

std::int32_t skill_text_id(const skill_row_t& row) {
  if ((row.flags_b & 0x2000u) == 0) return row.id;
  return (row.flags_b & 0x820u) ? 0x6100001 : 0x6100000;
}

// A bonus of 2 gives the name followed by "+2", one of -1 the name followed by "-1". A name with a
// bonus is cut to 255 bytes.
bt_string_t display_name(const skill_row_t& row) {
  const bt_string_t& name = get_bt_name(skill_text_id(row));
  if (row.bonus == 0) return name;
  char text[256];
  std::snprintf(text, sizeof text, "%s%+d", name.c_str(), row.bonus);
  return bt_string_t(text);
}

}  // namespace velmora
