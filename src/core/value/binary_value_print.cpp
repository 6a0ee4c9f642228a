// Printing value trees for diagnostics and the value tool.
#include "core/value/binary_value_print.h"

#include <ostream>

#include "core/value/binary_value_convert.h"

namespace binary_value {
namespace {

void PrintScalar(const document_t& node, std::ostream& os) {
  const std::uint8_t* lead = node.lead();
  const std::uint8_t* end = node.data_end();
  const string_table_t* table = node.table().get();
  // The lead byte is read only when it lies before the end; otherwise the node prints as
  // (unknown).
  const std::uint8_t type = lead < end ? type_of(*lead) : std::uint8_t{type_none};
  switch (type) {
    case type_none: os << "(unknown)"; break;
    case type_null: os << "null"; break;
    case type_false: os << "false"; break;
    case type_true: os << "true"; break;
    case type_int: os << to_int64(lead, end, table).value; break;
    case type_uint: os << to_uint64(lead, end, table).value; break;
    case type_float: os << to_double(lead, end, table).value; break;
    case type_string:
    case type_string_ref: os << '"' << to_text(lead, end, table).value << '"'; break;
    // The reader makes container nodes of these two types, so they turn up here only for a node
    // built directly through document_t::scalar.
    case type_array: os << "(array?)"; break;
    case type_object: os << "(object?)"; break;
    // Prints the byte count, not the contents; the reader's Fits takes its length from the same
    // kind of to_uint call.
    case type_binary: os << "(binary:" << to_uint(lead, end, table, true).value << ")"; break;
    default: os << "(error)"; break;
  }
}

}  // namespace

// Recurses once per nesting level, so stack use follows the depth of the tree; the reader stops at
// max_depth open containers. An array of 1 and an empty node comes out as [1,(empty)].
void print(const document_t& node, std::ostream& os) {
  if (node.is_empty()) {
    os << "(empty)";
  } else if (node.is_array()) {
    const array_t* elements = node.as_array();
    if (!elements) {
      os << "[array?]";
      return;
    }
    os << '[';
    bool first = true;
    for (const document_t& element : *elements) {
      if (!first) os << ',';
      first = false;
      print(element, os);
    }
    os << ']';
  } else if (node.is_object()) {
    const object_t* members = node.as_object();
    if (!members) {
      os << "{object?}";
      return;
    }
    os << '{';
    bool first = true;
    for (const auto& [key, value] : *members) {
      if (!first) os << ',';
      first = false;
      os << '"' << key << "\":";
      print(value, os);
    }
    os << '}';
  } else {
    PrintScalar(node, os);
  }
}

}  // namespace binary_value
