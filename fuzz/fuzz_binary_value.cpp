// Binary value documents from outside: the reader, every typed conversion of every
// leaf and the text dump must stay inside the data whatever the bytes are.
#include <cstddef>
#include <cstdint>
#include <sstream>

#include "core/value/binary_value_convert.h"
#include "core/value/binary_value_parse.h"
#include "core/value/binary_value_print.h"

namespace {

void Visit(const binary_value::document_t& node) {
  using namespace binary_value;
  if (const array_t* elements = node.as_array()) {
    for (const document_t& element : *elements) Visit(element);
  } else if (const object_t* members = node.as_object()) {
    for (const auto& [key, value] : *members) {
      (void)key.cached_hash();
      Visit(value);
    }
  } else {
    (void)to_bool(node);
    (void)to_int(node);
    (void)to_uint(node);
    (void)to_int64(node);
    (void)to_uint64(node);
    (void)to_float(node);
    (void)to_double(node);
    (void)to_text(node);
    (void)binary_range(node);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  binary_value::document_t doc;
  const std::uint8_t* pos = data;
  const bool lower = size > 0 && (data[size - 1] & 1);
  binary_value::parse(doc, pos, data + size, lower);
  if (pos < data || pos > data + size) __builtin_trap();
  Visit(doc);
  std::ostringstream os;
  binary_value::print(doc, os);
  return 0;
}
