// The one-pass reader of binary value documents: containers become owned vectors and
// maps, scalars become nodes pointing at their lead bytes.
#include "core/value/binary_value_parse.h"

#include <deque>

#include "core/value/binary_value_convert.h"

namespace binary_value {
namespace {

// The string section: entries until a zero length byte; an entry that would run past
// the end ends the section and leaves nothing more to parse.
table_ptr ReadStringSection(const std::uint8_t*& pos, const std::uint8_t* end) {
  auto table = std::make_shared<string_table_t>();
  ++pos;
  while (pos < end) {
    const std::size_t n = *pos;
    if (n == 0) {
      ++pos;
      break;
    }
    if (n > static_cast<std::size_t>(end - pos - 1)) {
      pos = end;
      break;
    }
    const char* text = reinterpret_cast<const char*>(pos + 1);
    table->emplace_back(text, text + n);
    pos += 1 + n;
  }
  return table;
}

}  // namespace

void deserialize(document_t& result, const std::uint8_t*& pos, const std::uint8_t* end, bool lower_keys) {
  result = document_t();
  if (!pos || pos >= end) return;
  table_ptr table;
  if (*pos == 0x00) table = ReadStringSection(pos, end);
  result.set_table(table);
  if (pos >= end) return;

  const string_table_t* strings = table.get();
  std::vector<document_t*> open;  // the open containers, innermost last
  // Contents read under a repeated key whose first value cannot take them are parsed
  // into these and dropped with them.
  std::deque<document_t> discarded;
  bool have_root = false;

  while (pos < end) {
    if (*pos & close_flag) {
      if (open.empty()) break;
      open.pop_back();
      if (open.empty()) break;  // the root has ended
      if (type_of(*pos) == type_none) {
        pos += value_span(pos, end);
        continue;
      }
    }
    document_t* top = open.empty() ? nullptr : open.back();
    object_t* members = top ? top->as_object() : nullptr;
    string_t key;
    if (members) {
      key = to_text(pos, end, strings).value;
      if (lower_keys) key.make_lower();
      pos += value_span(pos, end);
      if (pos >= end) break;
    }

    const std::uint8_t type = type_of(*pos);
    const std::size_t span = value_span(pos, end);
    if (type == type_array || type == type_object) {
      const auto kind = type == type_array ? document_t::kind_array : document_t::kind_object;
      document_t* node = nullptr;
      if (!top) {
        if (have_root) break;
        result = document_t(kind, table);
        have_root = true;
        node = &result;
      } else if (members) {
        auto [it, inserted] = members->try_emplace(key, kind, table);
        node = &it->second;
        // A repeated key keeps its first node; a container of the same kind takes the
        // new contents too, anything else lets them be read and dropped.
        if (!inserted && (node->is_scalar() || node->is_array() != (type == type_array)))
          node = &discarded.emplace_back(kind, table);
      } else {
        node = &top->as_array()->emplace_back(kind, table);
      }
      if (open.size() >= max_depth) break;
      open.push_back(node);
    } else {
      if (!top) break;  // a root must be a container
      if (members)
        members->try_emplace(key, document_t::scalar(pos, end, table));
      else
        top->as_array()->push_back(document_t::scalar(pos, end, table));
    }
    pos += span;
  }
}

document_t& parse(document_t& result, const std::uint8_t*& pos, const std::uint8_t* end, bool lower_keys) {
  deserialize(result, pos, end, lower_keys);
  return result;
}

document_t& parse(document_t& result, const std::vector<std::uint8_t>& bytes) {
  const std::uint8_t* pos = bytes.data();
  return parse(result, pos, bytes.data() + bytes.size(), false);
}

}  // namespace binary_value
