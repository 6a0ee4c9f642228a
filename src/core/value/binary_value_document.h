// The in-memory tree of a binary value document. Every node, the root included, is a
// `binary_value::document_t` of three words: containers own their vector or map, while
// scalar leaves only point at their lead byte in the source buffer and are decoded on
// demand, so whoever parsed the buffer keeps it alive as long as the tree.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/value/basic_string.h"

namespace binary_value {

using string_t = velmora::basic_string_t<char>;
// The string section of a document; type-11 values refer to its entries by number.
using string_table_t = std::vector<string_t>;
using table_ptr = std::shared_ptr<const string_table_t>;

class document_t;
using array_t = std::vector<document_t>;
using object_t = std::unordered_map<string_t, document_t, string_t::hasher>;

class document_t {
 public:
  enum kind_t : std::uintptr_t { kind_empty = 0, kind_array = 1, kind_object = 2 };

  document_t() noexcept = default;
  // An empty container of the given kind (kind_array or kind_object).
  document_t(kind_t container, table_ptr table);
  // A scalar leaf: its lead byte and the end of the data it lies in.
  static document_t scalar(const std::uint8_t* lead, const std::uint8_t* end, table_ptr table);

  document_t(document_t&& other) noexcept;
  document_t& operator=(document_t&& other) noexcept;
  document_t(const document_t&) = delete;
  document_t& operator=(const document_t&) = delete;
  ~document_t();

  bool is_empty() const { return kind_or_end_ == kind_empty; }
  bool is_array() const { return kind_or_end_ == kind_array; }
  bool is_object() const { return kind_or_end_ == kind_object; }
  bool is_scalar() const { return kind_or_end_ > kind_object; }

  // The node's vector or map when it has that kind, else null.
  array_t* as_array() { return is_array() ? static_cast<array_t*>(payload_) : nullptr; }
  const array_t* as_array() const { return is_array() ? static_cast<const array_t*>(payload_) : nullptr; }
  object_t* as_object() { return is_object() ? static_cast<object_t*>(payload_) : nullptr; }
  const object_t* as_object() const {
    return is_object() ? static_cast<const object_t*>(payload_) : nullptr;
  }

  // A scalar's lead byte and the end of its data; null for other nodes.
  const std::uint8_t* lead() const { return is_scalar() ? static_cast<const std::uint8_t*>(payload_) : nullptr; }
  const std::uint8_t* data_end() const {
    return is_scalar() ? reinterpret_cast<const std::uint8_t*>(kind_or_end_) : nullptr;
  }
  const table_ptr& table() const { return table_; }
  void set_table(table_ptr table) { table_ = std::move(table); }

  // Member by key, or null when this is not an object or has no such member.
  const document_t* find(const string_t& key) const;
  const document_t* find(const char* key) const { return find(string_t(key)); }
  // Element by index, or null when this is not an array or the index is past its end.
  const document_t* at(std::size_t index) const;
  // Elements or members; 0 for scalars and empty nodes.
  std::size_t size() const;

 private:
  void reset() noexcept;

  void* payload_ = nullptr;            // owned vector or map, or a scalar's lead byte
  std::uintptr_t kind_or_end_ = 0;     // kind_t, or for a scalar the end of its data
  table_ptr table_;
};

}  // namespace binary_value
