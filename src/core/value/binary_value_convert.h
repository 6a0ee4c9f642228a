// The bytes of one binary value and their typed conversions. A value is a lead byte
// (bit 7 closes the enclosing container, bits 6-4 the size class, bits 3-0 the type)
// and a payload field; every read is checked against the end of the data, and a
// failed conversion reports {zero, not valid} rather than reading further.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/value/binary_value_document.h"

namespace binary_value {

enum value_type : std::uint8_t {
  type_none = 0,  // a bare close marker when the close flag is set
  type_null = 1,
  type_false = 2,
  type_true = 3,
  type_int = 4,
  type_uint = 5,
  type_float = 6,
  type_string = 7,
  type_array = 8,
  type_object = 9,
  type_binary = 10,
  type_string_ref = 11,  // 12-15 are invalid
};

constexpr std::uint8_t close_flag = 0x80;
constexpr std::uint8_t type_of(std::uint8_t lead) { return lead & 0x0F; }
constexpr unsigned class_of(std::uint8_t lead) { return (lead >> 4) & 0x07; }
// Bytes of the payload field: 0 for class 0, else 1, 2, 4, ... 64.
constexpr std::size_t payload_size(std::uint8_t lead) {
  return class_of(lead) ? std::size_t{1} << (class_of(lead) - 1) : 0;
}
constexpr std::uint8_t make_lead(std::uint8_t type, unsigned size_class) {
  return static_cast<std::uint8_t>((size_class << 4) | type);
}

template <class T>
struct converted_t {
  T value{};
  bool valid = false;
};

using byte_ptr = const std::uint8_t*;

converted_t<bool> to_bool(byte_ptr lead, byte_ptr end, const string_table_t* table);
converted_t<std::int32_t> to_int(byte_ptr lead, byte_ptr end, const string_table_t* table);
// raw: read the length field of a string or blob as the number.
converted_t<std::uint32_t> to_uint(byte_ptr lead, byte_ptr end, const string_table_t* table, bool raw = false);
converted_t<std::int64_t> to_int64(byte_ptr lead, byte_ptr end, const string_table_t* table);
converted_t<std::uint64_t> to_uint64(byte_ptr lead, byte_ptr end, const string_table_t* table);
converted_t<float> to_float(byte_ptr lead, byte_ptr end, const string_table_t* table);
converted_t<double> to_double(byte_ptr lead, byte_ptr end, const string_table_t* table);
converted_t<string_t> to_text(byte_ptr lead, byte_ptr end, const string_table_t* table);

struct byte_range_t {
  byte_ptr begin = nullptr;
  byte_ptr end = nullptr;
  bool valid = false;
};
// The data bytes of a type-10 value.
byte_range_t binary_range(byte_ptr lead, byte_ptr end);

// Bytes the value at `lead` occupies (lead byte, payload field and data), never more
// than what remains before `end`.
std::size_t value_span(byte_ptr lead, byte_ptr end);

// Node forms: a node that is not a scalar converts to nothing.
converted_t<bool> to_bool(const document_t& node);
converted_t<std::int32_t> to_int(const document_t& node);
converted_t<std::uint32_t> to_uint(const document_t& node);
converted_t<std::int64_t> to_int64(const document_t& node);
converted_t<std::uint64_t> to_uint64(const document_t& node);
converted_t<float> to_float(const document_t& node);
converted_t<double> to_double(const document_t& node);
converted_t<string_t> to_text(const document_t& node);
byte_range_t binary_range(const document_t& node);

std::int32_t to_int_or(const document_t* node, std::int32_t fallback);
bool to_bool_or(const document_t* node, bool fallback);
float float_or(const document_t* node, float fallback);
// The node's text, the empty string when it has none.
string_t as_string(const document_t* node);

}  // namespace binary_value
