// The one-pass reader of binary value documents: containers become owned vectors and
// maps, scalars become nodes pointing at their lead bytes.
#include "core/value/binary_value_parse.h"

#include <deque>

#include "core/value/binary_value_convert.h"

namespace binary_value {
namespace {

// The string section: entries until a zero length byte; an entry that would run past
// the end ends the section and leaves nothing more to parse.
table_ptr ReadStringSection(const std::uint8_t*& pos, const std::uint8_t* end, const char** damage) {
  auto table = std::make_shared<string_table_t>();
  ++pos;
  *damage = "the string section has no end";
  while (pos < end) {
    const std::size_t n = *pos;
    if (n == 0) {
      ++pos;
      *damage = nullptr;
      break;
    }
    if (n > static_cast<std::size_t>(end - pos - 1)) {
      pos = end;
      *damage = "a string of the string section runs past the end";
      break;
    }
    const char* text = reinterpret_cast<const char*>(pos + 1);
    table->emplace_back(text, text + n);
    pos += 1 + n;
  }
  return table;
}

// True when the value at `lead` lies wholly before `end` (value_span only clamps).
bool Fits(const std::uint8_t* lead, const std::uint8_t* end) {
  const std::size_t remaining = static_cast<std::size_t>(end - lead);
  const std::size_t head = 1 + payload_size(*lead);
  if (head > remaining) return false;
  const std::uint8_t t = type_of(*lead);
  if (t != type_string && t != type_binary) return true;
  return to_uint(lead, end, nullptr, true).value <= remaining - head;
}

// Reads the document; the result is what deserialize documents. `damage` is left null when
// the document is whole, else it says the first fault met.
void Read(document_t& result, const std::uint8_t*& pos, const std::uint8_t* end, bool lower_keys,
          const char** damage) {
  result = document_t();
  *damage = "no data";
  if (!pos || pos >= end) return;
  table_ptr table;
  const char* section_fault = nullptr;
  if (*pos == 0x00) table = ReadStringSection(pos, end, &section_fault);
  *damage = section_fault ? section_fault : "no root container";
  result.set_table(table);
  if (pos >= end) return;

  const string_table_t* strings = table.get();
  std::vector<document_t*> open;  // the open containers, innermost last
  // Contents read under a repeated key whose first value cannot take them are parsed
  // into these and dropped with them.
  std::deque<document_t> discarded;
  bool have_root = false;
  const char* fault = nullptr;  // the first value found cut short; reading goes on as before

  while (pos < end) {
    if (*pos & close_flag) {
      if (open.empty()) break;
      open.pop_back();
      if (open.empty()) {  // the root has ended
        *damage = fault;
        return;
      }
      if (type_of(*pos) == type_none) {
        pos += value_span(pos, end);
        continue;
      }
    }
    document_t* top = open.empty() ? nullptr : open.back();
    object_t* members = top ? top->as_object() : nullptr;
    string_t key;
    if (members) {
      if (!fault && !Fits(pos, end)) fault = "a key runs past the end";
      key = to_text(pos, end, strings).value;
      if (lower_keys) key.make_lower();
      pos += value_span(pos, end);
      if (pos >= end) {
        // The data ends with a key: a key cut short is the first fault met.
        if (fault) *damage = fault;
        break;
      }
    }

    if (!fault && !Fits(pos, end)) fault = "a value runs past the end";
    const std::uint8_t type = type_of(*pos);
    const std::size_t span = value_span(pos, end);
    if (type == type_array || type == type_object) {
      const auto kind = type == type_array ? document_t::kind_array : document_t::kind_object;
      document_t* node = nullptr;
      if (!top) {
        if (have_root) break;  // never: the loop ends when the root does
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
      if (open.size() >= max_depth) {
        *damage = "containers nested too deep";
        break;
      }
      open.push_back(node);
    } else {
      if (!top) {
        *damage = "the root is no container";  // a root must be a container
        break;
      }
      if (members)
        members->try_emplace(key, document_t::scalar(pos, end, table));
      else
        top->as_array()->push_back(document_t::scalar(pos, end, table));
    }
    pos += span;
    *damage = fault ? fault : "the root container has no end: the data is cut short";
  }
}

}  // namespace

void deserialize(document_t& result, const std::uint8_t*& pos, const std::uint8_t* end, bool lower_keys) {
  const char* damage = nullptr;
  Read(result, pos, end, lower_keys, &damage);
}

const char* parse_whole(document_t& result, const std::uint8_t* data, std::size_t size, bool lower_keys) {
  const char* damage = nullptr;
  const std::uint8_t* pos = data;
  Read(result, pos, data ? data + size : data, lower_keys, &damage);
  return damage;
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
